#!/usr/bin/env bash
# Cross-builds disctrail for 64-bit Windows (10 and 11) with Debian's MinGW-w64 compiler,
# SDL2 linked in statically (built from Debian's own source package, once per version, by
# scripts/windows-libraries.sh), and packs
# build-windows/disctrail-VERSION-windows-x86_64.zip: disctrail.exe, README.txt,
# LICENSE.txt and NOTICES.txt (the licences of everything linked into the exe).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-packages.sh windows_build
sdl2=$(scripts/windows-libraries.sh sdl2)
cmake --preset windows -DDISCTRAIL_WINDOWS_LIBRARIES="$sdl2" >/dev/null
cmake --build build-windows/program --target disctrail

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-windows/program/CMakeCache.txt)
name="disctrail-$version-windows-x86_64"
staging="build-windows/$name"
rm -rf "$staging" "build-windows/$name.zip" && mkdir -p "$staging"
cp build-windows/program/disctrail.exe "$staging/"
# Text files with Windows' line ends, which every Windows editor shows as lines.
sed "s/@VERSION@/$version/; s/\$/\r/" data/windows/README.txt >"$staging/README.txt"
sed 's/$/\r/' LICENSE >"$staging/LICENSE.txt"
scripts/windows-notices.sh "$sdl2" "$staging/NOTICES.txt.unix"
sed 's/$/\r/' "$staging/NOTICES.txt.unix" >"$staging/NOTICES.txt" && rm "$staging/NOTICES.txt.unix"
(cd build-windows && cmake -E tar cf "$name.zip" --format=zip "$name")
rm -rf "$staging"
echo "build-windows.sh: built build-windows/$name.zip"
