#!/usr/bin/env bash
# Runs disctrail full screen on a 640x480 screen of its own (a private Xvfb server, stopped
# again afterwards) and, after SECONDS, saves what the screen shows through the project's
# screenshot tool. Each run draws another picture: the program seeds its palette and disc
# from the clock.
#   scripts/snapshot.sh SECONDS OUTPUT.png
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=$1
output=$2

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
sleep "$seconds"
DISPLAY=$display build/screenshot "$output"
