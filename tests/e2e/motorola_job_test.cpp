// A whole job through "Motorola NAND": four sockets with bad blocks in the user area, the
// reserve area and among the top blocks. Every device holds the harness's layout, and the five
// table blocks of every socket carry their markers, the BBT bits of the socket's bad blocks and
// the BBM entries of its replacements.
#include <gtest/gtest.h>

#include "e2e/layout_check.h"

namespace {

using Bytes = std::vector<u8>;
constexpr u32 kMotorola = 174;

TEST(MotorolaJobTest, FiveTableBlocksInEverySocket) {
  // 96 blocks of 8 pages of 2048 + 64 bytes, 16 reserved: reserve area from 75, table image
  // blocks 75..79.
  const nandprog::Geometry g = e2e::ShrinkDevice();
  const u32 d = g.blocks;
  const u32 reserve = d - g.max_bad - 5;
  const std::map<u32, std::set<u32>> bad = {
      {1, {}}, {2, {4, 30}}, {3, {12, reserve, 90}}, {4, {7, 95, 94}}};
  const nandprog::JobConfig cfg = e2e::SchemeJob(kMotorola, g, 40, bad);
  nandprog::Job job(cfg);
  const nandprog::JobResult r = job.Run();
  ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;
  std::array<std::set<u32>, 4> factory;
  for (u32 s = 1; s <= 4; ++s) factory[s - 1] = job.factory_bad(s);
  const auto h = e2e::HarnessFor(cfg, factory);
  const bbmtest::Devices written = h->Program();

  const char* markers[5] = {"fN0i", "bB0t", "t1Bb", "bB0m", "m1Bb"};
  for (const auto& [s, blocks] : bad) {
    SCOPED_TRACE("socket " + std::to_string(s));
    const sim::NandDevice& dev = job.board().dut(nandprog::Dut(s));
    EXPECT_EQ(e2e::DeviceMismatch(g, blocks, {}, written[nandprog::Dut(s)], e2e::DevicePages(dev)),
              "");
    EXPECT_FALSE(r.sockets[s - 1].failed);
    // The table blocks: the five highest good blocks, NFI first.
    std::vector<u32> tables;
    for (u32 b = d; tables.size() < 5;)
      if (!blocks.count(--b)) tables.push_back(b);
    // The replacements: the reserve's good blocks in list order.
    std::map<u32, u32> repl;
    u32 next = reserve;
    for (u32 b : blocks) {
      if (b + 5 > reserve + 4) continue;  // above the user area: table entry only
      while (blocks.count(next)) ++next;
      repl[b] = next++;
    }
    for (u32 k = 0; k < 5; ++k) {
      const Bytes page0 = dev.page(tables[k], 0);
      EXPECT_EQ(Bytes(page0.end() - 4, page0.end()), Bytes(markers[k], markers[k] + 4)) << k;
      EXPECT_EQ(page0[g.main_bytes() + 1], 0x00);
      for (u32 b = 0; b < d; ++b) {
        if (k < 3) {
          const u32 bits = (page0[b / 4] >> (2 * (b % 4))) & 3;
          EXPECT_EQ(bits, blocks.count(b) ? 0u : 3u) << "BBT of block " << b;
        } else {
          const u32 v = page0[2 * b] | page0[2 * b + 1] << 8;
          EXPECT_EQ(v, repl.count(b) ? repl[b] - reserve : 0xFFFFu) << "BBM of block " << b;
        }
      }
      // The user area's bad blocks' data lies in their replacements.
      for (auto [b, to] : repl) EXPECT_EQ(dev.page(to, 3), written[nandprog::Dut(s)].at({to, 3}));
    }
  }
}

}  // namespace
