#!/usr/bin/env bash
# Builds the project and runs the main job: nandprog on the simulated programmer.
# Extra arguments go to nandprog.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 4)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs" --target nandprog
exec build/tools/nandprog/nandprog "$@"
