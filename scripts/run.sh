#!/usr/bin/env bash
# Builds disctrail and runs it. Any key, or closing the window, ends it. The build says
# nothing when it succeeds; when it fails, what CMake, the compiler and the linker said,
# and on a system whose packages ensure-packages.sh does not install, what to install there.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

failed() {
  debian_with_apt || name_packages "${packages_run[@]}" >&2
  exit 1
}

scripts/ensure-packages.sh run
# The preset names Ninja, so CMake's own advice where none is found, to choose another
# build tool, would lead nowhere.
if ! command -v ninja >/dev/null && ! command -v ninja-build >/dev/null && ! command -v samu >/dev/null; then
  echo "run.sh: the build needs Ninja, and none is installed." >&2
  failed
fi
# CMake reads CXX only where it first configures build/: one configured with another
# compiler is configured afresh, so that the compiler named is the one that builds.
fresh=()
if [ -n "${CXX:-}" ] && [ -f build/CMakeCache.txt ]; then
  cached=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' build/CMakeCache.txt)
  named=$(command -v "${CXX%% *}" || true)
  if [ -z "$named" ] || [ "$(realpath -q "$named" || true)" != "$(realpath -q "$cached" || true)" ]; then
    fresh=(--fresh)
  fi
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { cmake --preset run "${fresh[@]}" && cmake --build build --target disctrail; } >"$log" 2>&1; then
  cat "$log" >&2
  failed
fi
rm -f "$log" && trap - EXIT
exec build/disctrail "$@"
