// Whole jobs on a small device: the image goes through the Skip scheme into four sockets with
// different factory bad blocks, and every byte of every device is checked against the scheme's
// rule computed in the test.
#include <gtest/gtest.h>

#include <cstring>

#include "e2e/e2e_support.h"

namespace {

using nandprog::Op;

struct Path {
  const char* name;
  bool standard;  // option word 4 bit 2: never the speed-up engine
  u32 window_blocks;
  bool stream = false;  // the mass-storage path, on the FPGA that has it
};

void PrintTo(const Path& p, std::ostream* os) { *os << p.name; }

class SkipLayoutTest : public ::testing::TestWithParam<Path> {};

// Different bad blocks in each socket: none; a few at the start; a run and the last block; the
// most a device may have, so the last image block lands on the last device block.
std::map<u32, std::set<u32>> MixedBadBlocks() {
  std::set<u32> most;
  for (u32 i = 0; i < 16; ++i) most.insert(3 + 5 * i);
  return {{1, {}}, {2, {1, 2, 17}}, {3, {5, 40, 41, 42, 95}}, {4, most}};
}

TEST_P(SkipLayoutTest, ImageLandsInEachSocketsGoodBlocksAndReadsBack) {
  const nandprog::Geometry g = e2e::ShrinkDevice();
  const auto bad = MixedBadBlocks();
  nandprog::JobConfig cfg = e2e::Config(g, 30, bad);
  if (GetParam().standard) cfg.params.push_back({"SFSPCFY: reserved4", 0x4, ""});
  cfg.window_blocks = GetParam().window_blocks;
  if (GetParam().stream) {
    cfg.stream = true;
    cfg.fpga_version = 0xF117;
  }
  cfg.ops = {Op::Id, Op::Erase, Op::Blank, Op::Program, Op::Verify, Op::Read};
  cfg.read_socket = 4;  // its bad blocks move every image block but the first three
  std::vector<u8> read_back;
  cfg.read_sink = [&](const u8* d, std::size_t n) { read_back.insert(read_back.end(), d, d + n); };

  nandprog::Job job(cfg);
  const nandprog::JobResult r = job.Run();
  ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;
  EXPECT_EQ(job.board().fpga().engine_starts() == 0, GetParam().standard);
  // The streamed job loads the image through the mass-storage unit, at least the blocks the
  // scheme programs for the program and again for the verify.
  const u64 streamed = u64{2} * e2e::SkipBlocks(g) * g.block_bytes() / 512;
  if (GetParam().stream)
    EXPECT_GE(job.board().mass_storage().pages_loaded(), streamed);
  else
    EXPECT_EQ(job.board().mass_storage().pages_loaded(), 0u);

  const u64 pages = u64{e2e::SkipBlocks(g)} * g.pages_per_block;
  for (u32 s = 1; s <= 4; ++s) {
    SCOPED_TRACE("socket " + std::to_string(s));
    EXPECT_EQ(e2e::SkipLayoutMismatch(g, bad.at(s), cfg.image,
                                      e2e::DevicePages(job.board().dut(nandprog::Dut(s)))),
              "");
    const nandprog::SocketResult& sr = r.sockets[s - 1];
    EXPECT_TRUE(sr.used);
    EXPECT_FALSE(sr.failed);
    EXPECT_EQ(sr.bad_blocks, bad.at(s).size());
    EXPECT_EQ(sr.pages_programmed, pages);
    EXPECT_EQ(sr.pages_verified, pages);
    EXPECT_EQ(sr.bit_errors, 0u);
  }

  // The read-back is the image area as the host handed it over.
  std::vector<u8> expected = cfg.image;
  expected.resize(static_cast<std::size_t>(g.image_area_bytes()), 0xFF);
  ASSERT_EQ(read_back.size(), expected.size());
  EXPECT_TRUE(read_back == expected);
}

INSTANTIATE_TEST_SUITE_P(Paths, SkipLayoutTest,
                         ::testing::Values(Path{"StandardPathWindowsOf7", true, 7},
                                           Path{"EnginePathWindowsOf16", false, 16},
                                           Path{"EnginePathOneBlockWindows", false, 1},
                                           Path{"StreamedWindowsOf16", false, 16, true},
                                           Path{"StreamedWindowsOf5", false, 5, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// "Skip Free Pages": pages that are all 0xFF in the image are not programmed at all, and the
// devices still hold the image.
TEST(SkipFreePagesTest, OnlyPagesWithDataAreProgrammed) {
  const nandprog::Geometry g = e2e::ShrinkDevice();
  const std::map<u32, std::set<u32>> bad = {{1, {}}, {2, {4}}, {3, {9, 10}}, {4, {60}}};
  nandprog::JobConfig cfg = e2e::Config(g, 20, bad);
  u64 with_data = 0;
  for (u64 page = 0; page < u64{20} * g.pages_per_block; ++page) {
    if (page % 3 == 1)
      std::memset(&cfg.image[page * g.page_bytes()], 0xFF, g.page_bytes());
    else
      ++with_data;
  }
  cfg.params.push_back({"Skip Free Pages", 1, ""});

  nandprog::Job job(cfg);
  const nandprog::JobResult r = job.Run();
  ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;
  for (u32 s = 1; s <= 4; ++s) {
    SCOPED_TRACE("socket " + std::to_string(s));
    EXPECT_EQ(r.sockets[s - 1].pages_programmed, with_data);
    EXPECT_EQ(job.board().dut(nandprog::Dut(s)).count_commands(0x80), with_data);
    EXPECT_EQ(e2e::SkipLayoutMismatch(g, bad.at(s), cfg.image,
                                      e2e::DevicePages(job.board().dut(nandprog::Dut(s)))),
              "");
  }
}

}  // namespace
