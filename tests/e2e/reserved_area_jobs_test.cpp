// Whole jobs through the schemes that replace bad blocks from a reserved area and keep tables
// in it, four sockets with different factory bad blocks each; every device byte for byte as the
// scheme harness says, and the table pages against the formats themselves.
//
// "WSP NAND Training": pages 0, 3 and 4 of both table blocks of every socket, with the parity
// of their first 2048 data bytes.
// "MTK_MTD_MP" (ID 214): both BBM map sectors of every socket, with their sums.
#include <gtest/gtest.h>

#include <map>

#include "bbm/ecc/ecc_reference.h"
#include "e2e/layout_check.h"

namespace {

using nandprog::Op;

std::vector<u8> ImagePage(const nandprog::JobConfig& cfg, u32 block, u32 page) {
  const nandprog::Geometry& g = cfg.geometry;
  std::vector<u8> p(g.page_bytes(), 0xFF);
  const std::size_t at =
      static_cast<std::size_t>((u64{block} * g.pages_per_block + page) * g.page_bytes());
  if (at < cfg.image.size())
    std::copy_n(cfg.image.begin() + at, std::min<std::size_t>(p.size(), cfg.image.size() - at),
                p.begin());
  return p;
}

// ---- WSP -------------------------------------------------------------------------------------

struct WspSocket {
  u32 table0, table1;         // the two highest good blocks
  u32 next;                   // the next free replacement
  std::vector<u32> user_bad;  // bad blocks of the user area
};

// Table page `page` from the format: the image page with the next replacement (page 0), the
// bit mask of 12 bytes (page 3) or the 16-byte list (page 4) laid over it, then the parity of
// each 256-byte chunk of the first 2048 bytes, by its definition, at spare 8, 12, 24, ... 60.
std::vector<u8> WspTablePage(std::vector<u8> p, u32 page, const WspSocket& w) {
  if (page == 0) {
    p[12] = static_cast<u8>(w.next);
    p[13] = static_cast<u8>(w.next >> 8);
  } else if (page == 3) {
    std::fill_n(p.begin(), 12, 0xFF);
    for (u32 b : w.user_bad) p[b / 8] = static_cast<u8>(p[b / 8] & ~(1u << (b % 8)));
  } else {
    std::fill_n(p.begin(), 16, 0xFF);
    for (std::size_t i = 0; i < w.user_bad.size(); ++i)
      store_le16(&p[2 * i], static_cast<u16>(w.user_bad[i]));
  }
  const u32 at[8] = {8, 12, 24, 28, 40, 44, 56, 60};
  for (u32 j = 0; j < 8; ++j) {
    const std::vector<u8> code = ecc_ref::wsp_parity(p.data() + 256 * j);
    std::copy(code.begin(), code.end(), p.begin() + 2048 + at[j]);
  }
  return p;
}

TEST(WspJob, TablePagesOfEverySocket) {
  // 96 blocks: a table of 16 bytes makes the reserved area blocks 78 to 95.
  const nandprog::Geometry g = e2e::ShrinkDevice(96, 8, 16);
  const std::map<u32, std::set<u32>> bad = {
      {1, {}}, {2, {5}}, {3, {10, 78, 95}}, {4, {3, 40, 79, 94, 95}}};
  nandprog::JobConfig cfg = e2e::SchemeJob(
      148, g, 96, bad, {{"Bad Block Table Size", 16, ""}, {"Bit Mask Table Size", 12, ""}});
  cfg.ops = {Op::Id, Op::Erase, Op::Blank, Op::Program, Op::Verify};
  const nandprog::JobResult r = e2e::ExpectJobLayout(cfg);
  ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;

  nandprog::Job job(cfg);
  ASSERT_EQ(job.Run().exit_status(), 0);
  const std::map<u32, WspSocket> want = {{1, {95, 94, 78, {}}},
                                         {2, {95, 94, 79, {5}}},
                                         {3, {94, 93, 80, {10}}},
                                         {4, {93, 92, 81, {3, 40}}}};
  for (const auto& [s, w] : want) {
    SCOPED_TRACE("socket " + std::to_string(s));
    const sim::NandDevice& dev = job.board().dut(nandprog::Dut(s));
    for (const auto& [image, phys] : {std::pair{95u, w.table0}, std::pair{94u, w.table1}})
      for (u32 page : {0u, 3u, 4u})
        EXPECT_TRUE(dev.page(phys, page) == WspTablePage(ImagePage(cfg, image, page), page, w))
            << image << " " << page;
    // The first replaced user block holds its image block.
    const std::map<u32, u32> first = {{2, 78}, {3, 79}, {4, 78}};
    if (first.count(s)) {
      EXPECT_TRUE(dev.page(first.at(s), 1) == ImagePage(cfg, w.user_bad[0], 1));
    }
  }
}

// ---- BBM map blocks --------------------------------------------------------------------------

// The map sector from the format: tail block k (tail 78 to 95) holds nothing (FF FF FF 00), a
// map block (FC), a bad block (F9) or the replacement of bad block B (B in 3 bytes, then 00);
// k from 18 on FF FF FF FF; the sum of the first 127 words at 508.
std::vector<u8> MapSector(const nandprog::Geometry& g, u8 flag, const std::set<u32>& maps,
                          const std::set<u32>& bad, const std::map<u32, u32>& repl) {
  std::vector<u8> p(g.page_bytes(), 0xFF);
  const u8 sig[] = {0x0E, 0xC7, 0xB3, 0x5D, flag, 0, 0, 0, 0, 0, 0, 0};
  std::copy(std::begin(sig), std::end(sig), p.begin());
  for (u32 k = 0; k < 18; ++k) {
    const u32 b = 78 + k;
    u8* e = &p[12 + 4 * k];
    e[3] = 0;
    if (maps.count(b)) e[0] = 0xFC;
    if (bad.count(b)) e[0] = 0xF9;
    for (const auto& [from, to] : repl)
      if (to == b) {
        e[0] = static_cast<u8>(from);
        e[1] = static_cast<u8>(from >> 8);
        e[2] = static_cast<u8>(from >> 16);
      }
  }
  std::fill(p.begin() + 492, p.begin() + 508, 0);
  u32 sum = 0;
  for (u32 w = 0; w < 127; ++w) sum += load_le32(&p[4 * w]);
  store_le32(&p[508], sum);
  return p;
}

TEST(BbmMapBlocksJob, BothSectorsOfEverySocket) {
  // 96 blocks, 16 bad blocks allowed: the tail is blocks 78 to 95, the map image blocks 78 and
  // 79; the image's 78 blocks of data lie below it.
  const nandprog::Geometry g = e2e::ShrinkDevice(96, 8, 16);
  const std::map<u32, std::set<u32>> bad = {
      {1, {}}, {2, {10, 60}}, {3, {10, 78, 95}}, {4, {3, 79, 80, 94, 95}}};
  nandprog::JobConfig cfg = e2e::SchemeJob(214, g, 78, bad);
  cfg.ops = {Op::Id, Op::Erase, Op::Blank, Op::Program, Op::Verify};
  const nandprog::JobResult r = e2e::ExpectJobLayout(cfg);
  ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;

  nandprog::Job job(cfg);
  ASSERT_EQ(job.Run().exit_status(), 0);
  struct Want {
    u32 map2, map1;  // the first and second good tail blocks
    std::map<u32, u32> repl;
  };
  const std::map<u32, Want> want = {{1, {78, 79, {}}},
                                    {2, {78, 79, {{10, 95}, {60, 94}}}},
                                    {3, {79, 80, {{10, 94}}}},
                                    {4, {78, 81, {{3, 93}}}}};
  for (const auto& [s, w] : want) {
    SCOPED_TRACE("socket " + std::to_string(s));
    const sim::NandDevice& dev = job.board().dut(nandprog::Dut(s));
    std::set<u32> tail_bad;
    for (u32 b : bad.at(s))
      if (b >= 78) tail_bad.insert(b);
    EXPECT_TRUE(dev.page(w.map2, 0) == MapSector(g, 1, {w.map1, w.map2}, tail_bad, w.repl));
    EXPECT_TRUE(dev.page(w.map1, 0) == MapSector(g, 0, {w.map1, w.map2}, tail_bad, w.repl));
    for (const auto& [from, to] : w.repl)
      EXPECT_TRUE(dev.page(to, 2) == ImagePage(cfg, from, 2)) << from;
  }
}

}  // namespace
