#!/usr/bin/env bash
# Builds disctrail and runs every test but the compositors' rows (scripts/test-compositors.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-packages.sh test
cmake --preset test >/dev/null
cmake --build build
# The compositors' rows run apart: scripts/test-compositors.sh.
ctest --test-dir build -LE compositor --output-on-failure -j2
