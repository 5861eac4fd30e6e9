// Whole jobs on four sockets with different factory bad blocks through "ADI With HiFFS System"
// (boot area, replacements from the top, map copies in the reserved area) and "BBM Mixed
// MM2012" (boot loader copies, the sliding RAW window, RSC and instance areas, descriptor
// pages); each device is checked against what the scheme harness computes, and the map
// sectors and descriptor pages field by field against their formats.
#include <gtest/gtest.h>

#include <string>

#include "bbm/schemes/mm2012_cases.h"
#include "e2e/layout_check.h"

namespace {

using Bytes = std::vector<u8>;

u32 Word(const Bytes& p, u32 at) { return load_le32(&p[at]); }

TEST(HiffsJob, MapCopiesAndReplacementsOnFourSockets) {
  // 96 blocks, 16 allowed bad: K = 2 map copies on 78 and 79 (the RBA is 78 .. 95).
  const nandprog::Geometry g = e2e::ShrinkDevice(96, 8, 16);
  const std::map<u32, std::set<u32>> bad = {{1, {}}, {2, {2, 30}}, {3, {78, 95}}, {4, {5, 50, 94}}};
  const nandprog::JobConfig cfg =
      e2e::SchemeJob(163, g, 80, bad, {{"HiFFS Version", 0, ""}, {"BootCode SizeBlock", 4, ""}});
  nandprog::Job job(cfg);
  const nandprog::JobResult r = job.Run();
  ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;
  // Per host socket: the first map copy's block and the table entries that differ from free.
  struct Want {
    u32 copy;
    std::map<u32, u32> entries;
  };
  const std::map<u32, Want> want = {
      {1, {78, {{0, 0xFFFFFC}, {1, 0xFFFFFC}}}},
      {2, {78, {{0, 0xFFFFFC}, {1, 0xFFFFFC}, {17, 30}}}},
      {3, {79, {{0, 0xFFFFF9}, {1, 0xFFFFFC}, {2, 0xFFFFFC}, {17, 0xFFFFF9}, {16, 78}}}},
      {4, {78, {{0, 0xFFFFFC}, {1, 0xFFFFFC}, {17, 50}}}}};
  for (const auto& [s, w] : want) {
    SCOPED_TRACE("socket " + std::to_string(s));
    EXPECT_FALSE(r.sockets[s - 1].failed);
    const Bytes page = job.board().dut(nandprog::Dut(s)).page(w.copy, 0);
    EXPECT_EQ(Word(page, 0), 0x5DB3C70Eu);
    EXPECT_EQ(Word(page, 4), 0u);
    for (u32 j = 0; j < 120; ++j) {
      const u32 v = j < 18 ? (w.entries.count(j) ? w.entries.at(j) : 0xFFFFFF) : 0xFFFFFFFF;
      EXPECT_EQ(Word(page, 12 + 4 * j), v) << j;
    }
    u32 sum = 0;
    for (u32 k = 0; k < 127; ++k) sum += Word(page, 4 * k);
    EXPECT_EQ(Word(page, 508), sum);
    EXPECT_EQ(page[2048 + 14], 0x00);
  }
  // Host socket 2: data block 30 on 95, boot block 2 skipped (logical 2 on 3).
  const sim::NandDevice& dev2 = job.board().dut(nandprog::Dut(2));
  const u64 pb = g.page_bytes();
  EXPECT_EQ(dev2.page(95, 3),
            Bytes(cfg.image.begin() + (30 * 8 + 3) * pb, cfg.image.begin() + (30 * 8 + 4) * pb));
  EXPECT_EQ(dev2.page(3, 0),
            Bytes(cfg.image.begin() + 2 * 8 * pb, cfg.image.begin() + (2 * 8 + 1) * pb));
  e2e::ExpectJobLayout(cfg);
}

TEST(MixedMm2012Job, BootCopiesWindowsAndDescriptorPagesOnFourSockets) {
  const nandprog::Geometry g = e2e::ShrinkDevice(512, 4, 40);
  std::vector<nandprog::Param> params;
  for (const auto& [name, value] : mm2012::Settings()) params.push_back({name, value, ""});
  const std::map<u32, std::set<u32>> bad = {{1, {}}, {2, {11, 12}}, {3, {2, 101}}, {4, {200, 250}}};
  const nandprog::JobConfig cfg = e2e::SchemeJob(287, g, 300, bad, params);
  nandprog::Job job(cfg);
  const nandprog::JobResult r = job.Run();
  ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;
  // Per host socket: RAW window start, and where the RSC and instance data start.
  const std::map<u32, std::array<u32, 3>> where = {
      {1, {10, 100, 200}}, {2, {13, 100, 200}}, {3, {10, 100, 200}}, {4, {10, 100, 201}}};
  for (const auto& [s, w] : where) {
    SCOPED_TRACE("socket " + std::to_string(s));
    EXPECT_FALSE(r.sockets[s - 1].failed);
    const sim::NandDevice& dev = job.board().dut(nandprog::Dut(s));
    const Bytes desc = dev.page(0, 3);
    EXPECT_EQ(dev.page(w[0], 0), desc);
    const u32 raw[4] = {w[0], w[0] + 2, 280, 511};
    for (u32 k = 0; k < 4; ++k) EXPECT_EQ(Word(desc, 400 + 4 * k), raw[k]);
    EXPECT_EQ(Word(desc, 416), 1u);
    EXPECT_EQ(Word(desc, 420 + 16), w[1]);
    EXPECT_EQ(Word(desc, 0), w[2]);
    EXPECT_EQ(Word(desc, 12), 0xCAFEu);
    EXPECT_EQ(Bytes(desc.begin() + 2044, desc.begin() + 2048), (Bytes{0x34, 0x12, 0x55, 0xAA}));
    // Boot loader 0's header on page 0 of block 1.
    EXPECT_EQ(Word(dev.page(1, 0), 0), 0xA1ACED00u);
    EXPECT_EQ(Word(dev.page(1, 0), 4), 0x80000100u);
  }
  e2e::ExpectJobLayout(cfg);
}

}  // namespace
