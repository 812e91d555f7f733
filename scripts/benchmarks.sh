#!/usr/bin/env bash
# Builds and runs every benchmark: the raster against memset, the page conversion against
# SDL's blit and memcpy, and the whole program (frame pace, lock, CPU, memory, start-up)
# under Xvfb at a 640x480 window, at 640x480 and at 1920x1080 full screen, and on weston,
# natively and through its Xwayland, full screen on a 1024x768 and a 1920x1080 output; and the
# program's memory across two bursts of ten thousand keys; and how often a pixel flashes,
# by WCAG 2.3.1, over a thousand random palettes (the photosensitivity warning's figures).
#   scripts/benchmarks.sh           full runs: five repetitions, 10 s program runs, three each
#   scripts/benchmarks.sh --smoke   a few seconds in all, to show that each one runs and prints
set -euo pipefail
cd "$(dirname "$0")/.."

smoke=false
[ "${1:-}" = "--smoke" ] && smoke=true

scripts/ensure-packages.sh benchmarks
cmake --preset bench >/dev/null
cmake --build build --target raster_bench convert_bench measure_display flash_rate >/dev/null

if $smoke; then
  build/bench/raster_bench --benchmark_min_time=0.01
  build/bench/convert_bench --benchmark_min_time=0.01
  build/bench/measure_display --seconds 2 --screen 1024x768 --window
  build/bench/measure_display --seconds 2 --wayland
  build/bench/measure_display --seconds 2 --xwayland
  build/bench/measure_display --seconds 1 --key-burst
  build/bench/flash_rate --palettes 10 --seconds 2
  exit 0
fi

aggregates=(--benchmark_repetitions=5 --benchmark_report_aggregates_only=true)
build/bench/raster_bench "${aggregates[@]}"
build/bench/convert_bench "${aggregates[@]}"
build/bench/flash_rate --palettes 1000 --seconds 20 --frame-rate 900
for run in 1 2 3; do
  echo "--- run $run"
  build/bench/measure_display --seconds 10 --screen 1024x768 --window
  build/bench/measure_display --seconds 10 --screen 640x480
  build/bench/measure_display --seconds 10 --screen 1920x1080
  build/bench/measure_display --seconds 10 --wayland
  build/bench/measure_display --seconds 10 --xwayland
  build/bench/measure_display --seconds 10 --wayland --screen 1920x1080
  build/bench/measure_display --seconds 10 --xwayland --screen 1920x1080
  build/bench/measure_display --seconds 3 --key-burst
done
