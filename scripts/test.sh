#!/usr/bin/env bash
# Builds the sanitized native build, the i386 build and the clang build (warnings as errors),
# runs each fuzzer for a bounded time, then runs every test in the three builds.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

jobs=$(nproc)
for preset in native-asan i386 native-clang; do
  echo "== $preset: configure and build" >&2
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done

# Every fuzzer for a bounded time from its seed corpus (FUZZ_SECONDS each, default 60).
echo "== fuzzers" >&2
scripts/fuzz.sh "${FUZZ_SECONDS:-60}"

for preset in native-asan i386 native-clang; do
  echo "== $preset: tests" >&2
  ctest --preset "$preset" -j "$jobs"
done
