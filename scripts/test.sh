#!/usr/bin/env bash
# Builds disctrail and runs every test: the unit tests, the end-to-end tests on X servers
# and weston, and the compositors' rows (scripts/test-compositors.sh runs those alone).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-packages.sh test compositors
scripts/test-user.sh
cmake --preset test >/dev/null
cmake --build build
ctest --test-dir build --output-on-failure -j2
