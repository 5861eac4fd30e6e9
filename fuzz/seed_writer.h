// The seed writer: a fuzz_scheme or fuzz_job input written from a plain description (a scheme
// ID, a device, bad blocks, parameter answers), so that a campaign starts from inputs that get
// past a scheme's Initialize and program, where random inputs rarely give the many consistent
// parameters a scheme with partitions or tables needs.
//
// The input answers the n-th parameter the module asks with its n-th entry, so the writer runs
// the target on its own output until the names asked stay the same, and puts each answer at the
// place of its name. A written input names its scheme by ID (PickScheme), so it keeps driving
// that scheme however many schemes are registered later.
//
// `fuzz_seed` (fuzz_seed.cpp) is the command line for it; fuzz/README.md shows its use.
#pragma once

#include <array>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "hostif/types.h"
#include "tools/nandprog/values.h"

namespace fuzz {

// What a seed describes. Sockets are numbered as each target numbers them: fuzz_scheme by the
// scheme harness's index 0-3, fuzz_job by host socket, bit s (and `bad[s]`) for socket s + 1.
struct SeedSetup {
  u32 id = 0;  // the scheme's unique ID
  // The device: page main and spare bytes (one of the target's formats), bus width, pages per
  // block (fuzz_scheme 16-256, fuzz_job 8-64), blocks, image blocks, the bad-block allowance.
  u32 main_bytes = 2048;
  u32 spare_bytes = 64;
  u32 bus_width = 8;
  u32 pages_per_block = 64;
  u32 blocks = 64;
  u32 image_blocks = 1;
  u32 max_bad = 0;
  // fuzz_scheme: the whole-device size and die area/image start and end (the five die fields).
  std::optional<std::array<u32, 5>> die_fields = {};
  u32 sockets = 0xF;  // the sockets in use
  // fuzz_scheme: the answers to the scheme's SocketFail calls, bit n for call n (1: go on; the
  // eighth answer stays for the later calls); fuzz_job: bit 0 for every call.
  u8 socket_fail = 0xFF;
  std::array<std::set<u32>, 4> bad = {};  // each socket's bad blocks
  // The answers; a parameter the module asks for and that is not here is missing. A text
  // answer must be a decimal or 0x-hex number (the targets' texts are numbers).
  std::vector<nandprog::Param> params = {};
  u32 job_op = 10;  // fuzz_scheme: what JobOpGet answers (10 while programming)
  // The image's first bytes (at most 65535), erased after them; empty: the harness's pattern.
  std::vector<u8> image = {};
  bool round_trip = true;  // fuzz_scheme: a second power-up reads the devices as programmed
  u32 window_blocks = 16;  // fuzz_job: blocks the host hands over at a time (1-16)
  bool stream = false;     // fuzz_job: the image as a stream
  bool blank_check = false;
  u16 fpga = 0xF116;  // fuzz_job: one of the target's FPGA versions
};

// The description asks for what the target's input cannot say (a geometry outside its
// choices, too many bad-block runs, a text answer that is no number, ...).
struct SeedError : std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};

struct Seed {
  std::vector<u8> bytes;
  // How the written input's run ended ("passed", "ended with ...", "finding: ..."), how far it
  // got (the per-ID table's column), and the answers given whose name the module never asked.
  std::string outcome;
  std::string reached;
  std::vector<std::string> unasked;
};

Seed WriteSchemeSeed(const SeedSetup& setup);
Seed WriteJobSeed(const SeedSetup& setup);

}  // namespace fuzz
