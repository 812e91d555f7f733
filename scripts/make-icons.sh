#!/usr/bin/env bash
# Makes the program's icons, data/icons/hicolor/SIZE/apps/org.disctrail.disctrail.png at
# 48, 64, 128 and 256 pixels: disctrail after three seconds full screen on a 640x480
# screen of its own (a private Xvfb server, stopped again afterwards), the square in the
# middle of the picture scaled down, all four from one look at the screen. Each run draws
# another picture: the program seeds its palette and disc from the clock.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-packages.sh screenshot
cmake --preset screenshot >/dev/null
cmake --build build --target disctrail screenshot >/dev/null

ready=$(mktemp)
program=""
cleanup() {
  [ -n "$program" ] && kill -TERM "$program" 2>/dev/null && wait "$program" || true
  kill -TERM "$xvfb" 2>/dev/null && wait "$xvfb" || true
  rm -f "$ready"
}
# -displayfd picks a free display number and writes it once the server accepts clients.
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$ready" 2>/dev/null &
xvfb=$!
trap cleanup EXIT
for _ in $(seq 100); do [ -s "$ready" ] && break; sleep 0.05; done
display=":$(head -n1 "$ready")"

DISPLAY=$display build/disctrail &
program=$!
sleep 3
outputs=()
for size in 48 64 128 256; do
  directory="data/icons/hicolor/${size}x${size}/apps"
  mkdir -p "$directory"
  outputs+=("$size:$directory/org.disctrail.disctrail.png")
done
DISPLAY=$display build/screenshot "${outputs[@]}"
echo "wrote ${outputs[*]#*:}"
