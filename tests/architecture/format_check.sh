#!/usr/bin/env bash
# Fails when a C++ file of the tree is not laid out as .clang-format says; prints the files.
# Exits 77 (skipped) when clang-format is not installed.
set -euo pipefail
root=$1
command -v clang-format >/dev/null || { echo "clang-format is not installed"; exit 77; }
cd "$root"
bad=()
while IFS= read -r -d '' f; do
  clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done < <(find src tools tests bench fuzz \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
if [ ${#bad[@]} -gt 0 ]; then
  printf 'not laid out as .clang-format says (run clang-format -i on them):\n'
  printf '  %s\n' "${bad[@]}"
  exit 1
fi
