#!/usr/bin/env bash
# Builds the SDLs that newer distributions ship, each from the next Debian release's own
# source package, and keeps each by its version and build options in the library cache
# outside the clone (scripts/library-cache.sh), so that each is built once. The program,
# built against Debian 12's SDL2 as always, then runs on one of them with its library
# directories on LD_LIBRARY_PATH:
#   sdl2          SDL2 2.32, Debian 13's libsdl2: the classic SDL2 of Debian 13
#   sdl2-compat   sdl2-compat over SDL3, Debian 13's sdl2-compat and libsdl3: the SDL2 of
#                 Fedora 42 and later, Arch since 2025, and Debian after 13
#   scripts/newer-sdl.sh NAME...   prints, a line for each, the library path to run it with
#
# The build dependencies come from Debian 12 (scripts/packages.sh, newer_sdl). One is older
# there than the source asks: SDL3's libdecor-0-dev (>= 0.2.0), of which Debian 12 has
# 0.1.1. SDL3's own build accepts 0.1.1 and builds its code for it (the window's
# minimum size set rather than read back, no "suspended" state, both of which the
# program never uses), so it is used as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
suite=trixie  # Debian 13

scripts/ensure-packages.sh newer_sdl >&2
source scripts/library-cache.sh
source scripts/debian-source.sh
debian_sources "$library_cache/apt-$suite" "$suite"

# Builds Debian's source package $1 with CMake into the cache as $2, the further CMake
# options following; prints the prefix.
build() {
  local package=$1 name=$2 version prefix
  shift 2
  version=$(debian_source_version "$package")
  [ -n "$version" ] || { echo "newer-sdl.sh: Debian's $suite has no source package $package" >&2; exit 1; }
  prefix=$(cached_prefix "$name" "$version" "$(gcc -dumpfullversion)" "$@")
  build_once "$prefix" build_into "$package" "$version" "$prefix" "$@"
  echo "$prefix"
}

build_into() {
  local package=$1 version=$2 prefix=$3 work
  shift 3
  work="$prefix.work" && debian_source_unpack "$package" "$version" "$work"
  echo "newer-sdl.sh: building $package $version (a few minutes)" >&2
  cmake -S "$(find "$work" -mindepth 1 -maxdepth 1 -type d)" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib "$@" >"$work/log" 2>&1 &&
  cmake --build "$work/build" -j2 >>"$work/log" 2>&1 && cmake --install "$work/build" >>"$work/log" 2>&1 ||
    { tail -n 30 "$work/log" >&2; exit 1; }
  rm -rf "$work"
}

# As Debian builds them (debian/rules): X11, Wayland with libdecor, and KMS/DRM linked
# rather than loaded when first used, one shared library, no static one. Left out is only
# what the program never starts: audio, cameras, SDL3's GPU API and Vulkan (the renderer
# SDL picks on X and Wayland is OpenGL's, either way), the tests and examples.
sdl_options=(-DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_X11=ON -DSDL_X11_SHARED=OFF -DSDL_WAYLAND=ON
             -DSDL_WAYLAND_SHARED=OFF -DSDL_WAYLAND_LIBDECOR_SHARED=OFF -DSDL_KMSDRM_SHARED=OFF -DSDL_RPATH=OFF
             -DSDL_AUDIO=OFF -DSDL_VULKAN=OFF)

for library in "$@"; do
  case "$library" in
    sdl2)
      sdl2=$(build libsdl2 sdl2 "${sdl_options[@]}" -DSDL_TEST=OFF -DSDL2_DISABLE_UNINSTALL=ON)
      echo "$sdl2/lib" ;;
    sdl2-compat)
      sdl3=$(build libsdl3 sdl3 "${sdl_options[@]}" -DSDL_CAMERA=OFF -DSDL_GPU=OFF -DSDL_TEST_LIBRARY=OFF -DSDL_TESTS=OFF \
        -DSDL_EXAMPLES=OFF -DSDL_INSTALL_DOCS=OFF -DSDL_UNINSTALL=OFF)
      # sdl2-compat finds SDL3 at run time by its library name, libSDL3.so.0.
      compat=$(build sdl2-compat sdl2-compat -DCMAKE_PREFIX_PATH="$sdl3" -DSDL2COMPAT_TESTS=OFF)
      echo "$compat/lib:$sdl3/lib" ;;
    *) echo "newer-sdl.sh: no library '$library'" >&2; exit 2 ;;
  esac
done
