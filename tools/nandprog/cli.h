// The nandprog command line: parses the options with CLI11, checks every value against the
// device, runs the job and prints what it did. main() is a call of RunCli; tests call it with
// their own arguments and streams.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace nandprog {

// Exit statuses.
constexpr int kExitPassed = 0;
constexpr int kExitSocketFailed = 1;
constexpr int kExitStopped = 2;
constexpr int kExitUsage = 64;

// The parameter file of the built-in device that -P defaults to.
const char* DefaultParamsFile();

// `args` without the program name. `progress` shows progress on `err` (a terminal).
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           bool progress = false);

}  // namespace nandprog
