#!/bin/bash
# Compares the TIN files two builds write for the point sets of tinio_review2.cpp (circles
# jittered by 1e-12, lattices, parabolas, thin strips, duplicate clusters, reverse Hilbert order,
# breaklines, points on the TIN's own edges, masks and no-data z, a Gaussian mixture): md5 of every
# file, the printed node, triangle and flip counts and call-back digests, and scipy's Delaunay on
# the sets in general position, as bench/tincheck.sh does for tinio_review.cpp; then the edge
# references both decode.
# Usage: tincheck2.sh OLD_BUILD NEW_BUILD [--large]   (work files in TINCHECK_WORK)
HERE=$(cd "$(dirname "$0")" && pwd)
WORK=${TINCHECK_WORK:-/tmp/tincheck2.$$}
TINCHECK_SRC=${TINCHECK_SRC:-$HERE/tinio_review2.cpp} TINCHECK_CHANNELS=0 TINCHECK_WORK=$WORK \
  bash "$HERE/tincheck.sh" "$@"
status=$?
[ -x "$WORK/review-old" ] && [ -x "$WORK/review-new" ] || exit "$status"
echo "== edge references decoded"
if diff <("$WORK/review-old" --references) <("$WORK/review-new" --references); then
  echo "the same"
else
  echo "REFERENCES DECODE DIFFERENTLY"; status=1
fi
exit "$status"
