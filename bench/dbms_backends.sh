#!/usr/bin/env bash
# The table load and read of the database link (bench/dbms_bench.cpp: 100,000 rows of five
# columns) on each backend: a SQLite file, and a throwaway PostgreSQL server started here (initdb
# and pg_ctl in a temporary directory, a free port of 127.0.0.1, the password in a password file;
# as root the server runs as the postgres user) and removed afterwards. Beside them, in the same
# run, the tools a user would take for the same rows: sqlite3's .import and psql's \copy (load),
# sqlite3's select and psql's \copy to a file (read), into and from a table of the same columns.
# Prints rows per second of each and the link's ratio to the tool (medians of RUNS rounds, each
# round the link then the tools).
#
# Usage: bench/dbms_backends.sh [BUILD_DIR]     (a Release build with GAV_BENCH=ON, default build-rel)
#   DBMS_BENCH_ROWS (default 100000) and RUNS (default 3) in the environment.
set -euo pipefail
build=${1:-build-rel}
bench="$build/bench/dbms_bench"
[ -x "$bench" ] || { echo "no $bench: build it with -DGAV_BENCH=ON" >&2; exit 2; }
source "$(dirname "$0")/pgthrowaway.sh"
bin=$pgbin dir=$pgdir
export DBMS_BENCH_PGCONN="$pgconn"
rows=${DBMS_BENCH_ROWS:-100000}
export DBMS_BENCH_ROWS=$rows
command -v sqlite3 >/dev/null || { echo "sqlite3 is not installed" >&2; exit 2; }
# The link's rows as a tab-separated file, for the tools.
python3 - "$dir/rows.tsv" "$rows" <<'EOF'
import sys
with open(sys.argv[1], "w") as f:
    for i in range(1, int(sys.argv[2]) + 1):
        f.write("%d\tparcel %d\t%r\t%d\t2026-01-%02d\n" % (i, i, i * 1.5, i % 1000, 1 + i % 28))
EOF
columns='"ID" integer, "NAME" char(20), "AREA" double precision, "CODE" integer, "DAY" date'
now() { date +%s.%N; }
psqlrun() { "$bin/psql" -X -q -v ON_ERROR_STOP=1 "$DBMS_BENCH_PGCONN" "$@"; }
tools() {  # one round of the tools: seconds of sqlite3 load, read, psql load, read
  local db="$dir/tool.sqlite" t0 t1 t2 t3 t4
  rm -f "$db" "$db-wal" "$db-shm"
  sqlite3 "$db" "pragma journal_mode=wal; create table \"T\" ($columns);" >/dev/null
  psqlrun -c "drop table if exists \"T\"; create table \"T\" ($columns);"
  t0=$(now); sqlite3 "$db" -cmd ".mode tabs" ".import $dir/rows.tsv T"
  t1=$(now); sqlite3 "$db" "select * from \"T\"" >/dev/null
  t2=$(now); psqlrun -c "\\copy \"T\" from '$dir/rows.tsv'"
  t3=$(now); psqlrun -c "\\copy \"T\" to '/dev/null'"
  t4=$(now)
  echo "$t0 $t1 $t2 $t3 $t4" | awk '{printf "%.6f %.6f %.6f %.6f\n", $2-$1, $3-$2, $4-$3, $5-$4}'
}
: > "$dir/link.txt"; : > "$dir/tools.txt"
for round in $(seq "${RUNS:-3}"); do
  "$bench" --benchmark_format=json --benchmark_filter='Rows' 2>/dev/null | python3 -c '
import json, sys
b = {x["name"].split("/")[0]: x["real_time"] / 1000.0 for x in json.load(sys.stdin)["benchmarks"]}
print(b["LoadRows"], b["ReadRows"], b["LoadRowsPostgres"], b["ReadRowsPostgres"])' >> "$dir/link.txt"
  psqlrun -c "select 'drop table \"' || table_name || '\";' from information_schema.tables where table_name like 'PARCELS%'" \
    -At | psqlrun >/dev/null
  tools >> "$dir/tools.txt"
done
python3 - "$dir/link.txt" "$dir/tools.txt" "$rows" <<'EOF'
import statistics, sys
link = [list(map(float, l.split())) for l in open(sys.argv[1]) if l.strip()]
tool = [list(map(float, l.split())) for l in open(sys.argv[2]) if l.strip()]
rows = int(sys.argv[3])
names = [("SQLite load", "sqlite3 .import"), ("SQLite read", "sqlite3 select"),
         ("PostgreSQL load", "psql \\copy from"), ("PostgreSQL read", "psql \\copy to")]
print("rows %d, medians of %d rounds" % (rows, len(link)))
for k, (what, peer) in enumerate(names):
    a = statistics.median(r[k] for r in link)
    b = statistics.median(r[k] for r in tool)
    print("%-16s link %10.0f rows/s (%.3f s)   %-17s %10.0f rows/s (%.3f s)   ratio %.2f"
          % (what, rows / a, a, peer, rows / b, b, a / b))
EOF
