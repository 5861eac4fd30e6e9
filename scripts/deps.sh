#!/usr/bin/env bash
# Installs the Debian packages the build needs when any is missing (as root, or through sudo).
#   scripts/deps.sh         the GCC builds: compiler, CMake, GoogleTest, Google Benchmark, CLI11
#   scripts/deps.sh --fuzz  and the fuzzers' Clang, its sanitizer and libFuzzer runtimes
#                           (libclang-rt-14-dev) and llvm-symbolizer for readable reports
set -euo pipefail
pkgs=(cmake g++ make libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev)
[[ "${1:-}" == "--fuzz" ]] && pkgs+=(clang libclang-rt-14-dev llvm)
need=()
for pkg in "${pkgs[@]}"; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
done
((${#need[@]})) || exit 0
echo "installing: ${need[*]}"
if [[ $(id -u) -eq 0 ]]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}"
else
  sudo apt-get update -qq
  sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}"
fi
