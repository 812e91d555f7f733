#!/usr/bin/env bash
# Makes the program's icons, data/icons/hicolor/SIZE/apps/org.disctrail.disctrail.png at
# 16, 24, 32, 48, 64, 128 and 256 pixels, each the program's mark drawn for its size
# (scripts/draw_icon.cpp), 32-bit with alpha; and packs them into the Windows icon
# (scripts/make-windows-icon.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-packages.sh screenshot
cmake --preset screenshot >/dev/null
cmake --build build --target draw_icon >/dev/null
for size in 16 24 32 48 64 128 256; do
  icon=data/icons/hicolor/${size}x${size}/apps/org.disctrail.disctrail.png
  mkdir -p "$(dirname "$icon")"
  build/draw_icon "$size" "$icon"
done
echo "wrote the icons of 16 to 256 pixels"
scripts/make-windows-icon.sh
