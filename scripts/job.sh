#!/usr/bin/env bash
# Builds the project and runs the main job: nandprog on the simulated programmer.
#   scripts/job.sh           the full default job (identify, erase, blank check, program,
#                            verify) of a sample image on four sockets, each with 20 random
#                            factory bad blocks
#   scripts/job.sh ARGS...   nandprog with these arguments instead (scripts/job.sh --help)
# It builds in build/ with the settings scripts/test.sh uses, so the two share one build.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
source scripts/build_config.sh
build_config
jobs=$(nproc 2>/dev/null || echo 4)
cmake -S . -B "$build_dir" "${build_flags[@]}"
cmake --build "$build_dir" -j "$jobs" --target nandprog nandprog_sample
if (($# == 0)); then
  image=$build_dir/job/sample.img
  if [[ ! -f $image ]]; then
    mkdir -p "$build_dir/job"
    "$build_dir/tools/nandprog/nandprog_sample" "$image"
  fi
  set -- --random-bad 20 "$image"
fi
exec "$build_dir/tools/nandprog/nandprog" "$@"
