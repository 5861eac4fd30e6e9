// fuzz_job: one input runs a whole job in-process, as nandprog runs it (the job runner's
// driver): initialise, power up, identify, erase, optionally blank-check, program, verify, read
// back, power down and unload, on a small device in up to four sockets.
//
// The input chooses, in this order: the scheme (an index into the registered unique IDs, as
// fuzz_scheme does); the device (page and spare size, bus width, pages per block, blocks,
// image blocks, the bad-block allowance); the sockets in use; the host's answer to SocketFail;
// each socket's factory bad blocks; up to three injected faults (program, erase, bit flips,
// stuck busy, a wrong ID, an empty socket); the answers to the parameters the module asks for
// beyond the job's parameter file (in the order it asks them); the image; the window size, the
// streaming path, the blank check and the programmer's FPGA.
//
// It passes when the job ends, whatever its result, or the configuration is refused as a usage
// error. A finding is a crash or sanitizer report (the caller's), an exception other than the
// host's error inside a step, host memory or a pool element still held after the unload, or a
// socket that passed whose device holds other than what the scheme says: the scheme harness,
// given the same device, parameter answers, image and bad blocks, computes what a program
// writes, and every page of the socket's device must hold exactly that on top of the factory
// marks (its strict checks apply too).
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "hostif/types.h"

namespace fuzz {

struct JobOutcome {
  u32 id = 0;
  std::string finding;  // empty: the job passed this target's checks
  int exit_status = 0;  // the job's: 0 passed, 1 a socket failed, 2 stopped, 64 refused
  // How far it got: 0 refused, 1 ran, 2 completed, 3 a socket passed, 4 devices checked (the
  // columns of the per-ID table).
  u32 reached = 0;
  std::string stop_reason;         // why the job stopped, if it did
  std::vector<std::string> asked;  // the parameters asked beyond the job's file, in order
};

// Runs one input; `pinned_id` replaces the scheme the input chooses, as for RunScheme.
JobOutcome RunJob(const u8* data, std::size_t size, std::optional<u32> pinned_id = std::nullopt);

// Prints how far the inputs of each scheme ID got in this process, one line per ID.
void PrintJobTable(std::FILE* out);

}  // namespace fuzz
