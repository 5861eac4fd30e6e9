// What the job runner prints and writes: the event log, the per-socket result table, the
// figures and the summary line; the device dumps; the scheme listing.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>

#include "tools/nandprog/job.h"

namespace nandprog {

// "passed", "FAILED", or "-" for a socket that did not fail in a job that stopped.
const char* SocketVerdict(const JobResult& r, const SocketResult& s);

void PrintEventLog(const JobResult& r, std::ostream& out);
// One row per socket in use: socket, result, bad blocks, pages programmed and verified, bit
// errors, where it failed.
void PrintTable(const JobResult& r, std::ostream& out);
// Device, image and windows; the time of each step.
void PrintFigures(const JobConfig& cfg, const JobResult& r, std::ostream& out);
void PrintSummary(const JobResult& r, std::ostream& out);

// Every page of the device in order, main bytes then spare bytes.
void WriteDeviceImage(const sim::NandDevice& dev, std::ostream& out);
// DIR/socketN.bin for each socket in use that holds a device, and DIR/socketN.otp.bin (every
// OTP page in order) when the device has an OTP area; returns an error message or "".
std::string WriteDumps(Job& job, const std::filesystem::path& dir);

// The registered schemes: name, unique ID, file name. Returns how many.
int ListSchemes(std::ostream& out);

}  // namespace nandprog
