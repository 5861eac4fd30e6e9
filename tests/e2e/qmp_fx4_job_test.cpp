// A whole job through the composite of the QMP v2.1 and FlashFX Pro 4.1 schemes: every device
// holds what the composite writes, the QMP windows take their data where the skip walk puts it,
// and the FX region's table blocks carry the FlashFX map pages with the composite's marker.
#include <gtest/gtest.h>

#include "bbm/schemes/flashfx_cases.h"
#include "e2e/layout_check.h"

namespace {

std::vector<nandprog::Param> Qmp21Params(const std::vector<std::array<u32, 3>>& parts) {
  std::vector<nandprog::Param> p = {{"QMP Max Partitions", static_cast<u32>(parts.size()), ""},
                                    {"QMP Data Offset", 0, ""}};
  for (u32 i = 0; i < parts.size(); ++i) {
    const std::string n = "QMP Partition " + std::to_string(i) + " ";
    p.push_back({n + "Start", parts[i][0], ""});
    p.push_back({n + "End", parts[i][1], ""});
    p.push_back({n + "Length", parts[i][2], ""});
  }
  return p;
}

TEST(QmpFx4Job, BothRegionsOnFourSockets) {
  // 512 blocks of 8 pages of 2048 + 64 bytes; the FX region is blocks 384 to 511 (its own 128
  // blocks: 3 reserved, user blocks 0 to 124, map copies as image blocks 509 and 510).
  const nandprog::Geometry g = e2e::ShrinkDevice(512, 8, 16);
  const std::vector<std::array<u32, 3>> parts = {
      {2, 99, 60}, {100, 299, 150}, {300, 383, 70}, {384, 511, 100}};
  // Per host socket: none; bad blocks in two QMP windows and one in the FX user area; a run in
  // window 0 and one in the FX user area; bad blocks in windows 1 and 2.
  const std::map<u32, std::set<u32>> bad = {
      {1, {}}, {2, {5, 120, 400}}, {3, {60, 61, 450}}, {4, {200, 201, 310}}};
  const nandprog::JobConfig cfg = e2e::SchemeJob(279, g, 511, bad, Qmp21Params(parts));
  const nandprog::JobResult r = e2e::ExpectJobLayout(cfg);
  for (u32 s = 1; s <= 4; ++s) {
    EXPECT_FALSE(r.sockets[s - 1].failed) << s;
    EXPECT_EQ(r.sockets[s - 1].pages_programmed, u64{60 + 150 + 70 + 100 + 2} * g.pages_per_block)
        << s;
  }

  nandprog::Job job(cfg);
  ASSERT_EQ(job.Run().exit_status(), 0);
  std::array<std::set<u32>, 4> factory;
  for (u32 s = 1; s <= 4; ++s) factory[s - 1] = bad.at(s);
  const auto h = e2e::HarnessFor(cfg, factory);
  const auto map = h->Translation();
  const auto image_page = [&](u32 b, u32 p) {
    const std::size_t at = (std::size_t{b} * g.pages_per_block + p) * g.page_bytes();
    return std::vector<u8>(cfg.image.begin() + static_cast<std::ptrdiff_t>(at),
                           cfg.image.begin() + static_cast<std::ptrdiff_t>(at + g.page_bytes()));
  };
  const auto page = [&](u32 s, u32 b, u32 p) {
    return job.board().dut(nandprog::Dut(s)).page(b, p);
  };
  // The QMP windows: host socket 2's image block 5 behind its bad block 5, 120 behind 120;
  // socket 4's window 1 passes over 200 and 201.
  EXPECT_EQ(page(2, 6, 0), image_page(5, 0));
  EXPECT_EQ(page(2, 121, 3), image_page(120, 3));
  EXPECT_EQ(page(4, 202, 7), image_page(200, 7));
  // The FX user area: block for block from 384; socket 2's bad 400 replaced from the reserve.
  EXPECT_EQ(page(1, 400, 0), image_page(400, 0));
  EXPECT_GE(map[nandprog::Dut(2)][400], 509u);
  EXPECT_EQ(page(2, map[nandprog::Dut(2)][400], 1), image_page(400, 1));
  // The table blocks: page 0 the FX map page (whole device of 128 blocks, 3 reserved) with the
  // marker in its first spare bytes; the other pages the image's.
  const bbmtest::Geometry fx{.dev_blocks = 128,
                             .img_blocks = 128,
                             .pages_per_block = 8,
                             .main_words = 2048,
                             .spare_words = 64};
  const std::vector<u8> marker = {0xFF, 0xFF, 0x8A, 0x0C, 0x13, 0x0F, 0xBB, 0xBB};
  for (u32 s = 1; s <= 4; ++s) {
    SCOPED_TRACE("socket " + std::to_string(s));
    for (u32 copy = 0; copy < 2; ++copy) {
      const u32 block = map[nandprog::Dut(s)][509 + copy];
      ASSERT_GE(block, 384u);
      const std::vector<u8> got = page(s, block, 0);
      EXPECT_EQ(std::vector<u8>(got.begin() + 2048, got.begin() + 2056), marker);
      EXPECT_EQ(page(s, block, 5), image_page(509 + copy, 5));
      if (s != 1) continue;
      const auto want = ffxcases::MapPage(fx, ffxcases::DeviceHeader(125, 2048 * 8, 3), copy,
                                          {ffxcases::kCopy, ffxcases::kCopy});
      EXPECT_EQ(std::vector<u8>(got.begin(), got.begin() + 2048),
                std::vector<u8>(want.begin(), want.begin() + 2048));
    }
  }
}

}  // namespace
