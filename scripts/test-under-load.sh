#!/usr/bin/env bash
# Runs the end-to-end tests ROUNDS times (once by default) while stress-ng keeps both
# cores busy: they must pass on a machine whose processors are taken by other work.
#   scripts/test-under-load.sh [ROUNDS]
# The load runs in a process group of its own and is stopped by that group's ID however
# this script ends; should the script itself be killed outright, stress-ng's own time-out
# ends it.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-1}

scripts/ensure-packages.sh test under_load
cmake --preset test >/dev/null
cmake --build build

# A round takes a few minutes; the time-out is far beyond that.
setsid stress-ng --cpu 2 --timeout "$((rounds * 1800))s" --quiet &
load=$!
stop_load() {
  kill -TERM -- "-$load" 2>/dev/null || true
  wait "$load" 2>/dev/null || true
}
trap stop_load EXIT

for round in $(seq 1 "$rounds"); do
  echo "test-under-load: round $round of $rounds, both cores busy with stress-ng"
  ctest --test-dir build -L e2e --output-on-failure -j2
done
