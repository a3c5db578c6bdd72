#!/usr/bin/env bash
# Loading 10^6 keys in key order: corvanta-make --from-dump (the bulk loader) against
# Berkeley DB's db5.3_load -T into a B-tree of 512-byte pages, both as whole processes,
# timed by hyperfine in one run. The workload is gen.py --format kv: 100,000 records of
# 10 fields; for corvanta the same keys as (5)(record)(field) = value.
#
# usage: bench/load_vs_bdb.sh BUILD_DIR [WORK_DIR]
# needs: python3, hyperfine, db5.3-util (apt-get install hyperfine db5.3-util)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:?usage: load_vs_bdb.sh BUILD_DIR [WORK_DIR]}" && pwd)"
work="${2:-$(mktemp -d)}"
mkdir -p "$work"
gen="${CORVANTA_GEN:-$here/../../shared/bench/gen.py}"
[ -f "$gen" ] || { echo "gen.py not found at $gen (set CORVANTA_GEN)" >&2; exit 1; }
records="${RECORDS:-100000}"

python3 "$gen" -n "$records" --format kv > "$work/records.kv"
python3 "$here/kv_to_dump.py" < "$work/records.kv" > "$work/records.dump"
echo "keys: $(( $(wc -l < "$work/records.kv") / 2 ))"

hyperfine --warmup 1 --runs "${RUNS:-10}" --export-markdown "$work/load.md" \
  --prepare "rm -f '$work/records.db'" -n "corvanta-make --from-dump" \
  "'$build/corvanta-make' --from-dump '$work/records.dump' '$work/records.db'" \
  --prepare "rm -f '$work/records.bdb'" -n "db5.3_load -T (btree, 512-byte pages)" \
  "db5.3_load -T -t btree -c db_pagesize=512 -f '$work/records.kv' '$work/records.bdb'"

"$build/corvanta-dump" --check "$work/records.db"
ls -l "$work/records.db" "$work/records.bdb" "$work/records.dump" "$work/records.kv"
cat "$work/load.md"
