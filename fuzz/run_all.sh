#!/bin/sh
# Builds every fuzz target (clang, -DCORVANTA_FUZZ=ON, in build-fuzz/ of the checkout) and
# runs each for SECONDS on its own corpus, seeded from fuzz/seeds/ and from small files made
# of those seeds. -timeout=10 makes a loop a finding, like a crash or a leak. Prints one
# line a target: its executions and its findings (the files libFuzzer wrote, kept in
# WORK/findings/TARGET/). Exits 1 when anything was found.
#
# usage: fuzz/run_all.sh SECONDS [TARGET ...]
#   CORVANTA_FUZZ_BUILD  the build directory (default: build-fuzz in the checkout)
#   CORVANTA_FUZZ_WORK   corpora, findings and logs (default: BUILD/fuzz-work)
#   CORVANTA_FUZZ_JOBS   targets run at once (default: 1)
set -eu
secs=${1:?usage: fuzz/run_all.sh SECONDS [TARGET ...]}
shift
src=$(cd "$(dirname "$0")/.." && pwd)
build=${CORVANTA_FUZZ_BUILD:-$src/build-fuzz}
work=${CORVANTA_FUZZ_WORK:-$build/fuzz-work}
jobs=${CORVANTA_FUZZ_JOBS:-1}
all="fuzz_storefile fuzz_dumptext fuzz_storeopen fuzz_rollback fuzz_termwalk fuzz_keyscript fuzz_keydecoder fuzz_definition fuzz_printdefinition fuzz_formula fuzz_sortindex fuzz_links fuzz_print fuzz_import_ascii fuzz_import_dbase2 fuzz_import_dif fuzz_import_merge fuzz_import_dbase3 fuzz_import_tessarine fuzz_import_csv fuzz_import_jsonl fuzz_import_database fuzz_csvchunks"
targets=${*:-$all}

cmake -S "$src" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCORVANTA_FUZZ=ON \
  -DCORVANTA_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzz_targets corvanta-make >/dev/null

seeds=$work/seeds
rm -rf "$seeds"
mkdir -p "$seeds/db" "$seeds/dumps" "$seeds/definitions" "$seeds/keys" "$seeds/terminal" \
  "$seeds/rollback" "$seeds/formulas" "$seeds/import" "$seeds/sortindex" "$seeds/print"
cp "$src"/fuzz/seeds/dumps/* "$seeds/dumps/"
# The CSV chunk reader: a mode byte (chunks of 8 bytes, without and with @record), then rows.
mkdir -p "$seeds/csvchunks"
printf '\016ann,1,1/02/03\nbob,2,\n"c\nd",3,\ndee,4,4/05/06\r\neve,5,\n' > "$seeds/csvchunks/plain"
printf '\0171,ann,1,\n3,bob,2,1/02/03\n7,"c,d",3,\n9,dee,4,\n12,eve,5,\n' > "$seeds/csvchunks/numbered"
cp "$src"/fuzz/seeds/keys/* "$seeds/keys/"
cp -r "$src"/fuzz/seeds/import/* "$seeds/import/"
mkdir -p "$seeds/import/database"
# Small store files (a few pages: many executions a second), made by the program's builder.
for d in "$src"/fuzz/seeds/dumps/*.dump; do
  "$build/corvanta-make" --from-dump "$d" "$seeds/db/$(basename "$d" .dump).db"
done
for d in "$src"/fuzz/seeds/definitions/*.def; do
  "$build/corvanta-make" "$d" "$seeds/db/$(basename "$d" .def).db"
  # The definition target takes a mode byte first.
  { printf '\000'; cat "$d"; } >"$seeds/definitions/$(basename "$d")"
done
# The term walk: a store file after its byte of which groups are taken.
mkdir -p "$seeds/termwalk"
for f in "$seeds"/db/*.db; do
  { printf '\000'; cat "$f"; } >"$seeds/termwalk/all-$(basename "$f")"
  { printf '\002'; cat "$f"; } >"$seeds/termwalk/upto-$(basename "$f")"
done
# The own import format: a store file after its field-limit byte.
for f in "$seeds"/db/*.db; do
  { printf '\005'; cat "$f"; } >"$seeds/import/database/$(basename "$f")"
done
# A report layout for the print target: sorted, Epson FX, 16 lines; a text item with the
# page number, the Name field and the body, a sub-summary on City with the Total.
printf '\001\017\002\000\020\001\000\000'\
'\000\003\000\001\001\015\003\003\000\001\000\001\000\377\000\003A##'\
'\000\003\000\001\005\014\012\013\001\001\000\001\000\377\000\002\001\001'\
'\001\002\000\001\011\001\001\000\000\000\000\000\000\000'\
'\000\003\000\002\001\014\006\003\005\001\000\001\000\377\000\002\001\004'\
'\001\002\000\002\011\002\002\000\002\001\002\000\000\000' >"$seeds/print/report.bin"
# Formula text after its rounding byte.
printf '\002Balance * 2 + 1' >"$seeds/formulas/text.bin"
# The fields the target knows: N, D, T, C and the lookup field L; and a stored code.
printf '\017-N^2 * (D - [3/4/90]) / T + L - 3*-2' >"$seeds/formulas/fields.bin"
printf '\013\002\004\000\000\000\000\000\000\360\077\007\002\002\001\001\000' >"$seeds/formulas/code.bin"
# Terminal bytes: the mode byte, then keys and escape sequences.
printf '\000abc\033[A\033[1;5D\033OP\033[15~\177\010\033' >"$seeds/terminal/keys.bin"
printf '\001\033[200~x\033[M\303\251\033[24;2~' >"$seeds/terminal/more.bin"
# A two-block file and a journal that restores its first block.
python3 - "$seeds/rollback/journal.bin" <<'PY'
import struct, sys, zlib
file = bytes([0x41]) * 512 + bytes([0x42]) * 512
original = bytes([0x61]) * 512
salt = 0x12345678
head = b"CVJRNL1\n" + struct.pack("<IIQI", 512, salt, len(file), zlib.crc32(original))
head += struct.pack("<I", zlib.crc32(head))
head += bytes(512 - len(head))
entry = struct.pack("<I", 1)
entry += struct.pack("<I", zlib.crc32(original, zlib.crc32(struct.pack("<II", salt, 1))))
entry += original
split = len(file)
open(sys.argv[1], "wb").write(bytes([split // 64, split % 64]) + file + head + entry)
PY

# A sorted index of two sort fields (a root, one child with its back link, two records) and
# a saved walker on its key group.
python3 - "$seeds/sortindex/two-levels.bin" <<'PY'
import sys
def put(kind, node, key, value): return bytes([kind, node, len(key)]) + key + bytes([len(value)]) + value
seed = put(0, 1, b"", b"") + put(0, 2, b"", b"")
seed += put(1, 1, b"A\x01", b"\x01\x02") + put(1, 2, b"\xff", b"\x01\x01\x02A\x01")
seed += put(2, 2, b"B\x01", b"\x01") + put(2, 2, b"B\x01", b"\x02")
seed += b"\x02\x00" + b"\x02\x01\x02\x00\x00\x00" + b"\x03\x02B\x01"
open(sys.argv[1], "wb").write(seed)
PY

seeds_of() {
  case $1 in
    fuzz_storefile | fuzz_storeopen | fuzz_printdefinition | fuzz_links) echo db ;;
    fuzz_dumptext) echo dumps ;;
    fuzz_definition) echo definitions ;;
    fuzz_csvchunks) echo csvchunks ;;
    fuzz_keyscript) echo keys ;;
    fuzz_keydecoder) echo terminal ;;
    fuzz_rollback) echo rollback ;;
    fuzz_termwalk) echo termwalk ;;
    fuzz_formula) echo formulas ;;
    fuzz_sortindex) echo sortindex ;;
    fuzz_print) echo print ;;
    fuzz_import_*) echo "import/${1#fuzz_import_}" ;;
  esac
}

run() {
  t=$1
  corpus=$work/corpus/$t
  findings=$work/findings/$t
  mkdir -p "$corpus" "$findings"
  cp "$seeds/$(seeds_of "$t")"/* "$corpus/"
  "$build/fuzz/$t" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$findings/" "$corpus" >"$work/$t.log" 2>&1 || true
}

running=0
for t in $targets; do
  run "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait
    running=0
  fi
done
wait

total=0
for t in $targets; do
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$t.log")
  found=$(find "$work/findings/$t" -type f | wc -l)
  total=$((total + found))
  printf '%-22s %12s executions %4s findings\n' "$t" "${execs:-?}" "$found"
done
[ "$total" -eq 0 ]
