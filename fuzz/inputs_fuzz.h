// fuzz_inputs: the job runner's parsers of outside input (the parameter file, -p, --bad, --fault
// and --otp). The input's first byte chooses the parser, the next bytes the device the values
// are checked against, the rest is the text. Every text must give a value that keeps what the
// parser promises (sockets 1-4, blocks and pages inside the device, ...) or a usage error;
// anything else (another exception, a crash, a sanitizer report) is a finding.
#pragma once

#include <cstddef>
#include <string>

#include "hostif/types.h"

namespace fuzz {

// The finding, or empty when the input passed.
std::string RunInputs(const u8* data, std::size_t size);

}  // namespace fuzz
