#!/usr/bin/env bash
# Builds for 64-bit Windows, with Debian's MinGW-w64 compiler, the libraries Debian ships
# no MinGW build of, each from Debian's own source package and kept by its version in
# build-windows/libraries/NAME-VERSION, so that each version is built once:
#   sdl2         SDL2, static, the video alone of what SDL offers (the program's display),
#                with Debian's copyright file of its source in share/doc/libsdl2
#   googletest   GoogleTest, from the source Debian's googletest package installs
#   scripts/windows-libraries.sh NAME...   prints the prefix each was installed in, one a line
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd -P)
libraries="$root/build-windows/libraries"
toolchain="$root/cmake/x86_64-w64-mingw32.cmake"
mkdir -p "$libraries"

# Debian's sources of this release, through apt's state of its own.
source scripts/debian-source.sh
debian_sources "$libraries/apt"

build_sdl2() {
  local version prefix work
  version=$(debian_source_version libsdl2)
  prefix="$libraries/sdl2-$version"
  if [ ! -e "$prefix/.built" ]; then
    work="$libraries/work/sdl2" && debian_source_unpack libsdl2 "$version" "$work"
    echo "windows-libraries.sh: building SDL2 $version for Windows (a few minutes)" >&2
    # Only what the program uses: video, events, threads, timers. No audio, no game
    # controllers, no sensors; no second copy as a DLL.
    cmake -S "$work"/libsdl2-*/ -B "$work/build" -G Ninja --toolchain "$toolchain" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$prefix" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_UNINSTALL=ON \
      -DSDL_AUDIO=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF \
      -DSDL_VULKAN=OFF -DSDL_DUMMYVIDEO=OFF -DSDL_OFFSCREEN=OFF -DSDL_CCACHE=OFF >"$work/log" 2>&1 &&
    cmake --build "$work/build" -j2 >>"$work/log" 2>&1 && cmake --install "$work/build" >>"$work/log" 2>&1 ||
      { tail -n 30 "$work/log" >&2; exit 1; }
    # Debian's record of every part's licence, for the notices the zip ships.
    mkdir -p "$prefix/share/doc/libsdl2" && cp "$work"/libsdl2-*/debian/copyright "$prefix/share/doc/libsdl2/copyright"
    rm -rf "$work" && date >"$prefix/.built"
  fi
  echo "$prefix"
}

build_googletest() {
  local version prefix work
  version=$(dpkg-query -W -f='${Version}' googletest)
  prefix="$libraries/googletest-$version"
  if [ ! -e "$prefix/.built" ]; then
    work="$libraries/work/googletest"
    echo "windows-libraries.sh: building GoogleTest $version for Windows" >&2
    rm -rf "$work"
    cmake -S /usr/src/googletest -B "$work" -G Ninja --toolchain "$toolchain" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_GMOCK=OFF >"$libraries/googletest.log" 2>&1 &&
    cmake --build "$work" -j2 >>"$libraries/googletest.log" 2>&1 &&
    cmake --install "$work" >>"$libraries/googletest.log" 2>&1 || { tail -n 30 "$libraries/googletest.log" >&2; exit 1; }
    rm -rf "$work" && date >"$prefix/.built"
  fi
  echo "$prefix"
}

for library in "$@"; do
  case "$library" in
    sdl2|googletest) "build_$library" ;;
    *) echo "windows-libraries.sh: no library '$library'" >&2; exit 2 ;;
  esac
done
