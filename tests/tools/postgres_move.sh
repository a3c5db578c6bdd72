#!/usr/bin/env bash
# The demo moved to PostgreSQL by the commands of docs/batch-tools.md ("Moving to SQLite or
# PostgreSQL"), both ways: SQLite's dump of the sqlite export, and a csv export loaded with
# \copy. A server of its own runs in a temporary directory (a Unix socket there, no TCP
# port), as the user postgres when the test runs as root. Both ways give the table the
# records, the names and the SUM of Balance that SQLite gives for the sqlite export.
#
# usage: tests/tools/postgres_move.sh BUILD_DIR SOURCE_DIR
# Exits 77 (skipped) when PostgreSQL's server programs are not installed.
set -euo pipefail
build="$(cd "${1:?usage: postgres_move.sh BUILD_DIR SOURCE_DIR}" && pwd)"
source="$(cd "${2:?usage: postgres_move.sh BUILD_DIR SOURCE_DIR}" && pwd)"

bin=""
for dir in "$(pg_config --bindir 2>/dev/null || true)" /usr/lib/postgresql/*/bin; do
  [ -x "$dir/initdb" ] && [ -x "$dir/pg_ctl" ] && bin="$dir" && break
done
if [ -z "$bin" ] || ! command -v psql >/dev/null || ! command -v sqlite3 >/dev/null; then
  echo "postgres_move: needs PostgreSQL (initdb, pg_ctl, psql) and sqlite3: skipped"
  exit 77
fi
as_server=()
if [ "$(id -u)" -eq 0 ]; then as_server=(runuser -u postgres --); fi

work="$(mktemp -d /tmp/cvpg.XXXXXX)"
chmod 755 "$work"
[ ${#as_server[@]} -eq 0 ] || chown postgres "$work"
stop() {
  "${as_server[@]}" "$bin/pg_ctl" -D "$work/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap stop EXIT
"${as_server[@]}" "$bin/initdb" -D "$work/data" -A trust -U postgres -E UTF8 --locale=C \
  >"$work/initdb.log" 2>&1 || { cat "$work/initdb.log"; exit 1; }
"${as_server[@]}" "$bin/pg_ctl" -D "$work/data" -l "$work/server.log" -w \
  -o "-k $work -c listen_addresses=''" start >/dev/null ||
  { cat "$work/server.log"; exit 1; }
export PGHOST="$work" PGUSER=postgres
cd "$work"
psql -q -d postgres -c "CREATE DATABASE mydb"

cp "$source/examples/customers.def" "$source/examples/customers.csv" .
"$build/corvanta-make" customers.def customers.db
export PATH="$build:$PATH"

# What SQLite gives for the sqlite export: the count, the sum and the names.
corvanta-export customers.db --format sqlite -o customers.sqlite
expected="$(sqlite3 customers.sqlite "SELECT count(*) || ' ' || printf('%.2f', SUM(Balance)) FROM customers")"
sqlite3 customers.sqlite "SELECT Name FROM customers" | LC_ALL=C sort >names.expected

check() {
  local got
  got="$(psql -At -d mydb -c 'SELECT count(*) || '"' '"' || SUM("Balance") FROM customers')"
  [ "$got" = "$expected" ] || { echo "$1: PostgreSQL gives $got, SQLite $expected"; exit 1; }
  psql -At -d mydb -c 'SELECT "Name" FROM customers' | LC_ALL=C sort >names.got
  cmp -s names.expected names.got || { echo "$1: the names differ"; diff names.expected names.got | head; exit 1; }
  echo "$1: $got"
  psql -q -d mydb -c 'DROP TABLE customers'
}

# SQLite's dump of the table.
sqlite3 customers.sqlite ".dump customers" | grep -v '^PRAGMA' > customers.sql
psql -d mydb -v ON_ERROR_STOP=1 -f customers.sql >/dev/null
psql -d mydb -c 'UPDATE customers SET "Balance" = round("Balance", 2)' >/dev/null
check "sqlite3 .dump"

# A csv export and \copy.
corvanta-export customers.db --format csv --raw -o customers.csv
psql -d mydb -c 'CREATE TABLE customers ("Name" text, "City" text, "State" text,
                 "Phone" text, "Balance" numeric)' >/dev/null
psql -d mydb -c "\copy customers FROM 'customers.csv' WITH (FORMAT csv, HEADER true)" >/dev/null
check "csv and \\copy"
