#!/bin/bash
# Instructions per pass of the ZML statement loop benchmark, exactly: callgrind counts a
# 10,000- and a 110,000-pass run of zml_bench and the difference is divided by 100,000, so the
# set-up drops out. Needs valgrind.
# Usage: bench/zml_instructions.sh [BUILD_DIR]   (default build-rel; a Release build with GAV_BENCH=ON)
set -euo pipefail
build=${1:-build-rel}
root=$(cd "$(dirname "$0")/.." && pwd)
export GAVHOME=${GAVHOME:-$root/share}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
count() {
  valgrind --tool=callgrind --callgrind-out-file="$tmp/cg.$1" "$build/bench/zml_bench" \
    --benchmark_filter="countedLoop/$1/" >/dev/null 2>"$tmp/err.$1"
  grep -o "Collected : [0-9]*" "$tmp/err.$1" | awk '{print $3}'
}
short=$(count 10000)
long=$(count 110000)
echo "ZML &DO loop with one &SETVAR: $(( (long - short) / 100000 )) instructions per pass"
