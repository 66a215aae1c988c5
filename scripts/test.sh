#!/usr/bin/env bash
# Builds the sanitized native build and the i386 build, and runs every test in both.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

jobs=$(nproc)
for preset in native-asan i386; do
  echo "== $preset: configure and build" >&2
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done
for preset in native-asan i386; do
  echo "== $preset: tests" >&2
  ctest --preset "$preset" -j "$jobs"
done
