#!/usr/bin/env bash
# Makes the program's icons, data/icons/hicolor/SIZE/apps/org.disctrail.disctrail.png at
# 48, 64, 128 and 256 pixels: disctrail after three seconds full screen on a 640x480 screen
# of its own, the square in the middle of the picture scaled down, all four from one look
# at the screen.
set -euo pipefail
cd "$(dirname "$0")/.."
outputs=()
for size in 48 64 128 256; do
  directory="data/icons/hicolor/${size}x${size}/apps"
  mkdir -p "$directory"
  outputs+=("$size:$directory/org.disctrail.disctrail.png")
done
scripts/snapshot.sh 3 "${outputs[@]}"
echo "wrote ${outputs[*]#*:}"
scripts/make-windows-icon.sh
