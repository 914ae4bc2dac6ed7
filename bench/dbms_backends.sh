#!/usr/bin/env bash
# The table load of the database link (bench/dbms_bench.cpp: 100,000 rows of five columns) into
# each backend: a SQLite file, and a throwaway PostgreSQL server started here (initdb and pg_ctl
# in a temporary directory, a free port of 127.0.0.1, the password in a password file; as root
# the server runs as the postgres user) and removed afterwards. Prints both times.
#
# Usage: bench/dbms_backends.sh [BUILD_DIR]     (a Release build with GAV_BENCH=ON, default build-rel)
#   DBMS_BENCH_ROWS (default 100000) in the environment.
set -euo pipefail
build=${1:-build-rel}
bench="$build/bench/dbms_bench"
[ -x "$bench" ] || { echo "no $bench: build it with -DGAV_BENCH=ON" >&2; exit 2; }
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
[ -x "$bin/initdb" ] || { echo "the postgresql package is not installed" >&2; exit 2; }
dir=$(mktemp -d /tmp/gavpgbench.XXXXXX)
as=()
if [ "$(id -u)" -eq 0 ]; then as=(runuser -u postgres --); chown postgres "$dir"; fi
cleanup() {
  "${as[@]}" "$bin/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$dir"
}
trap cleanup EXIT
password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
(umask 077; printf '%s\n' "$password" > "$dir/pwfile")
[ ${#as[@]} -eq 0 ] || chown postgres "$dir/pwfile"
"${as[@]}" "$bin/initdb" -D "$dir/data" -U gav --pwfile="$dir/pwfile" -A scram-sha-256 --no-sync -E UTF8 \
  --locale=C >"$dir/initdb.log"
rm -f "$dir/pwfile"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
(umask 077; printf '127.0.0.1:%s:*:gav:%s\n' "$port" "$password" > "$dir/client.pgpass")
"${as[@]}" "$bin/pg_ctl" -D "$dir/data" -w -l "$dir/data/server.log" \
  -o "-p $port -k $dir -c listen_addresses=127.0.0.1" start >/dev/null
PGPASSFILE="$dir/client.pgpass" DBMS_BENCH_PGCONN="host=127.0.0.1 port=$port dbname=postgres user=gav" \
  "$bench" --benchmark_filter='LoadRows'
