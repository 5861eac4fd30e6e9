// The libFuzzer program of fuzz_inputs (inputs_fuzz.h): a finding aborts, so that libFuzzer
// keeps the input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/inputs_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string finding = fuzz::RunInputs(data, size);
  if (!finding.empty()) {
    std::fprintf(stderr, "fuzz_inputs: finding: %s\n", finding.c_str());
    std::abort();
  }
  return 0;
}
