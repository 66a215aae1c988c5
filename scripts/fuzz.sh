#!/usr/bin/env bash
# Builds the fuzz preset and runs every fuzzer for SECONDS (default 60) from its seed corpus in
# fuzz/corpus/<target>/. New inputs go into a scratch copy of the corpus, never into the
# committed one; a finding (a crash, a sanitizer report, a leak, a timeout) fails the script and
# leaves its input in build/fuzz/findings/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
scripts/setup.sh

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

targets=(fuzz_entry fuzz_resource_file fuzz_rsrc_source fuzz_edf fuzz_csv)
# The toolbox's registries make every input of the entry fuzzer look like a leak to libFuzzer,
# whose leak scans would then take most of its time; that fuzzer checks the toolbox's counts of
# live handles, dialogs, windows and menus itself.
declare -A options=([fuzz_entry]="-detect_leaks=0")
scratch=build/fuzz/scratch
findings=build/fuzz/findings
failed=()
for target in "${targets[@]}"; do
  rm -rf "${scratch:?}/$target" "${findings:?}/$target"
  mkdir -p "$scratch/$target" "$findings/$target"
  cp -r "fuzz/corpus/$target/." "$scratch/$target/"
  echo "== $target: $seconds s" >&2
  log="$findings/$target/log.txt"
  # shellcheck disable=SC2086
  # A fixed seed makes a run repeat the same inputs, as far as its time lets it go.
  if build/fuzz/fuzz/"$target" ${options[$target]:-} -seed="${FUZZ_SEED:-1}" \
      -max_total_time="$seconds" -timeout=30 \
      -rss_limit_mb=4096 \
      -print_final_stats=1 -artifact_prefix="$findings/$target/" \
      "$scratch/$target" >"$log" 2>&1; then
    grep -E '^stat::number_of_executed_units' "$log" | sed "s/^/$target: /" >&2
  else
    tail -n 40 "$log" >&2
    failed+=("$target")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "findings in: ${failed[*]} (inputs in $findings/)" >&2
  exit 1
fi
echo "no findings" >&2
