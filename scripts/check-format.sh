#!/usr/bin/env bash
# Fails, naming the files, when a tracked C++ file differs from what
# clang-format makes of it with the project's .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
else
  mapfile -t files < <(find . -path ./build -prune -o -path './build-*' -prune -o \
    -path '*/node_modules' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print | sort)
fi
# One clang-format for every file; --dry-run names each place it would change.
report=$(clang-format --style=file --dry-run --Werror "${files[@]}" 2>&1) || true
if [ -n "$report" ]; then
  echo "Not formatted (run clang-format -i on them):" >&2
  grep -oE '^[^:]+\.(cpp|h):' <<<"$report" | sort -u | sed 's/:$//; s/^/  /' >&2
  exit 1
fi
echo "Format check: ${#files[@]} files formatted"
