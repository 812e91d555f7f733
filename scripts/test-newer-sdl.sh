#!/usr/bin/env bash
# The program as built by the test command, run on the SDLs that newer distributions ship
# (scripts/newer-sdl.sh builds them from Debian 13's sources): every end-to-end test, and
# the unit tests linked to SDL, with the library path pointing at each in turn.
#   scripts/test-newer-sdl.sh [sdl2|sdl2-compat]...   (both, where none is named)
set -euo pipefail
cd "$(dirname "$0")/.."

# The five rows that cannot pass on sdl2-compat, SDL 3 drawing on no 8-bit screen: there
# the program ends at once with its line saying so (the missing-display test's
# EightBitScreenUnderSdl3 row, which runs only there, checks that line).
cannot_pass_on_sdl2_compat='/Xvfb8$|/Shorter8$|/Narrower8$|/Smaller8$'

scripts/ensure-packages.sh test_newer_sdl
cmake --preset test >/dev/null
cmake --build build
libraries=("$@")
[ ${#libraries[@]} -gt 0 ] || libraries=(sdl2 sdl2-compat)
for name in "${libraries[@]}"; do
  path=$(scripts/newer-sdl.sh "$name")
  # A path that missed would leave every test on Debian 12's SDL, passing for nothing.
  # ldd's whole list is read before it is searched: grep -q leaving at the first match
  # would end ldd on a broken pipe as it writes its next line, and pipefail would count
  # that as a miss.
  loaded=$(LD_LIBRARY_PATH="$path" ldd build/disctrail)
  if [[ "$loaded" != *"=> ${path%%:*}/libSDL2-2.0.so.0 "* ]]; then
    echo "test-newer-sdl.sh: the program does not load $name's SDL2 from ${path%%:*}" >&2
    exit 1
  fi
  excluded=()
  [ "$name" = sdl2-compat ] && excluded=(-E "$cannot_pass_on_sdl2_compat")
  echo "test-newer-sdl.sh: the tests on $name ($path)"
  LD_LIBRARY_PATH="$path" ctest --test-dir build -L 'e2e|sdl' "${excluded[@]}" --output-on-failure -j2
done
