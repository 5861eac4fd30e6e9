// End-to-end test support: a small device, the Skip scheme's layout computed from the bad blocks
// alone, and the job runner's command line run in-process.
#pragma once

#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/nandprog/cli.h"
#include "tools/nandprog/geometry.h"
#include "tools/nandprog/job.h"

namespace e2e {

// Shrinks the device definition's records, which both the module and the job runner read, to
// 96 blocks of 8 pages of 2048 + 64 bytes with at most 16 bad blocks (or the counts given), so a
// whole job takes a fraction of a second. Each test runs in a process of its own, so this stays
// in the test.
nandprog::Geometry ShrinkDevice(u32 blocks = 96, u32 pages_per_block = 8, u32 max_bad = 16);
// The built-in device as the definition has it (undoing ShrinkDevice when tests share a process).
nandprog::Geometry BuiltInDevice();

// The shipped 2048 + 64-byte x8 device ("lp2048x8.device") cut to `blocks` blocks of
// `pages_per_block` pages, with at most `max_bad` bad blocks.
nandprog::Geometry LargePageDevice(u32 blocks, u32 pages_per_block = 4, u32 max_bad = 16);
// The 48 "QMP Partition %d Start/End/Length" parameters (n = 1 .. 16): `parts` (start, end,
// length) first, the others with Start and End all ones and Length 0.
std::vector<nandprog::Param> QmpPartitionParams(const std::vector<std::array<u32, 3>>& parts);

// A job with the built-in device's parameter file, the sockets' factory bad blocks and an
// image of `image_blocks` sample blocks.
nandprog::JobConfig Config(const nandprog::Geometry& g, u32 image_blocks,
                           const std::map<u32, std::set<u32>>& bad = {});

// A page of a device as the test reads it: from the simulated device or from a dump file.
using PageSource = std::function<std::vector<u8>(u32 block, u32 page)>;
PageSource DevicePages(const sim::NandDevice& dev);
// Pages of a dump file (every page in order, main then spare); empty pages past its end.
PageSource DumpPages(const std::filesystem::path& file, const nandprog::Geometry& g);

// The Skip scheme's rule, computed here from the bad blocks alone: image block n lies in the
// (n+1)-th good block for the blocks the scheme programs (the image area less the bad blocks a
// device may have), page by page, main and spare, the image padded with 0xFF; every other good
// block is erased; a bad block holds its factory marks (0x00 at the mark offset of pages 0 and
// 1) and nothing else. Only the first `pages_landed` image pages are expected programmed (the
// rest erased), for a socket that failed part way. Returns "" or the first difference.
std::string SkipLayoutMismatch(const nandprog::Geometry& g, const std::set<u32>& bad,
                               const std::vector<u8>& image, const PageSource& pages,
                               u64 pages_landed = ~u64{0});

// The number of image blocks the Skip scheme programs.
u32 SkipBlocks(const nandprog::Geometry& g);

// nandprog's command line run in-process.
struct CliRun {
  int status = 0;
  std::string out, err;
  // The result-table row of a host socket, or "" when there is none.
  std::string Row(u32 socket) const;
};
CliRun Cli(const std::vector<std::string>& args);

// A directory of its own under the test's temporary directory, removed at the end.
struct TempDir {
  explicit TempDir(const std::string& name);
  ~TempDir();
  std::filesystem::path path;
};

void WriteFile(const std::filesystem::path& path, const std::vector<u8>& bytes);

// Takes the factory marks of the blocks `bad` (per host socket 1-4) out of the job dumps in
// `dir`: a job loaded from them knows those blocks only from what the devices hold besides (a
// table of the scheme's own).
void ClearFactoryMarks(const std::filesystem::path& dir, const nandprog::Geometry& g,
                       const std::map<u32, std::set<u32>>& bad);

// Runs `cfg`, a verify job on devices loaded from dumps whose factory marks are gone, and
// expects the scheme's table to give each host socket the blocks `bad` (the event log's
// "Skt<n> bad blocks= < k> b, ..." line) and every socket to verify.
void ExpectVerifyFromTables(const nandprog::JobConfig& cfg,
                            const std::map<u32, std::set<u32>>& bad);

// Whether some line of `lines` contains `text`.
bool AnyLineContains(const std::vector<std::string>& lines, const std::string& text);

}  // namespace e2e
