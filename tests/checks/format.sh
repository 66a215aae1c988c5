#!/usr/bin/env bash
# Every C++ source of the repository is formatted with the repository's .clang-format.
set -euo pipefail
cd "$1"
files=$(git ls-files '*.cpp' '*.h' 2>/dev/null || find . -name '*.cpp' -o -name '*.h')
[ -n "$files" ] || exit 0
bad=$(echo "$files" | xargs clang-format --dry-run 2>&1 | { grep -oE '^[^:]+:[0-9]+' || true; } | cut -d: -f1 | sort -u)
if [ -n "$bad" ]; then
  echo "not formatted with clang-format:" >&2
  echo "$bad" >&2
  exit 1
fi
echo "all sources formatted"
