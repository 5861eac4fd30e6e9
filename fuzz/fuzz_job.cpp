// The libFuzzer program of fuzz_job (job_fuzz.h). At exit it prints how far the inputs of each
// scheme ID got; a finding names the scheme and aborts, so that libFuzzer keeps the input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "fuzz/job_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::FuzzedSchemeIds();
  std::atexit([] { fuzz::PrintJobTable(stderr); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::JobOutcome o = fuzz::RunJob(data, size);
  if (fuzz::ReportFinding("fuzz_job", o.id, o.finding)) std::abort();
  return 0;
}
