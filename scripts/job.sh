#!/usr/bin/env bash
# Builds the project and runs the main job: nandprog on the simulated programmer.
#   scripts/job.sh           the full default job (identify, erase, blank check, program,
#                            verify) of a sample image on four sockets, each with 20 random
#                            factory bad blocks
#   scripts/job.sh ARGS...   nandprog with these arguments instead (scripts/job.sh --help)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs=$(nproc 2>/dev/null || echo 4)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs" --target nandprog nandprog_sample
if (($# == 0)); then
  image=build/job/sample.img
  if [[ ! -f $image ]]; then
    mkdir -p build/job
    build/tools/nandprog/nandprog_sample "$image"
  fi
  set -- --random-bad 20 "$image"
fi
exec build/tools/nandprog/nandprog "$@"
