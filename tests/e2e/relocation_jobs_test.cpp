// Whole jobs through the relocation schemes, whose devices keep the image at its own block
// numbers and move only bad blocks into a reserve.
//
// "Monahans with AtmelECC" with "Spare area" set: four sockets with different bad blocks; each
// socket's relocation table page (block 0, last page) holds its own bad blocks and replacements
// with the Atmel-style codes of every 512 bytes, and each replaced block holds its image block.
//
// "Datalight FlashFX Pro 3.3": each socket's block-map header lands in its second-highest good
// block with its replacements and CRC, and each replaced block holds its image block.
#include <gtest/gtest.h>

#include <string>

#include "bbm/ecc/atmel_reference.h"
#include "bbm/schemes/datalight33_cases.h"
#include "bbm/schemes/relocation_cases.h"
#include "e2e/layout_check.h"

namespace {

// The shipped large-page device cut to `blocks` blocks of 4 pages.
nandprog::Geometry Device(u32 blocks) {
  nandprog::Geometry g =
      nandprog::ReadDeviceFile(std::filesystem::path(nandprog::DefaultParamsFile()).parent_path() /
                               "devices" / "lp2048x8.device");
  g.blocks = g.image_blocks = blocks;
  g.pages_per_block = 4;
  return g;
}

bbmtest::Geometry HarnessGeometry(const nandprog::Geometry& g) {
  return {.dev_blocks = g.blocks,
          .img_blocks = g.image_blocks,
          .pages_per_block = g.pages_per_block,
          .main_words = g.main_words,
          .spare_words = g.spare_words};
}

// Page `page` of image block `blk` of the job's image.
std::vector<u8> ImagePage(const nandprog::JobConfig& cfg, const nandprog::Geometry& g, u32 blk,
                          u32 page) {
  const u64 at = (u64{blk} * g.pages_per_block + page) * g.page_bytes();
  return std::vector<u8>(cfg.image.begin() + at, cfg.image.begin() + at + g.page_bytes());
}

TEST(MonahansAtmelJob, EachSocketHoldsItsRelocationTableAndCodes) {
  const nandprog::Geometry g = Device(512);
  const std::map<u32, std::set<u32>> bad = {{1, {}}, {2, {3, 511}}, {3, {5, 7, 500}}, {4, {2}}};
  const nandprog::JobConfig cfg = e2e::SchemeJob(
      201, g, 12, bad, {{"MON: Number of Reserved blocks", 16, ""}, {"Spare area", 1, ""}});
  nandprog::Job job(cfg);
  const nandprog::JobResult r = job.Run();
  ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;

  const bbmtest::Geometry hg = HarnessGeometry(g);
  const std::map<u32, relocation::Entries> tables = {{1, {}},
                                                     {2, {{3, 510}, {511, 0xFFFF}}},
                                                     {3, {{5, 511}, {7, 510}, {500, 0xFFFF}}},
                                                     {4, {{2, 511}}}};
  for (const auto& [s, entries] : tables) {
    SCOPED_TRACE("socket " + std::to_string(s));
    const sim::NandDevice& dev = job.board().dut(nandprog::Dut(s));
    std::vector<u8> want = relocation::TablePage(hg, ImagePage(cfg, g, 0, 3), 16, entries);
    for (u32 k = 0; k < 4; ++k) {
      const std::vector<u8> code = atmel_ref::Pair(&want[512 * k]);
      std::copy(code.begin(), code.end(), want.begin() + 2048 + 40 + 6 * k);
    }
    EXPECT_EQ(dev.page(0, 3), want);
    for (const auto& [b, repl] : entries) {
      if (b < 12) {
        EXPECT_EQ(dev.page(repl, 1), ImagePage(cfg, g, b, 1)) << b;
      }
    }
  }
  e2e::ExpectJobLayout(cfg);
}

TEST(Datalight33Job, EachSocketHoldsItsHeaderAndReplacements) {
  // 512 blocks: 12 reserved (500 to 511), 14 map entries. The image area is the whole device:
  // image block 510, past the 12 blocks of data, is the header image block.
  const nandprog::Geometry g = Device(512);
  const std::map<u32, std::set<u32>> bad = {{1, {}}, {2, {1, 2}}, {3, {510, 511}}, {4, {4, 505}}};
  const nandprog::JobConfig cfg = e2e::SchemeJob(206, g, 12, bad);
  nandprog::Job job(cfg);
  const nandprog::JobResult r = job.Run();
  ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;

  const bbmtest::Geometry hg = HarnessGeometry(g);
  const std::map<u32, dl33::Header> headers = {
      {1, {.reserved = 14, .next = 511, .header = 510, .moved = {}}},
      {2, {.reserved = 14, .next = 511, .header = 510, .moved = {{1, 509}, {2, 508}}}},
      {3, {.reserved = 14, .next = 509, .header = 508, .moved = {{510, 510}, {511, 511}}}},
      {4, {.reserved = 14, .next = 511, .header = 510, .moved = {{4, 509}, {505, 505}}}}};
  for (const auto& [s, h] : headers) {
    SCOPED_TRACE("socket " + std::to_string(s));
    const sim::NandDevice& dev = job.board().dut(nandprog::Dut(s));
    const std::vector<u8> erased(g.page_bytes(), 0xFF);
    EXPECT_EQ(dev.page(h.header, 0), dl33::HeaderPage(hg, h, erased, 0));
    EXPECT_TRUE(dev.page_is_erased(h.header, 1));
    EXPECT_TRUE(dev.page_is_erased(h.next, 0));
    for (const auto& [b, repl] : h.moved) {
      if (b < 12) {
        EXPECT_EQ(dev.page(repl, 2), ImagePage(cfg, g, b, 2)) << b;
      }
    }
  }
  e2e::ExpectJobLayout(cfg);
}

}  // namespace
