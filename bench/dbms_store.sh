#!/usr/bin/env bash
# TABLO tables held in a database (the database store), timed through commands as a user runs
# them: the test command dbtables (tests/dblink/dbtables.cpp) run by gavexec loads a table of
# six items ("bulk": ID, NAME, COUNT, AREA, SIZE, DAY) into a workspace whose tables go to
# SQLite and to a throwaway PostgreSQL server started here, then changes one row in the middle
# of it and adds one ("change"), which the close writes back. Prints, for each size, the load's
# rows per second, the close of the one-row change, the close of the same table opened for
# writing and left unchanged (which frees its image too), and their difference, the write-back,
# which is not to grow with the table.
#
# With BIG=N (e.g. 10000000) it checks a table of N rows on PostgreSQL instead (more than 1 GB
# at 10^7): loaded by dbtables, read back whole by gvdump table and compared with the same table
# loaded as a file table (every value equal), and its first, middle and last rows fetched by
# rowid through the index; prints the times and the table's size.
#
# Usage: bench/dbms_store.sh [BUILD_DIR]   (a Release build with GAV_TESTS=ON and GAV_BENCH=ON,
#   default build-bench: it needs bin/gavexec, bin/gvdump, bin/dbserver.exe and tests/dbtables)
#   SIZES (default "100000 1000000"), REPEAT (changes per size, default 3; medians) or BIG=N in
#   the environment.
set -euo pipefail
build=${1:-build-bench}
for p in bin/gavexec bin/gvdump bin/dbserver.exe tests/dbtables; do
  [ -x "$build/$p" ] || { echo "no $build/$p: build it (cmake --build $build --target gavexec gvdump dbserver dbtables)" >&2; exit 2; }
done
build=$(cd "$build" && pwd)
source "$(dirname "$0")/pgthrowaway.sh"
bin=$pgbin dir=$pgdir
conninfo=$pgconn
psqlrun() { "$bin/psql" -X -q -At -v ON_ERROR_STOP=1 "$conninfo" "$@"; }
now() { date +%s.%N; }
# A workspace whose tables go where the setting line says ("" for file tables).
workspace() {
  mkdir -p "$1/tablo"
  [ -z "$2" ] || printf '%s\n' "$2" > "$1/tablo/gavdb.cfg"
}
tables() {  # WORKSPACE MODE TABLE ROWS
  (cd "$1" && GAV_DBSERVER="$build/bin/dbserver" "$build/bin/gavexec" --program "$build/tests/dbtables" \
    --types t,t,t "$2" "$3" "$4")
}

if [ -n "${BIG:-}" ]; then
  n=$BIG
  workspace "$dir/pg" "postgresql=$conninfo"
  workspace "$dir/files" ""
  t0=$(now); tables "$dir/pg" bulk BIG "$n" >/dev/null
  t1=$(now); tables "$dir/files" bulk BIG "$n" >/dev/null
  t2=$(now)
  size=$(psqlrun -c "select pg_size_pretty(pg_total_relation_size('\"BIG\"')), count(*) from \"BIG\"")
  a=$(cd "$dir/pg" && "$build/bin/gvdump" table tablo BIG | md5sum)
  t3=$(now)
  b=$(cd "$dir/files" && "$build/bin/gvdump" table tablo BIG | md5sum)
  t4=$(now)
  mid=$(( (n + 1) / 2 ))
  rows=$(psqlrun -c "select rowid, \"ID\", trim(\"NAME\") from \"BIG\" where rowid in (1, $mid, $n) order by rowid")
  t5=$(now)
  plan=$(psqlrun -c "explain select * from \"BIG\" where rowid = $mid" | head -1)
  echo "rows $n on PostgreSQL: table and index $size"
  awk -v a="$t0" -v b="$t1" -v c="$t3" -v d="$t2" -v e="$t4" -v f="$t5" -v n="$n" 'BEGIN {
    printf "load (dbtables bulk)   %.1f s, %.0f rows/s\n", b - a, n / (b - a)
    printf "read (gvdump table)    %.1f s, %.0f rows/s (the file table: %.1f s)\n", c - d, n / (c - d), e - c
    printf "fetch by rowid (3 rows) %.3f s\n", f - e }'
  echo "fetched: $(echo $rows | tr '\n' ' ')"
  echo "plan: $plan"
  if [ "$a" = "$b" ]; then echo "gvdump table: every value equal to the file table's"; else echo "gvdump table: DIFFERENT"; exit 1; fi
  exit 0
fi

printf '%-10s %-11s %14s %14s %16s %12s\n' rows backend "load rows/s" "change close" "unchanged close" "write-back"
for n in ${SIZES:-100000 1000000}; do
  for backend in sqlite postgresql; do
    ws="$dir/$backend.$n"
    if [ "$backend" = sqlite ]; then workspace "$ws" "database=db.sqlite"; else workspace "$ws" "postgresql=$conninfo"; fi
    t0=$(now); tables "$ws" bulk "T$n" "$n" >/dev/null; t1=$(now)
    # Medians of REPEAT changes (each a run of its own; the rows changed differ).
    : > "$ws/closes"
    for k in $(seq "${REPEAT:-3}"); do
      tables "$ws" change "T$n" $(( n / 2 + k )) | sed -n 's/.*close \([0-9.]*\) s unchanged \([0-9.]*\) s.*/\1 \2/p' >> "$ws/closes"
    done
    python3 - "$ws/closes" "$n" "$backend" "$t0" "$t1" <<'PY'
import statistics, sys
c = [list(map(float, l.split())) for l in open(sys.argv[1]) if l.strip()]
n, be, t0, t1 = int(sys.argv[2]), sys.argv[3], float(sys.argv[4]), float(sys.argv[5])
print("%-10d %-11s %14.0f %12.3f s %14.3f s %10.3f s" % (n, be, n / (t1 - t0), statistics.median(x[0] for x in c),
      statistics.median(x[1] for x in c), statistics.median(x[0] - x[1] for x in c)))
PY
  done
done
