#!/usr/bin/env bash
# Packs the program's icons (data/icons/hicolor/SIZE/apps/*.png, made by
# scripts/make-icons.sh) into the Windows icon the exe carries, data/icons/disctrail.ico:
# an ICO file whose images are those PNGs as they are, which Windows reads since Vista,
# each 32-bit with alpha as the directory says. Windows takes the 16, 24 and 32 pixel
# images for title bars, the taskbar and Explorer's lists rather than shrink a larger one.
set -euo pipefail
cd "$(dirname "$0")/.."
sizes=(16 24 32 48 64 128 256)
output=data/icons/disctrail.ico

# Little-endian integers as bytes.
le16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8 & 255)))"; }
le32() { le16 $(($1 & 65535)); le16 $(($1 >> 16 & 65535)); }

{
  le16 0; le16 1; le16 ${#sizes[@]}  # reserved, type 1 (icon), image count
  offset=$((6 + 16 * ${#sizes[@]}))
  for size in "${sizes[@]}"; do
    png="data/icons/hicolor/${size}x${size}/apps/org.disctrail.disctrail.png"
    length=$(stat -c %s "$png")
    # Width and height, 0 meaning 256; no palette; 1 plane, 32 bits; the image's length
    # and where it starts.
    printf "\\x$(printf %02x $((size & 255)))\\x$(printf %02x $((size & 255)))\\x00\\x00"
    le16 1; le16 32; le32 "$length"; le32 "$offset"
    offset=$((offset + length))
  done
  for size in "${sizes[@]}"; do
    cat "data/icons/hicolor/${size}x${size}/apps/org.disctrail.disctrail.png"
  done
} >"$output"
echo "wrote $output"
