// The libFuzzer program of fuzz_scheme (scheme_fuzz.h). At exit it prints how many inputs
// reached each scheme ID; a finding names the scheme and aborts, so that libFuzzer keeps the
// input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/scheme_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::FuzzedSchemeIds();
  std::atexit([] { fuzz::PrintSchemeTable(stderr); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::SchemeOutcome o = fuzz::RunScheme(data, size);
  if (fuzz::ReportFinding("fuzz_scheme", o.id, o.finding)) std::abort();
  return 0;
}
