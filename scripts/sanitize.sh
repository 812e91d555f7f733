#!/usr/bin/env bash
# The unit tests under AddressSanitizer with UndefinedBehaviorSanitizer, and the end-to-end
# tests against disctrail built with those, then against disctrail built with
# ThreadSanitizer (its refresh thread beside the animation's). Any report fails the run;
# the suppressions cover libraries only.
#   scripts/sanitize.sh [asan|tsan]...   (both, where none is named)
# The end-to-end tests are the test build's own (scripts/test.sh), pointed at the sanitized
# program by DISCTRAIL_PROGRAM: what is watched is the program, and the harness's own code,
# uninstrumented, takes its screenshots and waits at its own speed. The sanitized builds
# are optimised as lightly as the sanitizers are meant to run (-O1) and keep only the line
# tables their reports' stacks need (-g1), which spares compile time on every CI run.
set -euo pipefail
cd "$(dirname "$0")/.."
here=$PWD

scripts/ensure-packages.sh test

export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$here/tests/sanitizers/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=suppressions=$here/tests/sanitizers/tsan.supp:halt_on_error=1:second_deadlock_stack=1

sanitizers=("$@")
[ ${#sanitizers[@]} -gt 0 ] || sanitizers=(asan tsan)
cmake --preset test >/dev/null
cmake --build build
for sanitizer in "${sanitizers[@]}"; do
  case "$sanitizer" in
    asan)
      echo "== AddressSanitizer and UndefinedBehaviorSanitizer: the unit tests, then the end-to-end tests"
      cmake --preset asan >/dev/null
      cmake --build build-asan
      ctest --test-dir build-asan --output-on-failure -j2 ;;
    tsan)
      echo "== ThreadSanitizer: the end-to-end tests"
      cmake --preset tsan >/dev/null
      cmake --build build-tsan ;;
    *) echo "sanitize.sh: no sanitizer '$sanitizer' (asan or tsan)" >&2; exit 2 ;;
  esac
  DISCTRAIL_PROGRAM=$here/build-$sanitizer/disctrail ctest --test-dir build -L e2e --output-on-failure -j2
done
