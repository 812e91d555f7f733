#!/usr/bin/env bash
# Builds the program and the unit tests with another toolchain and runs the tests:
#   scripts/test-toolchain.sh clang     clang 14 (in build-clang/)
#   scripts/test-toolchain.sh aarch64   cross-built for 64-bit ARM with Debian's cross compiler
#                                       against Debian's arm64 libraries (in build-aarch64/);
#                                       the tests, the exhaustive disc test among them, run
#                                       under qemu-aarch64
#   scripts/test-toolchain.sh web       built for WebAssembly by Debian's Emscripten (in
#                                       build-web/): the unit tests under node, and the
#                                       page's tests in headless Chromium
# The CMake preset, the package list (scripts/packages.sh) and the build directory share
# the toolchain's name.
set -euo pipefail
cd "$(dirname "$0")/.."
toolchain=${1:?usage: scripts/test-toolchain.sh clang|aarch64|web}

scripts/ensure-packages.sh "$toolchain"
if [ "$toolchain" = web ]; then
  # As in scripts/web.sh: where Emscripten's JavaScript modules are.
  export NODE_PATH=/usr/share/nodejs
  # npm for the page's tests: Debian's, where no node from elsewhere brought its own.
  command -v npm >/dev/null || scripts/ensure-packages.sh web_npm
fi
cmake --preset "$toolchain" >/dev/null
cmake --build "build-$toolchain"
ctest --test-dir "build-$toolchain" --output-on-failure -j2
