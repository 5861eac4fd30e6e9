# The build folders and their CMake settings, in one place for scripts/job.sh and
# scripts/test.sh: both use the same folder with the same settings, so neither rebuilds what the
# other has built.
#   build/       the normal build, warnings are errors
#   build-asan/  with AddressSanitizer and UndefinedBehaviorSanitizer (build_config --sanitize)
# Sourced; build_config sets build_dir and build_flags.
build_config() {
  build_dir=build
  build_flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DNANDALG_WERROR=ON)
  if [[ "${1:-}" == "--sanitize" ]]; then
    build_dir=build-asan
    # Sanitizer instrumentation makes GCC's flow warnings (maybe-uninitialized) report false
    # positives, so they stay warnings there.
    build_flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DNANDALG_SANITIZE=ON -DNANDALG_BENCH=OFF
      -DNANDALG_WERROR=OFF)
  fi
}
