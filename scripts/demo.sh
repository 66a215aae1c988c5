#!/usr/bin/env bash
# Builds the native build and runs modhost on the bundled sample recording.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

cmake --preset native >/dev/null
cmake --build --preset native -j "$(nproc)" --target modhost rmsnoise
build/native/cli/modhost demo "$@"
