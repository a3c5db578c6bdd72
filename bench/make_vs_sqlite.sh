#!/usr/bin/env bash
# Building a database from a CSV of 100,000 records with every field indexed:
# corvanta-make (a definition naming the CSV) against SQLite importing the same CSV and
# building an FTS5 index over all its columns, both as whole processes, timed by
# hyperfine in one run.
#
# usage: bench/make_vs_sqlite.sh BUILD_DIR [WORK_DIR]
# needs: python3, hyperfine, sqlite3 (apt-get install hyperfine sqlite3)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:?usage: make_vs_sqlite.sh BUILD_DIR [WORK_DIR]}" && pwd)"
work="${2:-$(mktemp -d)}"
mkdir -p "$work"
gen="${CORVANTA_GEN:-$here/../../shared/bench/gen.py}"
[ -f "$gen" ] || { echo "gen.py not found at $gen (set CORVANTA_GEN)" >&2; exit 1; }
records="${RECORDS:-100000}"

python3 "$gen" -n "$records" --format csv > "$work/records.csv"
{ cat "$here/gen_fields.def"; printf '\n[records file="records.csv"]\n'; } > "$work/records.def"
cat > "$work/records.sql" <<'SQL'
.mode csv
.import records.csv t
CREATE VIRTUAL TABLE f USING fts5(name, city, state, zip, amount, date, time, note, category,
                                  qty, content='t');
INSERT INTO f(f) VALUES('rebuild');
SQL

cd "$work"
hyperfine --warmup 1 --runs "${RUNS:-10}" --export-markdown "$work/make.md" \
  --prepare "rm -f '$work/records.db'" -n "corvanta-make" \
  "'$build/corvanta-make' '$work/records.def' '$work/records.db'" \
  --prepare "rm -f '$work/records.sqlite'" -n "sqlite3 .import + FTS5" \
  "sqlite3 '$work/records.sqlite' < '$work/records.sql'"

"$build/corvanta-dump" --check "$work/records.db"
size=$(stat -c %s "$work/records.db")
echo "corvanta: $size bytes, $(( size / records )) bytes per record"
ls -l "$work/records.db" "$work/records.sqlite" "$work/records.csv"
cat "$work/make.md"
