#!/usr/bin/env bash
# Makes the program's icons, data/icons/hicolor/SIZE/apps/org.disctrail.disctrail.png, each
# 32-bit with alpha, and packs them into the Windows icon (scripts/make-windows-icon.sh):
#   16, 24, 32, 48   the program's mark drawn for the size (scripts/draw_icon.cpp): what
#                    menus, panels, title bars and file lists show, where the picture
#                    shrunk would be a dark blur
#   64, 128, 256     disctrail itself after three seconds full screen on a 640x480 screen
#                    of its own, the square in the middle of the picture scaled down, all
#                    three from one look at the screen
#   scripts/make-icons.sh [--marks]   (--marks: the drawn ones alone, the pictures kept)
set -euo pipefail
cd "$(dirname "$0")/.."
icon() { echo "data/icons/hicolor/$1x$1/apps/org.disctrail.disctrail.png"; }

scripts/ensure-packages.sh screenshot
cmake --preset screenshot >/dev/null
cmake --build build --target draw_icon >/dev/null
for size in 16 24 32 48; do
  mkdir -p "$(dirname "$(icon "$size")")"
  build/draw_icon "$size" "$(icon "$size")"
done
if [ "${1:-}" != --marks ]; then
  outputs=()
  for size in 64 128 256; do
    outputs+=("$size:$(icon "$size")")
  done
  scripts/snapshot.sh 3 "${outputs[@]}"
fi
# The screen's pictures have no alpha of their own: opaque, as an icon's 32-bit image.
for size in 64 128 256; do
  build/draw_icon --opaque "$(icon "$size")" "$(icon "$size")"
done
echo "wrote the icons of 16 to 256 pixels"
scripts/make-windows-icon.sh
