// Whole jobs through the UBI header-block schemes on four sockets with different bad blocks:
// every device holds what the scheme harness says the scheme writes, and for "HUMAX UBI Style"
// the header pages (CRC, spare BCH) and the blank blocks are checked byte for byte against the
// format, their codes computed independently.
#include <gtest/gtest.h>

#include "bbm/schemes/ubi_cases.h"
#include "e2e/layout_check.h"

namespace {

using ubicases::Part;

// The sample image with the header in block 0 and only `realBlocks` blocks (the host pads the
// rest with 0xFF).
std::vector<u8> UbiImage(const nandprog::Geometry& g, const std::vector<Part>& parts,
                         u32 realBlocks) {
  std::vector<u8> img = nandprog::SampleImage(g, realBlocks, 7);
  ubicases::WriteHeader(img, parts, g.bus_width == 16);
  return img;
}

// Socket `bad`'s good blocks of [from, to) in ascending order.
std::vector<u32> GoodBlocks(const std::set<u32>& bad, u32 from, u32 to) {
  std::vector<u32> v;
  for (u32 b = from; b < to; ++b)
    if (!bad.count(b)) v.push_back(b);
  return v;
}

TEST(UbiJob, HumaxUbiHeaderPagesAndBlankBlocks) {
  const nandprog::Geometry g = e2e::ShrinkDevice(48, 8, 8);
  // Partition 0: UBI, 10 data blocks in physical 0-19; partition 1: plain, 8 blocks in 20-35.
  const std::vector<Part> parts = {{0, 10, 0, 20, 1}, {10, 8, 20, 16, 0}};
  const std::map<u32, std::set<u32>> bad = {
      {1, {}}, {2, {3, 30}}, {3, {12, 18, 19}}, {4, {25, 40}}};
  nandprog::JobConfig cfg = e2e::SchemeJob(250, g, g.blocks, bad);
  cfg.image = UbiImage(g, parts, 19);
  const std::array<u8, 4> seq = {0x78, 0x56, 0x34, 0x12};
  const std::size_t pb = g.page_bytes();
  const std::size_t block_bytes = pb * g.pages_per_block;
  std::copy(seq.begin(), seq.end(), cfg.image.begin() + block_bytes + 24);
  // Image block 5 (partition 0's fifth block): page 0 blank, later pages hold data.
  std::fill_n(cfg.image.begin() + 5 * block_bytes, pb, 0xFF);
  const nandprog::JobResult r = e2e::ExpectJobLayout(cfg);
  for (u32 s = 1; s <= 4; ++s) EXPECT_FALSE(r.sockets[s - 1].failed) << s;

  nandprog::Job job(cfg);
  ASSERT_EQ(job.Run().exit_status(), 0);
  std::vector<u8> header;
  for (u32 s = 1; s <= 4; ++s) {
    SCOPED_TRACE("socket " + std::to_string(s));
    const sim::NandDevice& dev = job.board().dut(nandprog::Dut(s));
    const std::vector<u32> good = GoodBlocks(bad.at(s), 0, 20);
    // Data on the first ten good blocks; block 5's page 0 the header, its later pages erased.
    const std::vector<u8> h = dev.page(good[4], 0);
    if (header.empty()) header = h;
    EXPECT_EQ(h, header);
    for (u32 p = 1; p < g.pages_per_block; ++p)
      EXPECT_EQ(dev.page(good[4], p), std::vector<u8>(pb, 0xFF)) << p;
    // Every further good block of the range: the header page, then erased pages.
    for (std::size_t k = 10; k < good.size(); ++k) {
      EXPECT_EQ(dev.page(good[k], 0), header) << good[k];
      for (u32 p = 1; p < g.pages_per_block; ++p)
        EXPECT_EQ(dev.page(good[k], p), std::vector<u8>(pb, 0xFF)) << good[k] << ":" << p;
    }
    // The plain partition's data in its good blocks from 20 on, unchanged.
    const std::vector<u32> plain = GoodBlocks(bad.at(s), 20, 36);
    for (u32 k = 0; k < 8; ++k) {
      const std::size_t at = (11 + k) * block_bytes;
      EXPECT_EQ(dev.page(plain[k], 1),
                std::vector<u8>(cfg.image.begin() + static_cast<std::ptrdiff_t>(at + pb),
                                cfg.image.begin() + static_cast<std::ptrdiff_t>(at + 2 * pb)))
          << k;
    }
  }
  ubicases::ExpectHumaxHeaderPage(header, seq, g.main_bytes());
}

TEST(UbiJob, UbifsH4xxAndIp8855eOnFourSockets) {
  struct Case {
    const char* what;
    u32 id;
    u32 blocks, pages;
    std::vector<Part> parts;
    u32 real;
    std::map<u32, std::set<u32>> bad;
  };
  const std::vector<Case> cases = {
      // Both UBI and covering the device: the cut blank block on the last block via block 0.
      {"UBIFS",
       282,
       32,
       8,
       {{0, 10, 0, 16, 1}, {10, 5, 16, 16, 1}},
       16,
       {{1, {}}, {2, {3}}, {3, {20, 21}}, {4, {30}}}},
      {"H4XX",
       260,
       40,
       8,
       {{0, 6, 0, 12, 1}, {6, 6, 12, 10, 0}, {12, 4, 22, 10, 1}},
       17,
       {{1, {}}, {2, {2, 13}}, {3, {24}}, {4, {11, 31}}}},
      {"IP8855E",
       253,
       24,
       64,
       {{0, 2, 0, 6, 0}, {2, 3, 6, 8, 1}, {5, 2, 14, 6, 0}},
       8,
       {{1, {}}, {2, {3, 9}}, {3, {12}}, {4, {7, 20}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const nandprog::Geometry g = e2e::ShrinkDevice(c.blocks, c.pages, 8);
    nandprog::JobConfig cfg = e2e::SchemeJob(c.id, g, g.blocks, c.bad);
    cfg.image = UbiImage(g, c.parts, c.real);
    // A blank page 0 in the first UBI partition's data.
    std::fill_n(cfg.image.begin() + 2 * g.block_bytes() + (c.id == 253 ? 2 : 0) * g.block_bytes(),
                g.page_bytes(), 0xFF);
    const nandprog::JobResult r = e2e::ExpectJobLayout(cfg);
    for (u32 s = 1; s <= 4; ++s) EXPECT_FALSE(r.sockets[s - 1].failed) << s;
  }
}

}  // namespace
