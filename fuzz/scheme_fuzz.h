// fuzz_scheme: one input drives one registered bad-block scheme through the calls the NAND
// algorithm makes, on the scheme harness.
//
// The input chooses, in this order: the scheme (an index into the registered unique IDs in
// ascending order, so a scheme registered later is reached without a change here); the geometry
// (page and spare size, bus width, pages per block, device and image blocks, the bad-block
// allowance, the die-split fields); the active sockets; the host's answers to SocketFail; each
// socket's bad blocks; the answers to the host parameters the scheme asks for (in the order it
// asks them; each is a number, a text or missing); the image bytes and the image size the host
// reports; and the pages a table or mark scan reads (pages of the scheme's own programming with
// bytes changed, and pages put anywhere).
//
// The run: construct by ID and the Initialize calls, the power-up scan and reports, a program
// pass, optionally a second power-up on the devices as programmed, a program pass again, the
// read-back of one socket, DeleteObj. It passes when it ends, or ends with an error the scheme
// raised through the host. A finding is a crash or sanitizer report (the caller's), a strict
// check of the harness (a page programmed twice, into a block its socket reported bad or beyond
// the device), a data pointer that does not lie where the scheme may point, host memory or a
// pool element still held after DeleteObj, or an exception other than the host's error.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "hostif/types.h"

namespace fuzz {

struct SchemeOutcome {
  u32 id = 0;           // the scheme's unique ID
  std::string finding;  // empty: the run passed
  std::string error;    // the host error that ended the run, if one did
  // How far it got: 0 constructed, 1 past Initialize, 2 past a power-up that passed,
  // 3 programmed, 4 read back (the columns of the per-ID table).
  u32 reached = 0;
  std::vector<std::string> asked;  // the host parameters asked, in the order first asked
};

// Runs one input. `pinned_id` replaces the scheme the input chooses (the input is read the same
// way), so a kept input drives the scheme it was found on whatever else is registered.
SchemeOutcome RunScheme(const u8* data, std::size_t size,
                        std::optional<u32> pinned_id = std::nullopt);

// Prints how far the inputs of each scheme ID got in this process, one line per ID.
void PrintSchemeTable(std::FILE* out);

}  // namespace fuzz
