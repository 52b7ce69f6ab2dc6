#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (in build-fuzz), writes their seed corpora
# and runs each target for SECONDS seconds (default 300), all targets or those named.
# Corpora grow in build-fuzz/corpus/<target>; a crash leaves its input in
# build-fuzz/crashes/<target>-crash-* and fails the script. OX_JOBS limits the build's
# parallel jobs (one per core by default); with OX_FUZZ_FRESH set, the targets start from their
# seeds alone and keep nothing (a grown corpus would take longer to replay than a short run).
#
#   tools/fuzz.sh [SECONDS] [TARGET...]      targets: font_library font_symbols font_import
#                                            config_area crunched_screen capture_command_line
#                                            key_decoder flf_reader emulator_feed
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(font_library font_symbols font_import config_area
                                     crunched_screen capture_command_line key_decoder
                                     flf_reader emulator_feed)
build=build-fuzz
source tools/jobs.sh

CXX=clang++ cmake -S . -B "$build" -DOX_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j"$jobs" --target fuzz_all >/dev/null
rm -rf "$build/seeds"
"$build/bin/fuzz_seed_writer" "$build/seeds"
mkdir -p "$build/crashes"

corpora="$build/corpus"
if [ -n "${OX_FUZZ_FRESH:-}" ]; then
  corpora=$(mktemp -d)
  trap 'rm -rf "$corpora"' EXIT
fi

failed=()
for target in "${targets[@]}"; do
  corpus="$corpora/$target"
  log="$build/fuzz-$target.log"
  mkdir -p "$corpus"
  if "$build/bin/fuzz_$target" -max_total_time="$seconds" -timeout=30 \
       -artifact_prefix="$build/crashes/$target-" -print_final_stats=1 \
       "$corpus" "$build/seeds/$target" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "fuzz_$target: ${runs:-?} runs in ${seconds}s, no crash"
  else
    echo "fuzz_$target: FAILED (log: $log)"
    grep -a -E "invariant broken|ERROR|SUMMARY|Test unit written" "$log" | head -n 8 || true
    failed+=("$target")
  fi
done
[ ${#failed[@]} -eq 0 ] || { echo "fuzz targets that failed: ${failed[*]}"; exit 1; }
