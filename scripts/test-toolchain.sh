#!/usr/bin/env bash
# Builds the program and the unit tests with another toolchain and runs the tests:
#   scripts/test-toolchain.sh clang     clang 14 (in build-clang/)
#   scripts/test-toolchain.sh aarch64   cross-built for 64-bit ARM with Debian's cross compiler
#                                       against Debian's arm64 libraries (in build-aarch64/);
#                                       the tests, the exhaustive disc test among them, run
#                                       under qemu-aarch64
#   scripts/test-toolchain.sh web       built for WebAssembly by Debian's Emscripten (in
#                                       build-web/): the unit tests under node, and the
#                                       page's tests in headless Chromium and Firefox ESR,
#                                       both also in a window on Xvfb, and in WebKit's
#                                       MiniBrowser on Xvfb
#   scripts/test-toolchain.sh windows   cross-built for 64-bit Windows with MinGW-w64 (in
#                                       build-windows/): the zip scripts/build-windows.sh
#                                       packs, the unit tests under Wine, and the zip's exe
#                                       driven end to end under Wine on Xvfb with Openbox
# The CMake preset, the package list (scripts/packages.sh) and the build directory share
# the toolchain's name.
set -euo pipefail
cd "$(dirname "$0")/.."
toolchain=${1:?usage: scripts/test-toolchain.sh clang|aarch64|windows|web}

scripts/ensure-packages.sh "$toolchain"
if [ "$toolchain" = web ]; then
  # As in scripts/web.sh: where Emscripten's JavaScript modules are.
  export NODE_PATH=/usr/share/nodejs
  # npm for the page's tests: Debian's, where no node from elsewhere brought its own.
  command -v npm >/dev/null || scripts/ensure-packages.sh web_npm
fi
if [ "$toolchain" != windows ]; then
  cmake --preset "$toolchain" >/dev/null
  cmake --build "build-$toolchain"
  ctest --test-dir "build-$toolchain" --output-on-failure -j2
  exit 0
fi

# Wine in prefixes of the tests' own, made without a display and quiet; each wineserver
# is stopped by its prefix alone.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
make_prefix() {
  [ -e "$1/system.reg" ] || { rm -rf "$1" && mkdir -p "$(dirname "$1")" && WINEPREFIX="$1" wine wineboot --init >/dev/null 2>&1; }
  WINEPREFIX="$1" wineserver -w
}
root=$(pwd -P)

scripts/build-windows.sh
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-windows/program/CMakeCache.txt)
rm -rf build-windows/unpacked && mkdir -p build-windows/unpacked
(cd build-windows/unpacked && cmake -E tar xf "../disctrail-$version-windows-x86_64.zip")
# The notices of everything linked into the exe travel with it.
notices="build-windows/unpacked/disctrail-$version-windows-x86_64/NOTICES.txt"
for part in "Upstream-Name: SDL" "License: zlib/libpng" "winpthreads" "GCC RUNTIME LIBRARY EXCEPTION" \
            "Permission is hereby granted"; do
  grep -q "$part" "$notices" || { echo "test-toolchain.sh: the zip's NOTICES.txt lacks \"$part\"" >&2; exit 1; }
done

echo "test-toolchain.sh: the unit tests, built for Windows, under Wine"
libraries=$(scripts/windows-libraries.sh sdl2 googletest | paste -sd ';')
# The build runs the tests under Wine too, to list them.
export WINEPREFIX="$root/build-windows/wine/unit-tests"
make_prefix "$WINEPREFIX"
# Kept up through the run, with the prefix's services: a test that starts just as an idle
# wineserver leaves would lose its connection to it, and services started by a test would
# hold the pipe that the build or CTest reads the test's output from.
wineserver -p
wine wineboot >/dev/null 2>&1 </dev/null
trap 'wineserver -k 2>/dev/null || true' EXIT
cmake --preset windows-tests -DDISCTRAIL_WINDOWS_LIBRARIES="$libraries" >/dev/null
cmake --build build-windows/tests
ctest --test-dir build-windows/tests --output-on-failure -j2
wineserver -k 2>/dev/null || true
unset WINEPREFIX
trap - EXIT

echo "test-toolchain.sh: the zip's exe under Wine, end to end"
make_prefix "$root/build-windows/wine/template"
cmake --preset windows-wine-e2e -DDISCTRAIL_WINDOWS_EXE="$root/build-windows/unpacked/disctrail-$version-windows-x86_64/disctrail.exe" \
  -DDISCTRAIL_WINE_PREFIX_TEMPLATE="$root/build-windows/wine/template" >/dev/null
cmake --build build-windows/e2e --target wine_e2e_tests
ctest --test-dir build-windows/e2e -L wine --output-on-failure -j2
