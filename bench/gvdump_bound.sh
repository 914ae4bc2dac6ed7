#!/usr/bin/env bash
# gvdump geojson against its read-and-write bound, in one run: a coverage of N generated DXF
# elements (dxfimport of bench/geninputs' drawing), then gvdump geojson of it and the bound
# (bench/bound any text: the coverage's files and the TABLO tables read, every word decoded, as
# many bytes of text written as the GeoJSON has), interleaved RUNS times. Prints the median
# times, their ratio (median of the paired ratios) and gvdump's peak memory at each size, which
# stays flat as the coverage grows (N elements make 1.25 N features).
#
#   bench/gvdump_bound.sh                 # sizes 100000 1000000 3000000, 3 runs each
#   SIZES="100000" RUNS=5 bench/gvdump_bound.sh
#   GVDUMP=old/gvdump bench/gvdump_bound.sh   # another build's gvdump against the same bound
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD:-$here/build-bench}
SIZES=${SIZES:-"100000 1000000 3000000"}
RUNS=${RUNS:-3}
[ $# -eq 0 ] || { echo "usage: [SIZES=...] [RUNS=N] bench/gvdump_bound.sh" >&2; exit 2; }
cmake -S "$here" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGAV_TESTS=ON -DGAV_BENCH=ON \
  -DGAV_SANITIZE=OFF >/dev/null
cmake --build "$BUILD" -j"${JOBS:-8}" --target gavexec dxfimport gvdump bound geninputs >/dev/null
gvdump=${GVDUMP:-$BUILD/bin/gvdump}
export GAVHOME=$here/share
WORK=$(mktemp -d "${TMPDIR:-/tmp}/gvdumpbench-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
printf '%s\n' "size run gvdump_s gvdump_kb bound_s" >results.txt
for n in $SIZES; do
  rm -rf in tablo dx .gav && mkdir in
  "$BUILD/bench/geninputs" "$n" in >/dev/null
  printf '$rest\ny\n' | "$BUILD/bin/gavexec" --session "$WORK/.gav" dxfimport in/in.dxf dx >/dev/null
  rm -rf in
  for r in $(seq "$RUNS"); do
    /usr/bin/time -o t.ours -f "%e %M" sh -c '"$0" geojson dx > out.geojson 2>/dev/null' "$gvdump"
    /usr/bin/time -o t.bound -f "%e %M" "$BUILD/bench/bound" any text "$(stat -c %s out.geojson)" out.bound dx tablo >/dev/null
    rm -f out.bound
    echo "$n $r $(tail -1 t.ours) $(tail -1 t.bound | cut -d' ' -f1)" >>results.txt
  done
done
python3 - results.txt <<'PY'
import statistics, sys
from collections import defaultdict
rows = defaultdict(list)
for line in list(open(sys.argv[1]))[1:]:
    n, r, s, kb, b = line.split()
    rows[int(n)].append((float(s), int(kb), float(b)))
print("%-10s %10s %10s %10s %12s" % ("elements", "gvdump s", "bound s", "/bound", "MiB peak"))
for n in sorted(rows):
    v = rows[n]
    ratio = statistics.median(a / c for a, _, c in v if c > 0)
    print("%-10d %10.2f %10.2f %10.2f %12.1f" % (n, statistics.median(a for a, _, _ in v),
          statistics.median(c for _, _, c in v), ratio, max(k for _, k, _ in v) / 1024))
PY
