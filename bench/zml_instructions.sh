#!/bin/bash
# Instructions per pass of the ZML statement loop benchmarks, exactly: callgrind counts a
# 10,000- and a 110,000-pass run of zml_bench and the difference is divided by 100,000, so the
# set-up drops out. Needs valgrind. The second figure is a loop the statement loop runs itself.
# Usage: bench/zml_instructions.sh [BUILD_DIR]   (default build-rel; a Release build with GAV_BENCH=ON)
set -euo pipefail
build=${1:-build-rel}
root=$(cd "$(dirname "$0")/.." && pwd)
export GAVHOME=${GAVHOME:-$root/share}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
count() {
  valgrind --tool=callgrind --callgrind-out-file="$tmp/cg.$1.$2" "$build/bench/zml_bench" \
    --benchmark_filter="$1/$2/" >/dev/null 2>"$tmp/err.$1.$2"
  grep -o "Collected : [0-9]*" "$tmp/err.$1.$2" | awk '{print $3}'
}
short=$(count countedLoop 10000)
long=$(count countedLoop 110000)
echo "ZML &DO loop with one &SETVAR: $(( (long - short) / 100000 )) instructions per pass"
# The same loop with a second &SETVAR of a quoted value, which the statement loop runs itself.
short=$(count generalLoop 10000)
long=$(count generalLoop 110000)
echo "ZML &DO loop with a second, quoted &SETVAR: $(( (long - short) / 100000 )) instructions per pass"
