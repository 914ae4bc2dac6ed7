#!/bin/bash
# Compares the TIN files two builds write for the same point sets.
# Usage: tincheck.sh OLD_BUILD NEW_BUILD [--large]
#   OLD_BUILD, NEW_BUILD: configured CMake build directories (Release, GAV_BENCH=ON) of the two
#   trees, e.g. /work/wt/rvwtin-old/build-rel and /work/main/build-rel.
# The program tinio_review.cpp (TINCHECK_SRC, default: the copy beside this script, else the
# one in the new tree's bench/) is compiled in each build with the flags and link line of that
# build's tinio_files, against that build's own headers and libraries. Each writes its data
# sets and channel files; every file's md5 is compared; the sets in general position of the
# new build are checked against scipy's Delaunay (/usr/bin/python3, tincheck_scipy.py beside this
# script, which decides differing triangles exactly). Exit status 0 only when every file is identical, channel checks pass and
# scipy agrees. Work files go to TINCHECK_WORK (default /tmp/tincheck.$$). TINCHECK_CHANNELS=0
# skips the channel checks (for a program without them, as bench/tincheck2.sh runs).
set -u
[ $# -ge 2 ] || { echo "usage: $0 OLD_BUILD NEW_BUILD [--large]" >&2; exit 2; }
OLD=$(cd "$1" && pwd) || exit 2
NEW=$(cd "$2" && pwd) || exit 2
LARGE=${3:-}
HERE=$(cd "$(dirname "$0")" && pwd)
srcdir() { sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$1/CMakeCache.txt"; }
NEWSRC=$(srcdir "$NEW")
SRC=${TINCHECK_SRC:-}
[ -n "$SRC" ] || { [ -f "$HERE/tinio_review.cpp" ] && SRC=$HERE/tinio_review.cpp; }
[ -n "$SRC" ] || SRC=$NEWSRC/bench/tinio_review.cpp
[ -f "$SRC" ] || { echo "no tinio_review.cpp ($SRC)" >&2; exit 2; }
WORK=${TINCHECK_WORK:-/tmp/tincheck.$$}
CHANNELS=${TINCHECK_CHANNELS:-1}
rm -rf "$WORK"; mkdir -p "$WORK"
echo "program $SRC; work in $WORK"

# Builds the program in build $1 as $2, from tinio_files' compile and link commands.
make_prog() {
  local b=$1 out=$2
  ninja -C "$b" -j4 tinio_files > "$WORK/ninja-$(basename "$out").log" 2>&1 || {
    echo "ninja tinio_files failed in $b" >&2; return 1; }
  local cmds compile link
  cmds=$(ninja -C "$b" -t commands tinio_files) || return 1
  compile=$(printf '%s\n' "$cmds" | grep -F 'tinio_files.cpp.o -c' | tail -1)
  link=$(printf '%s\n' "$cmds" | grep -F -- '-o bench/tinio_files' | tail -1)
  [ -n "$compile" ] && [ -n "$link" ] || { echo "no tinio_files commands in $b" >&2; return 1; }
  local obj=$out.o
  compile=${compile//-o bench\/CMakeFiles\/tinio_files.dir\/tinio_files.cpp.o/-o $obj}
  compile=$(printf '%s' "$compile" | sed -E "s#-c [^ ]*tinio_files\.cpp#-c $SRC#")
  compile=$(printf '%s' "$compile" | sed -E 's# -MD -MT [^ ]+ -MF [^ ]+##')
  link=${link//bench\/CMakeFiles\/tinio_files.dir\/tinio_files.cpp.o/$obj}
  link=${link//-o bench\/tinio_files/-o $out}
  (cd "$b" && eval "$compile") || { echo "compile failed in $b" >&2; return 1; }
  (cd "$b" && eval "$link") || { echo "link failed in $b" >&2; return 1; }
}

status=0
for side in old new; do
  b=$OLD; [ $side = new ] && b=$NEW
  make_prog "$b" "$WORK/review-$side" || exit 2
  echo "== $side build ($b): data sets"
  (cd "$WORK" && /usr/bin/time -f "$side data sets: %e s, %M KiB max RSS" "./review-$side" "sets-$side" $LARGE) \
    > "$WORK/sets-$side.log" 2>&1 || { echo "$side data sets FAILED (exit $?)"; status=1; }
  cat "$WORK/sets-$side.log"
  [ "$CHANNELS" = 0 ] && continue
  echo "== $side build: channels"
  (cd "$WORK" && "./review-$side" --channels "chan-$side") || status=1
done

echo "== md5 of every file"
(cd "$WORK/sets-old" && find . -type f ! -name '*.tri' | sort | xargs md5sum) > "$WORK/md5-old"
(cd "$WORK/sets-new" && find . -type f ! -name '*.tri' | sort | xargs md5sum) > "$WORK/md5-new"
if [ "$CHANNELS" != 0 ]; then
  (cd "$WORK/chan-old" && find . -type f | sort | xargs md5sum) | sed 's#  \./#  chan/#' >> "$WORK/md5-old"
  (cd "$WORK/chan-new" && find . -type f | sort | xargs md5sum) | sed 's#  \./#  chan/#' >> "$WORK/md5-new"
fi
n=$(wc -l < "$WORK/md5-new")
if diff "$WORK/md5-old" "$WORK/md5-new" > "$WORK/md5.diff"; then
  echo "all $n files identical"
else
  echo "FILES DIFFER ($n files in the new set):"; cat "$WORK/md5.diff"; status=1
fi
# The node and triangle counts printed by each side must agree too.
diff <(grep -v 'data sets:' "$WORK/sets-old.log") <(grep -v 'data sets:' "$WORK/sets-new.log") \
  > /dev/null || { echo "PRINTED COUNTS DIFFER"; status=1; }

echo "== scipy's Delaunay of the sets in general position (new build)"
for t in "$WORK"/sets-new/*.tri; do
  [ -f "$t" ] || continue
  # Where scipy differs, the differing triangles are decided in exact arithmetic.
  v=$(/usr/bin/python3 "$HERE/tincheck_scipy.py" "$t" 2>&1 | tail -1)
  echo "$(basename "$t" .tri): $v"
  case $v in same*|*"ours exact"*) ;; *scipy*installed*) ;; *) status=1 ;; esac
done
[ $status -eq 0 ] && echo "TINCHECK PASSED" || echo "TINCHECK FAILED"
exit $status
