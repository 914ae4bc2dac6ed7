# Sourced by the benchmarks that need PostgreSQL: starts a throwaway server (initdb and pg_ctl in
# a temporary directory, a free port of 127.0.0.1, the password in a password file that only
# PGPASSFILE names; as root the server runs as the postgres user) and stops and removes it when
# the script exits. Sets pgbin (the server's programs), pgdir (the temporary directory, also
# for the benchmark's own scratch files) and pgconn (the connection text), exports PGPASSFILE.
pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
[ -x "$pgbin/initdb" ] || { echo "the postgresql package is not installed" >&2; exit 2; }
pgdir=$(mktemp -d /tmp/gavpgbench.XXXXXX)
pgas=()
if [ "$(id -u)" -eq 0 ]; then pgas=(runuser -u postgres --); chown postgres "$pgdir"; fi
pgcleanup() {
  "${pgas[@]}" "$pgbin/pg_ctl" -D "$pgdir/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$pgdir"
}
trap pgcleanup EXIT
pgpassword=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
(umask 077; printf '%s\n' "$pgpassword" > "$pgdir/pwfile")
[ ${#pgas[@]} -eq 0 ] || chown postgres "$pgdir/pwfile"
"${pgas[@]}" "$pgbin/initdb" -D "$pgdir/data" -U gav --pwfile="$pgdir/pwfile" -A scram-sha-256 --no-sync -E UTF8 \
  --locale=C >"$pgdir/initdb.log"
rm -f "$pgdir/pwfile"
pgport=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
(umask 077; printf '127.0.0.1:%s:*:gav:%s\n' "$pgport" "$pgpassword" > "$pgdir/client.pgpass")
"${pgas[@]}" "$pgbin/pg_ctl" -D "$pgdir/data" -w -l "$pgdir/data/server.log" \
  -o "-p $pgport -k $pgdir -c listen_addresses=127.0.0.1" start >/dev/null
export PGPASSFILE="$pgdir/client.pgpass"
pgconn="host=127.0.0.1 port=$pgport dbname=postgres user=gav"
