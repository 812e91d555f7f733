#!/usr/bin/env bash
# Builds for 64-bit Windows, with Debian's MinGW-w64 compiler, the libraries Debian ships
# no MinGW build of, each from Debian's own source package and kept by its version in
# build-windows/libraries/NAME-VERSION, so that each version is built once:
#   sdl2         SDL2, static, the video alone of what SDL offers (the program's display)
#   googletest   GoogleTest, from the source Debian's googletest package installs
#   scripts/windows-libraries.sh NAME...   prints the prefix each was installed in, one a line
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd -P)
libraries="$root/build-windows/libraries"
toolchain="$root/cmake/x86_64-w64-mingw32.cmake"
mkdir -p "$libraries"

# apt's source lists of its own, derived from the machine's: each deb entry, also as
# deb-src. Kept apart from the machine's apt state, which stays as it was.
apt_dir="$libraries/apt"
apt_options=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt_dir/sources"
             -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache" -o APT::Sandbox::User="$(id -un)")
source_lists() {
  [ -s "$apt_dir/lists/.updated" ] && return
  rm -rf "$apt_dir" && mkdir -p "$apt_dir/sources" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  for list in /etc/apt/sources.list.d/*.sources; do
    [ -e "$list" ] && sed 's/^Types:.*/Types: deb-src/' "$list" >"$apt_dir/sources/$(basename "$list")"
  done
  for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -e "$list" ] && sed -n 's/^deb[[:space:]]/deb-src /p' "$list" >"$apt_dir/sources/$(basename "$list").list"
  done
  echo "windows-libraries.sh: reading the list of Debian's source packages" >&2
  apt-get "${apt_options[@]}" update -q >/dev/null
  date >"$apt_dir/lists/.updated"
}
source_version() {
  source_lists
  apt-cache "${apt_options[@]}" showsrc "$1" | sed -n 's/^Version: //p' | head -n 1
}
# Unpacks Debian's source package $1 at version $2 in $3, Debian's patches applied.
unpack_source() {
  echo "windows-libraries.sh: fetching Debian's source of $1 $2" >&2
  rm -rf "$3" && mkdir -p "$3"
  (cd "$3" && apt-get "${apt_options[@]}" source -q "$1=$2" >/dev/null)
}

build_sdl2() {
  local version prefix work
  version=$(source_version libsdl2)
  prefix="$libraries/sdl2-$version"
  if [ ! -e "$prefix/.built" ]; then
    work="$libraries/work/sdl2" && unpack_source libsdl2 "$version" "$work"
    echo "windows-libraries.sh: building SDL2 $version for Windows (a few minutes)" >&2
    # Only what the program uses: video, events, threads, timers. No audio, no game
    # controllers, no sensors; no second copy as a DLL.
    cmake -S "$work"/libsdl2-*/ -B "$work/build" -G Ninja --toolchain "$toolchain" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$prefix" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_UNINSTALL=ON \
      -DSDL_AUDIO=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF \
      -DSDL_VULKAN=OFF -DSDL_DUMMYVIDEO=OFF -DSDL_OFFSCREEN=OFF -DSDL_CCACHE=OFF >"$work/log" 2>&1 &&
    cmake --build "$work/build" -j2 >>"$work/log" 2>&1 && cmake --install "$work/build" >>"$work/log" 2>&1 ||
      { tail -n 30 "$work/log" >&2; exit 1; }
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
