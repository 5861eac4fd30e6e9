// Whole jobs on four sockets with different factory bad blocks through the mark-check, table,
// SN-area, relocation and boot-pointer schemes; every device is checked against what the
// scheme harness says the scheme writes, and the tables and headers byte for byte against the
// formats (codes by long division in the test's references).
//
// "MP BBT with 12BitECC" on 2048 + 128-byte pages: bad blocks in the boot pairs and in the
// managed partition; each socket's table page in page 0 of blocks 1 and 2.
// "Skip BBT With 7ByteECC": boot pages and table copies per socket, then a second power-up of
// the same devices, their factory marks gone, that reads the tables back and verifies.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "bbm/ecc/ecc_reference.h"
#include "bbm/schemes/bbt7_cases.h"
#include "bbm/schemes/mp_bbt_cases.h"
#include "bbm/schemes/relocation_cases.h"
#include "e2e/layout_check.h"
#include "tools/nandprog/dump.h"

namespace {

using Bytes = std::vector<u8>;
using nandprog::Op;

Bytes ImagePage(const nandprog::JobConfig& cfg, const nandprog::Geometry& g, u32 blk, u32 page) {
  const u64 at = (u64{blk} * g.pages_per_block + page) * g.page_bytes();
  return Bytes(cfg.image.begin() + at, cfg.image.begin() + at + g.page_bytes());
}

// Physical block of logical block n under the skip rule from block 0.
u32 SkipBlock(const std::set<u32>& bad, u32 n) {
  u32 b = 0;
  for (u32 i = 0;; ++b)
    if (!bad.count(b) && i++ == n) return b;
}

TEST(MpBbt12Job, TablePagesOnFourSocketsWithBadBootPairsAndManagedBlocks) {
  nandprog::Geometry g = e2e::ShrinkDevice(96, 4, 16);
  g.spare_words = 128;
  // Boot partition 0 .. 20 (16 used), managed 20 .. 80 (56 used); R = 4.
  std::vector<nandprog::Param> params = {{"MP BBT Totoal Partition:", 5, ""}};
  const u32 parts[3][3] = {{0xFFFFFFFFu, 0, 0}, {0, 20, 16}, {20, 80, 56}};
  for (u32 i = 0; i < 3; ++i) {
    const std::string n = "MP BBT Partition " + std::to_string(i + 2) + " ";
    params.push_back({n + "Attribute", 0, ""});
    params.push_back({n + "Start", parts[i][0], ""});
    params.push_back({n + "End", parts[i][1], ""});
    params.push_back({n + "Length", parts[i][2], ""});
  }
  const std::map<u32, std::set<u32>> bad = {
      {1, {}}, {2, {8}}, {3, {5, 12, 30}}, {4, {14, 41, 60, 95}}};
  const nandprog::JobConfig cfg = e2e::SchemeJob(302, g, 80, bad, params);
  nandprog::Job job(cfg);
  const nandprog::JobResult r = job.Run();
  ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;
  for (const auto& [s, blocks] : bad) {
    SCOPED_TRACE("socket " + std::to_string(s));
    EXPECT_FALSE(r.sockets[s - 1].failed);
    const sim::NandDevice& dev = job.board().dut(nandprog::Dut(s));
    const Bytes want = mpbbt::TablePage(std::vector<u32>(blocks.begin(), blocks.end()), 96, 20, 80);
    EXPECT_EQ(dev.page(1, 0), want);
    EXPECT_EQ(dev.page(2, 0), want);
    EXPECT_EQ(dev.page(1, 1), Bytes(g.page_bytes(), 0xFF));
  }
  // Host socket 2: 8 is bad, so the pair 7-8 lies on 9-10.
  EXPECT_EQ(job.board().dut(nandprog::Dut(2)).page(9, 3), ImagePage(cfg, g, 7, 3));
  EXPECT_EQ(job.board().dut(nandprog::Dut(2)).page(10, 0), ImagePage(cfg, g, 8, 0));
  // Host socket 4: managed block 41 on the reserve's first block (94; 95 is bad).
  EXPECT_EQ(job.board().dut(nandprog::Dut(4)).page(94, 2), ImagePage(cfg, g, 41, 2));
  e2e::ExpectJobLayout(cfg);
}

TEST(SkipBbt7ByteEccJob, BootAndTablePagesThenTheTablesReadBack) {
  const nandprog::Geometry g = e2e::ShrinkDevice(48, 64, 16);
  const std::map<u32, std::set<u32>> bad = {{1, {}}, {2, {1}}, {3, {3, 40}}, {4, {2, 5, 47}}};
  const std::vector<nandprog::Param> params = {{"bad block detection", 2, ""}};
  nandprog::JobConfig cfg = e2e::SchemeJob(305, g, 12, bad, params);
  // The product's markers in the image: 0xC9 on every boot page, BB FF on the table pages.
  const u32 pb = g.page_bytes();
  for (u32 p = 0; p < 128; ++p) cfg.image[p * pb + 512] = 0xC9;
  for (u32 b = 2; b < 4; ++b)
    cfg.image[b * 64 * pb + 512] = 0xBB, cfg.image[b * 64 * pb + 513] = 0xFF;

  e2e::TempDir dir("nandprog_bbt7");
  {
    nandprog::Job job(cfg);
    const nandprog::JobResult r = job.Run();
    ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;
    for (const auto& [s, blocks] : bad) {
      SCOPED_TRACE("socket " + std::to_string(s));
      EXPECT_FALSE(r.sockets[s - 1].failed);
      const sim::NandDevice& dev = job.board().dut(nandprog::Dut(s));
      u32 p[4];
      for (u32 l = 0; l < 4; ++l) p[l] = SkipBlock(blocks, l);
      for (u32 l = 0; l < 2; ++l)
        for (u32 page : {0u, 7u, 8u, 63u})
          EXPECT_EQ(dev.page(p[l], page),
                    bbt7::BootPage(ImagePage(cfg, g, l, page), page, p[1], p[2], p[3]))
              << l << "/" << page;
      const std::vector<u32> listed(blocks.begin(), blocks.end());
      EXPECT_EQ(dev.page(p[2], 0), bbt7::TablePage(ImagePage(cfg, g, 2, 0), p[3], listed));
      EXPECT_EQ(dev.page(p[3], 0), bbt7::TablePage(ImagePage(cfg, g, 3, 0), p[2], listed));
    }
    ASSERT_EQ(nandprog::WriteDumps(job, dir.path), "");
  }
  e2e::ExpectJobLayout(cfg);

  e2e::ClearFactoryMarks(dir.path, g, bad);
  nandprog::JobConfig again = e2e::SchemeJob(305, g, 12, {}, params);
  again.image = cfg.image;
  again.load_dir = dir.path;
  again.ops = {Op::Verify};
  e2e::ExpectVerifyFromTables(again, bad);
}

TEST(ReserveBbtJob, RelocationTablesWithTheirCodes) {
  const nandprog::Geometry g = e2e::ShrinkDevice(96, 8, 16);
  const std::map<u32, std::set<u32>> bad = {{1, {}}, {2, {3, 95}}, {3, {5, 7, 30}}, {4, {2}}};
  const nandprog::JobConfig cfg = e2e::SchemeJob(
      286, g, 40, bad, {{"MON: Number of Reserved blocks", 16, ""}, {"Spare area", 1, ""}});
  const std::map<u32, relocation::Entries> tables = {
      {1, {}}, {2, {{3, 94}, {95, 0xFFFF}}}, {3, {{5, 95}, {7, 94}, {30, 93}}}, {4, {{2, 95}}}};
  const bbmtest::Geometry hg = e2e::HarnessGeometry(g, 16);
  nandprog::Job job(cfg);
  ASSERT_EQ(job.Run().exit_status(), 0);
  for (const auto& [s, entries] : tables) {
    SCOPED_TRACE("socket " + std::to_string(s));
    const sim::NandDevice& dev = job.board().dut(nandprog::Dut(s));
    EXPECT_EQ(dev.page(0, 7),
              relocation::WithMonahansEcc(
                  hg, relocation::TablePage(hg, ImagePage(cfg, g, 0, 7), 16, entries)));
    for (const auto& [b, repl] : entries) {
      if (repl != 0xFFFF) {
        EXPECT_EQ(dev.page(repl, 4), ImagePage(cfg, g, b, 4)) << b;
      }
    }
  }
  e2e::ExpectJobLayout(cfg);
}

TEST(SkipSnsJob, AnSnAreaWithFreshSpareCodes) {
  const nandprog::Geometry g = e2e::ShrinkDevice(96, 8, 16);
  std::vector<nandprog::Param> params;
  for (u32 i = 1; i <= 8; ++i) {
    const std::string n = "SNS Partition " + std::to_string(i);
    // Area 1: 100 words into page 2 of image block 3, one page long (pages 2 and 3).
    params.push_back({n + " Start", i == 1 ? (3 * 8 + 2) * 2048 + 100 : 0xFFFFFFFFu, ""});
    params.push_back({n + " Size", i == 1 ? 2048u : 0u, ""});
  }
  const std::map<u32, std::set<u32>> bad = {{1, {}}, {2, {3}}, {3, {1, 2}}, {4, {10, 11}}};
  const nandprog::JobConfig cfg = e2e::SchemeJob(269, g, 30, bad, params);
  nandprog::Job job(cfg);
  ASSERT_EQ(job.Run().exit_status(), 0);
  const ecc_ref::Field f{14, 0x4443};
  for (const auto& [s, blocks] : bad) {
    SCOPED_TRACE("socket " + std::to_string(s));
    const sim::NandDevice& dev = job.board().dut(nandprog::Dut(s));
    for (u32 page = 1; page < 5; ++page) {
      const Bytes got = dev.page(SkipBlock(blocks, 3), page);
      const Bytes image = ImagePage(cfg, g, 3, page);
      if (page == 1 || page == 4) {
        EXPECT_EQ(got, image) << page;
        continue;
      }
      // Each chunk: the data as the image has it, nine 0xFF, parity, two 0xFF; data, the nine
      // bytes and the parity form a codeword of the t = 12 code.
      for (u32 c = 0; c < 2; ++c) {
        const u8* chunk = &got[1056 * c];
        EXPECT_TRUE(std::equal(chunk, chunk + 1024, image.begin() + 1056 * c));
        EXPECT_EQ(Bytes(chunk + 1024, chunk + 1033), Bytes(9, 0xFF));
        EXPECT_EQ(Bytes(chunk + 1054, chunk + 1056), Bytes(2, 0xFF));
        ecc_ref::Bits word;
        ecc_ref::append_lsb_first(word, chunk, 1033 + 21);
        word.resize(8 * 1033 + 168);
        EXPECT_TRUE(ecc_ref::syndromes_zero(f, word, 12)) << page << "/" << c;
      }
    }
  }
  e2e::ExpectJobLayout(cfg);
}

TEST(SkipMtk8636Job, SkipLayoutOnFourSockets) {
  const nandprog::Geometry g = e2e::ShrinkDevice(96, 8, 16);
  const std::map<u32, std::set<u32>> bad = {{1, {}}, {2, {3, 4}}, {3, {9, 80}}, {4, {1}}};
  e2e::ExpectJobLayout(e2e::SchemeJob(290, g, 40, bad));
}

}  // namespace
