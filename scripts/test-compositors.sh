#!/usr/bin/env bash
# Runs the compositors' rows: the program on weston, sway, KWin and mutter at their scales,
# natively and through Xwayland, each test in namespaces of its own (ctest label
# "compositor"). sway and Xwayland refuse to run as root: run as root, as CI is, the tests
# run their sessions as the user disctrail-test, made here where it is missing (a system
# user, no home, no login).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-packages.sh compositors
scripts/test-user.sh
cmake --preset test >/dev/null
cmake --build build
ctest --test-dir build -L compositor --output-on-failure -j2
