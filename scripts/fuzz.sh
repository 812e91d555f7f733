#!/usr/bin/env bash
# Fuzzes the raster, the key translation and the desktop-mode record's decoding with libFuzzer (clang, with AddressSanitizer
# and UndefinedBehaviorSanitizer), each for SECONDS (default 60), the three side by side. A
# crash, a sanitizer report, or a single input that runs past a second fails the run.
#   scripts/fuzz.sh [SECONDS]      e.g. scripts/fuzz.sh 3600 for an hour each
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
targets=(raster_fuzz key_map_fuzz mode_record_fuzz)

scripts/ensure-packages.sh fuzz
cmake --preset fuzz >/dev/null
cmake --build build-fuzz --target "${targets[@]}" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
declare -A fuzzer=()
echo "== ${targets[*]}, each for ${seconds} s"
for target in "${targets[@]}"; do
  mkdir "$work/$target"
  # Output goes to a log: libFuzzer's progress lines run to thousands.
  build-fuzz/tests/fuzz/$target -max_total_time="$seconds" -timeout=1 -rss_limit_mb=1024 -print_final_stats=1 \
    "$work/$target" >"$work/$target.log" 2>&1 &
  fuzzer[$target]=$!
done
failed=0
for target in "${targets[@]}"; do
  if wait "${fuzzer[$target]}"; then
    echo "$target: $(grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$work/$target.log" | paste -sd ' ')"
  else
    echo "== $target FAILED:"
    tail -n 40 "$work/$target.log"
    failed=1
  fi
done
exit "$failed"
