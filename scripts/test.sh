#!/usr/bin/env bash
# Builds the project and runs the whole test suite.
#   scripts/test.sh             normal build in build/ (the one scripts/job.sh uses)
#   scripts/test.sh --sanitize  AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
source scripts/build_config.sh
build_config "${1:-}"
if [[ "${1:-}" == "--sanitize" ]]; then
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
fi
jobs=$(nproc 2>/dev/null || echo 4)
cmake -S . -B "$build_dir" "${build_flags[@]}"
cmake --build "$build_dir" -j "$jobs"
ctest --test-dir "$build_dir" -j "$jobs" --output-on-failure --timeout 300
