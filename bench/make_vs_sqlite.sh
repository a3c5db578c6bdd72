#!/usr/bin/env bash
# Building a database from a CSV of 100,000 records with every field indexed:
# corvanta-make (a definition naming the CSV) against SQLite importing the same CSV, then
# building an index on each of its ten columns and an FTS5 index over all of them, both as
# whole processes, timed by hyperfine in one run; then the peak memory of each
# (/usr/bin/time, maximum resident set size).
#
# usage: bench/make_vs_sqlite.sh BUILD_DIR [WORK_DIR]
# needs: python3, hyperfine, sqlite3, GNU time (apt-get install hyperfine sqlite3 time)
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
CREATE INDEX t_name ON t(name);
CREATE INDEX t_city ON t(city);
CREATE INDEX t_state ON t(state);
CREATE INDEX t_zip ON t(zip);
CREATE INDEX t_amount ON t(amount);
CREATE INDEX t_date ON t(date);
CREATE INDEX t_time ON t(time);
CREATE INDEX t_note ON t(note);
CREATE INDEX t_category ON t(category);
CREATE INDEX t_qty ON t(qty);
CREATE VIRTUAL TABLE f USING fts5(name, city, state, zip, amount, date, time, note, category,
                                  qty, content='t');
INSERT INTO f(f) VALUES('rebuild');
SQL

cd "$work"
hyperfine --warmup 1 --runs "${RUNS:-10}" --export-markdown "$work/make.md" \
  --prepare "rm -f '$work/records.db'" -n "corvanta-make" \
  "'$build/corvanta-make' '$work/records.def' '$work/records.db'" \
  --prepare "rm -f '$work/records.sqlite'" -n "sqlite3 .import + 10 indexes + FTS5" \
  "sqlite3 '$work/records.sqlite' < '$work/records.sql'"

peak() {  # the maximum resident set size of a command, in KiB
  /usr/bin/time -f %M -o "$work/rss" "$@" > /dev/null && cat "$work/rss"
}
rm -f "$work/records.db" "$work/records.sqlite"
echo "peak memory: corvanta-make $(peak "$build/corvanta-make" "$work/records.def" \
  "$work/records.db") KiB, sqlite3 $(peak sh -c "sqlite3 '$work/records.sqlite' \
  < '$work/records.sql'") KiB"

"$build/corvanta-dump" --check "$work/records.db"
size=$(stat -c %s "$work/records.db")
echo "corvanta: $size bytes, $(( size / records )) bytes per record"
ls -l "$work/records.db" "$work/records.sqlite" "$work/records.csv"
cat "$work/make.md"
