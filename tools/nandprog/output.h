// What the job runner prints: the event log, the per-socket result table, the figures, the
// warnings and the summary line; the scheme listing. The device dumps are in dump.h.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>

#include "tools/nandprog/dump.h"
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

// The registered schemes: name, unique ID, file name. Returns how many.
int ListSchemes(std::ostream& out);

}  // namespace nandprog
