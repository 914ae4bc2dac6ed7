#!/usr/bin/env bash
# The converters side by side with GDAL's ogr2ogr on generated inputs: wall time (median of
# paired runs) and peak memory of igdsimport, dxfimport and igdsexport against ogr2ogr doing the
# same conversion and against a trivial read-decode-write loop over the same file (the bound);
# then every conversion of the seven commands, both directions (and igdsimport of a DGN written
# by GDAL, and of linked elements into the linkage tables and back), each paired with its bound:
# the files it reads read, their numbers decoded, as many bytes written as it wrote. It prints
# per-element time, the ratio to the bound and the peak memory; a conversion that does not end
# AOK (gavexec's exit status) fails the run.
# gvdump geojson of the same coverage is paired with its bound too (bench/gvdump_bound.sh alone).
#
#   bench/compare.sh                     # sizes 100000 and 1000000, 3 runs each
#   SIZES="100000" RUNS=5 bench/compare.sh
#   bench/compare.sh --save DIR          # keep the outputs of the 100000 run in DIR
#   bench/compare.sh --check DIR         # compare them with cmp against those of DIR
#
# BIN (default BUILD/bin) may name the programs of another build, to compare with an older one.
# BUILD (default build-bench) is configured and built as a Release build first when its
# programs are missing or older than the sources. WORK (default a fresh directory under TMPDIR)
# holds the inputs and outputs; it is removed at the end unless KEEP=1.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD:-$here/build-bench}
SIZES=${SIZES:-"100000 1000000"}
RUNS=${RUNS:-3}
save="" check=""
while [ $# -gt 0 ]; do
  case "$1" in
    --save) save=$(realpath -m "$2"); shift 2 ;;
    --check) check=$(realpath -m "$2"); shift 2 ;;
    *) echo "usage: bench/compare.sh [--save DIR | --check DIR]" >&2; exit 2 ;;
  esac
done

for tool in ogr2ogr /usr/bin/time python3 cmake; do
  command -v "$tool" >/dev/null || { echo "compare.sh: $tool is needed (scripts/install-deps)" >&2; exit 2; }
done

cmake -S "$here" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGAV_TESTS=ON -DGAV_BENCH=ON \
  -DGAV_SANITIZE=OFF >/dev/null
cmake --build "$BUILD" -j"${JOBS:-8}" --target gavexec igdsimport igdsexport dxfimport dlgconvert \
  dimeconvert vdxconvert gvdump bound geninputs >/dev/null
bin=${BIN:-$BUILD/bin}  # BIN: the commands of another build (an older one, for --check)
export GAVHOME=$here/share

WORK=${WORK:-$(mktemp -d "${TMPDIR:-/tmp}/gavbench-XXXXXX")}
mkdir -p "$WORK"
[ "${KEEP:-0}" = 1 ] || trap 'rm -rf "$WORK"' EXIT
results=$WORK/results.tsv
: >"$results"

# measure NAME SIZE ROLE COMMAND...: one timed run in the current directory; a line of results.
measure() {
  local name=$1 size=$2 role=$3
  shift 3
  local t ok=1
  /usr/bin/time -o "$WORK/time" -f "%e %M" "$@" >"$WORK/err" 2>&1 <"${INPUT:-/dev/null}" || ok=0
  t=$(tail -1 "$WORK/time")
  if [ "$ok" = 0 ] && grep -q "does not fit field" "$WORK/err"; then
    # A format's fixed fields bound what it holds (DLG numbers lines in I5): not a failure here.
    echo "compare.sh: $name at $size: $(grep -m1 "does not fit field" "$WORK/err")" >&2
    printf '%s\t%s\t%s\t%s\n' "$name" "$size" "$role" "format-limit" >>"$results"
    return 0
  fi
  if [ "$ok" = 0 ] || ! [[ "$t" =~ ^[0-9.]+\ [0-9]+$ ]]; then
    echo "compare.sh: $name ($role) failed:" >&2
    tail -5 "$WORK/err" >&2
    exit 1
  fi
  printf '%s\t%s\t%s\t%s\n' "$name" "$size" "$role" "$t" >>"$results"
}

layers=$'$rest\ny\n'

# bytes PATH...: the bytes of the files named (directories: of the files under them).
bytes() { { find "$@" -type f -printf '%s\n' 2>/dev/null || true; } | awk '{s += $1} END {print s + 0}'; }

# written COMMAND...: runs the command; $added is then the number of bytes by which the run
# directory's linkage and attribute tables (TABLO) grew, a part of what the conversion wrote.
written() {
  local before
  before=$(bytes tablo)
  "$@"
  added=$(($(bytes tablo) - before))
}

# pair NAME SIZE OUTKIND OUTPUTS INPUTS -- COMMAND...: the conversion, then its bound: the
# generic read-decode-write loop over the same inputs writing as many bytes as the conversion
# wrote, its tables included (OUTPUTS and INPUTS are space-separated path lists, relative to the
# run directory).
pair() {
  local name=$1 size=$2 kind=$3 outputs=$4 inputs=$5
  shift 6
  written measure "$name" "$size" ours "$@"
  # shellcheck disable=SC2086
  [ "$(tail -1 "$results" | cut -f4)" = format-limit ] ||
    measure "$name" "$size" bound "$BUILD/bench/bound" any "$kind" "$(($(bytes $outputs) + added))" "$w/any.bound" $inputs
  rm -f "$w/any.bound"
}

for n in $SIZES; do
  in=$WORK/in$n
  mkdir -p "$in"
  "$BUILD/bench/geninputs" "$n" "$in"
  echo "inputs of $n elements: $(du -h "$in/in.dxf" | cut -f1) DXF, $(du -h "$in/in.dgn" | cut -f1) DGN" >&2
  for r in $(seq "$RUNS"); do
    w=$WORK/run$n-$r
    rm -rf "$w" && mkdir -p "$w/vws" && cd "$w"
    gav=("$bin/gavexec" --session "$w/.gav")
    echo "size $n, run $r" >&2
    printf '%s' "$layers" >layers.txt
    INPUT=layers.txt written measure dxfimport "$n" ours "${gav[@]}" dxfimport "$in/in.dxf" dx
    dxbytes=$(($(bytes dx) + added))
    measure dxfimport "$n" ogr-geojson ogr2ogr -f GeoJSON dx.geojson "$in/in.dxf"
    measure dxfimport "$n" ogr-gpkg ogr2ogr -f GPKG dx.gpkg "$in/in.dxf"
    # The bound writes as many bytes as the import wrote: the coverage and its attribute tables.
    measure dxfimport "$n" bound "$BUILD/bench/bound" dxf "$in/in.dxf" dx.bound "$dxbytes"
    INPUT=layers.txt written measure igdsimport "$n" ours "${gav[@]}" igdsimport "$in/in.dgn" dg 1 -1000000 -1000000 2000000 2000000 1 20
    dgbytes=$(($(bytes dg) + added))
    measure igdsimport "$n" ogr-geojson ogr2ogr -f GeoJSON dg.geojson "$in/in.dgn"
    measure igdsimport "$n" ogr-gpkg ogr2ogr -f GPKG dg.gpkg "$in/in.dgn"
    # The bound reads the DGN and writes as many bytes as the import wrote (the coverage and its
    # tables), like the pair of the GDAL-written DGN below; the vertices alone are a fraction.
    measure igdsimport "$n" bound "$BUILD/bench/bound" any bin "$dgbytes" dg.bound "$in/in.dgn"
    measure igdsexport "$n" ours "${gav[@]}" igdsexport dx out.dgn
    measure igdsexport "$n" ogr-dgn ogr2ogr -f DGN ogr.dgn "$in/in.geojson"
    # The bound of igdsexport reads what it reads: the binary coverage.
    measure igdsexport "$n" bound "$BUILD/bench/bound" any bin "$(bytes out.dgn)" out.bound dx
    # A DGN written by GDAL, not by geninputs, imported too.
    INPUT=layers.txt pair igdsimport-gdal "$n" bin "gd" "ogr.dgn" -- "${gav[@]}" igdsimport ogr.dgn gd 1 -1000000 -1000000 2000000 2000000 1 20
    # The other converters, both directions each, beside their bounds.
    pair dlgconvert "$n" text out.dlg dx -- "${gav[@]}" dlgconvert 1 out.dlg dx
    [ -f out.dlg ] && pair dlgconvert-back "$n" bin dlgback out.dlg -- "${gav[@]}" dlgconvert 2 2 out.dlg dlgback
    measure gvdump-geojson "$n" ours sh -c '"$0" geojson dx > gvdump.geojson' "$bin/gvdump"
    # Its bound reads the coverage and the TABLO tables it reads and writes as much text.
    measure gvdump-geojson "$n" bound "$BUILD/bench/bound" any text "$(bytes gvdump.geojson)" "$w/any.bound" dx tablo
    rm -f "$w/any.bound"
    pair dimeconvert "$n" text out.dime dx -- "${gav[@]}" dimeconvert 1 dx out.dime
    pair dimeconvert-back "$n" bin dimeback out.dime -- "${gav[@]}" dimeconvert 2 dimeback out.dime
    INPUT=layers.txt measure vdx-workspace "$n" ours "${gav[@]}" --workspace vws dxfimport "$in/in.dxf" layer
    mkdir -p vdx
    pair vdxconvert "$n" text vdx vws -- "${gav[@]}" vdxconvert COVER vws vdx/out.set
    # Attribute linkages into the linkage tables and back onto the elements, in a workspace of
    # their own (its TABLO directory apart from the other outputs'); the export's bound reads
    # the linkage tables as the export does.
    mkdir -p links
    (cd links && printf '%s' $'$rest item\ny\n' >links.txt &&
      INPUT=links.txt pair igdsimport-links "$n" bin lk "$in/links.dgn" -- "${gav[@]}" igdsimport "$in/links.dgn" lk 1 -1000000 -1000000 2000000 2000000 1 20 &&
      pair igdsexport-links "$n" bin links-out.dgn "lk tablo" -- "${gav[@]}" igdsexport lk links-out.dgn 0 2)
    rm -f ./*.geojson ./*.gpkg ./*.bound ogr.dgn
    if [ "$r" != 1 ] || [ "$n" != 100000 ]; then cd "$WORK" && rm -rf "$w"; fi
  done
  rm -rf "$in"
done

# Outputs of the first 100000 run: kept, or compared file by file.
outputs=$WORK/run100000-1
if [ -n "$save$check" ] && [ ! -d "$outputs" ]; then
  echo "compare.sh: --save and --check need 100000 among SIZES" >&2
  exit 2
fi
if [ -n "$save" ]; then
  rm -rf "$save" && mkdir -p "$save"
  (cd "$outputs" && find . -path ./.gav -prune -o -type f ! -name '*.jnl' ! -name layers.txt ! -name links.txt -print0 |
     xargs -0 cp --parents -t "$save")
  echo "outputs saved in $save" >&2
fi
if [ -n "$check" ]; then
  bad=0 count=0
  while IFS= read -r f; do
    count=$((count + 1))
    if [ ! -f "$outputs/$f" ]; then echo "missing: $f"; bad=1
    elif ! cmp -s "$check/$f" "$outputs/$f"; then echo "differs: $f"; bad=1; fi
  done < <(cd "$check" && find . -type f)
  [ "$bad" = 0 ] && echo "outputs: all $count files the same as in $check (cmp)" || { echo "outputs differ from $check"; exit 1; }
fi

python3 - "$results" <<'EOF'
import statistics, sys
from collections import defaultdict
runs = defaultdict(list)
limits = set()
for line in open(sys.argv[1]):
    name, size, role, t = line.rstrip("\n").split("\t")
    if t == "format-limit":
        limits.add((name, int(size)))
        continue
    sec, kb = t.split()
    runs[(name, int(size), role)].append((float(sec), int(kb)))
def med(name, size, role, i):
    v = [r[i] for r in runs.get((name, size, role), [])]
    return statistics.median(v) if v else None
def ratio(name, size, role):
    ours = runs.get((name, size, "ours"), [])
    other = runs.get((name, size, role), [])
    pairs = [a[0] / b[0] for a, b in zip(ours, other) if b[0] > 0]
    return statistics.median(pairs) if pairs else None
fmt = lambda v, f="%.2f": "-" if v is None else f % v
mib = lambda kb: "-" if kb is None else "%.0f" % (kb / 1024)
print("%-12s %9s %9s %12s %9s %12s %9s %9s %8s %10s %10s" % (
    "converter", "elements", "ours s", "ogr2ogr s", "ratio", "ogr2ogr s", "ratio", "bound s",
    "/bound", "ours MiB", "ogr MiB"))
print("%-12s %9s %9s %12s %9s %12s %9s %9s %8s %10s %10s" % (
    "", "", "", "(GeoJSON)", "", "(GPKG)", "", "", "", "peak", "peak"))
sizes = sorted({k[1] for k in runs})
for name in ["igdsimport", "dxfimport", "igdsexport"]:
    for n in sizes:
        if (name, n, "ours") not in runs: continue
        first = "ogr-dgn" if name == "igdsexport" else "ogr-geojson"
        second = None if name == "igdsexport" else "ogr-gpkg"
        b = med(name, n, "bound", 0)
        o = med(name, n, "ours", 0)
        ogr_kb = max(filter(None, [med(name, n, first, 1), med(name, n, second, 1) if second else None]))
        print("%-12s %9d %9s %12s %9s %12s %9s %9s %8s %10s %10s" % (
            name, n, fmt(o), fmt(med(name, n, first, 0)), fmt(ratio(name, n, first)),
            fmt(med(name, n, second, 0)) if second else "(to DGN)", fmt(ratio(name, n, second)) if second else "-",
            fmt(b), fmt(o / b if b else None, "%.1f"), mib(med(name, n, "ours", 1)), mib(ogr_kb)))
def pratio(name, size):
    ours = runs.get((name, size, "ours"), [])
    bound = runs.get((name, size, "bound"), [])
    pairs = [a[0] / b[0] for a, b in zip(ours, bound) if b[0] > 0]
    return statistics.median(pairs) if pairs else None
print()
print("%-17s %9s %9s %9s %9s %8s %10s" % ("conversion", "elements", "s", "us/elem", "bound s", "/bound", "MiB peak"))
for name in ["dxfimport", "igdsimport", "igdsimport-gdal", "igdsexport", "dlgconvert", "dlgconvert-back",
             "gvdump-geojson", "dimeconvert", "dimeconvert-back", "vdx-workspace", "vdxconvert",
             "igdsimport-links", "igdsexport-links"]:
    for n in sizes:
        if (name, n, "ours") in runs:
            o = med(name, n, "ours", 0)
            print("%-17s %9d %9s %9s %9s %8s %10s" % (name, n, fmt(o), fmt(o * 1e6 / n), fmt(med(name, n, "bound", 0)),
                  fmt(pratio(name, n), "%.1f"), mib(max(r[1] for r in runs[(name, n, "ours")]))))
        elif (name, n) in limits:
            print("%-17s %9d %9s %9s %9s %8s %10s  (the format's fields cannot number this many)" % (name, n, "-", "-", "-", "-", "-"))
EOF
