#!/usr/bin/env bash
# Builds for 64-bit Windows, with Debian's MinGW-w64 compiler, the libraries Debian ships
# no MinGW build of, each from Debian's own source package, and keeps each by its version
# and build options in the library cache outside the clone (scripts/library-cache.sh), so
# that each is built once:
#   sdl2         SDL2, static, the video alone of what SDL offers (the program's display),
#                with Debian's copyright file of its source in share/doc/libsdl2
#   googletest   GoogleTest, from the source Debian's googletest package installs
#   scripts/windows-libraries.sh NAME...   prints the prefix each was installed in, one a line
set -euo pipefail
cd "$(dirname "$0")/.."
toolchain="$(pwd -P)/cmake/x86_64-w64-mingw32.cmake"
compiler=$(x86_64-w64-mingw32-g++-posix -dumpfullversion)

source scripts/library-cache.sh
# Debian's sources of this release, through apt's state of its own.
source scripts/debian-source.sh
debian_sources "$library_cache/apt"

# Only what the program uses: video, events, threads, timers. No audio, no game
# controllers, no sensors; no second copy as a DLL.
sdl2_options=(-DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_UNINSTALL=ON -DSDL_AUDIO=OFF
              -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_VULKAN=OFF
              -DSDL_DUMMYVIDEO=OFF -DSDL_OFFSCREEN=OFF -DSDL_CCACHE=OFF)

build_sdl2_into() {
  local version=$1 prefix=$2 work=$2.work
  debian_source_unpack libsdl2 "$version" "$work"
  echo "windows-libraries.sh: building SDL2 $version for Windows (a few minutes)" >&2
  cmake -S "$work"/libsdl2-*/ -B "$work/build" -G Ninja --toolchain "$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" "${sdl2_options[@]}" >"$work/log" 2>&1 &&
  cmake --build "$work/build" -j2 >>"$work/log" 2>&1 && cmake --install "$work/build" >>"$work/log" 2>&1 ||
    { tail -n 30 "$work/log" >&2; exit 1; }
  mkdir -p "$prefix/share/doc/libsdl2" && cp "$work"/libsdl2-*/debian/copyright "$prefix/share/doc/libsdl2/copyright"
  rm -rf "$work"
}

build_sdl2() {
  local version prefix work
  version=$(debian_source_version libsdl2)
  prefix=$(cached_prefix windows-sdl2 "$version" "$compiler" "$toolchain" "${sdl2_options[@]}")
  build_once "$prefix" build_sdl2_into "$version" "$prefix"
  # Debian's record of every part's licence, for the notices the zip ships: there whether
  # or not SDL2 was built just now, a build kept from before it was copied included.
  local copyright="$prefix/share/doc/libsdl2/copyright"
  if [ ! -s "$copyright" ]; then
    work="$prefix.notices" && debian_source_unpack libsdl2 "$version" "$work"
    mkdir -p "$(dirname "$copyright")" && cp "$work"/libsdl2-*/debian/copyright "$copyright.new" &&
      mv "$copyright.new" "$copyright"
    rm -rf "$work"
  fi
  echo "$prefix"
}

build_googletest_into() {
  local version=$1 prefix=$2 work=$2.work
  echo "windows-libraries.sh: building GoogleTest $version for Windows" >&2
  rm -rf "$work" && mkdir -p "$work"
  cmake -S /usr/src/googletest -B "$work/build" -G Ninja --toolchain "$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_GMOCK=OFF >"$work/log" 2>&1 &&
  cmake --build "$work/build" -j2 >>"$work/log" 2>&1 && cmake --install "$work/build" >>"$work/log" 2>&1 ||
    { tail -n 30 "$work/log" >&2; exit 1; }
  rm -rf "$work"
}

build_googletest() {
  local version prefix
  version=$(dpkg-query -W -f='${Version}' googletest)
  prefix=$(cached_prefix windows-googletest "$version" "$compiler" "$toolchain" -DBUILD_GMOCK=OFF)
  build_once "$prefix" build_googletest_into "$version" "$prefix"
  echo "$prefix"
}

for library in "$@"; do
  case "$library" in
    sdl2|googletest) "build_$library" ;;
    *) echo "windows-libraries.sh: no library '$library'" >&2; exit 2 ;;
  esac
done
