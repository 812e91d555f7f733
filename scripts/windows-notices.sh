#!/usr/bin/env bash
# The Windows zip's NOTICES.txt: disctrail's licence, and the notices of everything linked
# into disctrail.exe, as Debian records them for what the build takes from it: SDL2 (the
# copyright file of the libsdl2 source package it is built from), MinGW-w64's runtime and
# winpthreads (mingw-w64-common's), and GCC's runtime libraries, libstdc++ and libgcc,
# whose licence's exception lets a program built with them be handed out on any terms
# (the exception's text, from the cross compiler's runtime package).
#   scripts/windows-notices.sh SDL2_PREFIX OUTPUT
set -euo pipefail
cd "$(dirname "$0")/.."
sdl2=${1:?usage: scripts/windows-notices.sh SDL2_PREFIX OUTPUT}
output=${2:?usage: scripts/windows-notices.sh SDL2_PREFIX OUTPUT}
sources=("$sdl2/share/doc/libsdl2/copyright" /usr/share/doc/mingw-w64-common/copyright
         /usr/share/doc/gcc-mingw-w64-x86-64-posix-runtime/copyright)
for source in "${sources[@]}"; do
  [ -r "$source" ] || { echo "windows-notices.sh: $source is missing; its notices cannot be shipped" >&2; exit 1; }
done
exception=$(sed -n '/^GCC RUNTIME LIBRARY EXCEPTION$/,/^libquadmath/{/^libquadmath/d;p}' "${sources[2]}")
[ -n "$exception" ] || { echo "windows-notices.sh: no GCC Runtime Library Exception in ${sources[2]}" >&2; exit 1; }

section() { printf '\n-- %s %s\n\n' "$1" "$(printf '%*s' $((74 - ${#1})) '' | tr ' ' -)"; }
{
  echo "What disctrail.exe holds, and under which licences"
  echo "=================================================="
  echo
  echo "disctrail.exe is disctrail, under the MIT licence below, with these linked into it:"
  echo "  SDL2, under the zlib licence (some of its parts under others, all listed below);"
  echo "  MinGW-w64's C runtime and its POSIX threads library, winpthreads, under the"
  echo "  licences below (mostly public domain and MIT-like);"
  echo "  GCC's runtime libraries, libstdc++ and libgcc, under the GPL version 3 with the"
  echo "  GCC Runtime Library Exception, which lets a program built with them be handed out"
  echo "  under terms of its own; the exception's text is below."
  echo "The notices are as Debian records them for the sources the exe is built from."
  section "disctrail"
  cat LICENSE
  section "SDL2"
  cat "${sources[0]}"
  section "MinGW-w64's runtime and winpthreads"
  cat "${sources[1]}"
  section "GCC's runtime libraries: libstdc++ and libgcc"
  echo "GPL version 3 or later, with the GCC Runtime Library Exception version 3.1:"
  echo
  echo "$exception"
} >"$output"
