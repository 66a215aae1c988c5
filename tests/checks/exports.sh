#!/usr/bin/env bash
# The module exports Main1 and Main2 and nothing else.
set -euo pipefail
module="$1"
exported=$(nm -D --defined-only "$module" | awk '{print $3}' | sort | tr '\n' ' ')
if [ "$exported" != "Main1 Main2 " ]; then
  echo "the module exports: $exported(expected exactly Main1 Main2)" >&2
  exit 1
fi
echo "exports: $exported"
