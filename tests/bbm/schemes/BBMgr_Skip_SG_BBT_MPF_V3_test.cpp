// "Generic MPF256 BCH18 BBT": the 256 partitions, pages 0 and 63 of the two table blocks from
// the scheme (a header the image carries kept), both byte for byte with an independent BCH-18
// parity, the pre-programmed primary block, the read-back of the primary table only, and the
// geometry, fail code and work-space checks.
#include "bbm/schemes/BBMgr_Skip_SG_BBT_MPF_V3.h"

#include <gtest/gtest.h>

#include "bbt_two_block_cases.h"
#include "fresh_device_cases.h"

namespace {

using bbmtest::SchemeHarness;
using bbmtest::SocketLists;
using bbtcases::Bytes;
using bbtcases::Part;

constexpr u32 kId = 0x14f;
constexpr u32 kD = 32;
constexpr u32 kPpb = 64;
const bbmtest::Geometry kGeo{.dev_blocks = kD,
                             .img_blocks = kD,
                             .pages_per_block = kPpb,
                             .max_bad = 4,
                             .main_words = 2048,
                             .spare_words = 64};
const std::vector<Part> kParts = {{0, 15, 10}, {16, 31, 10}};
constexpr const char* kTool = "STM NAND Tools (0.6.2)";

BBMgr_Skip_SG_BBT_MPF_V3& Create(SchemeHarness& h, const std::vector<Part>& parts = kParts) {
  bbtcases::SetParts(h, parts, 256);
  h.Create(kId);
  return h.as<BBMgr_Skip_SG_BBT_MPF_V3>();
}

TEST(SgBbtMpfV3, GeometryBannerAndOneSelectionCommit) {
  {
    SchemeHarness h({.main_words = 1024, .spare_words = 32, .bus_width = 16});
    h.ExpectError([&] { h.Construct(kId); }, 553, "Not supported NAND GEOMETRY ");
  }
  SchemeHarness h(kGeo);
  auto& x = Create(h);
  EXPECT_EQ(x.GetBadBlockMarkOffset(), 48u);
  const auto& log = h.host().log();
  ASSERT_FALSE(log.empty());
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) {
    return l.rfind("Generic MPF256 BCH18 BBT was built on ", 0) == 0 && l.ends_with("    dbg:1");
  }));
  const auto& sel = h.BlockSelectLog();
  EXPECT_EQ(std::count(sel.begin(), sel.end(), "done"), 1);
  ASSERT_GE(sel.size(), 3u);
  EXPECT_EQ(sel[sel.size() - 3], "1:31:1");
  EXPECT_EQ(sel[sel.size() - 2], "1:30:1");
}

TEST(SgBbtMpfV3, TablePagesAndTheImagesOwnHeader) {
  SchemeHarness h(kGeo);
  // The image's page 63 of block D - 1 already holds a header; that of D - 2 is erased.
  const u32 pb = kGeo.page_bytes();
  Bytes& img = h.image();
  const std::size_t at = (std::size_t{kD - 1} * kPpb + 63) * pb;
  std::memcpy(img.data() + at, "Bbt0", 4);
  std::fill_n(img.begin() + (std::size_t{kD - 2} * kPpb + 63) * pb, pb, u8{0xFF});
  Create(h);
  // Socket 3: the four top blocks bad, no socket is refused for it.
  const SocketLists bad = {{{}, {5, 31}, {30}, {28, 29, 30, 31}}};
  ASSERT_FALSE(h.Scan(bad));
  EXPECT_TRUE(h.host().socket_fails().empty());
  const auto dev = h.Program();
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    Bytes bitmap(pb, 0xFF);
    const Bytes m = bbtcases::Bitmap(kD / 4, bad[s]);
    std::copy(m.begin(), m.end(), bitmap.begin());
    const u32 primary = bbtcases::TopGood(bad[s], kD - 1, 0);
    const u32 mirror = bbtcases::TopGood(bad[s], kD - 1, 1);
    EXPECT_TRUE(dev[s].at({primary, 0}) == bbtcases::TwoSector(bitmap));
    EXPECT_TRUE(dev[s].at({mirror, 0}) == bbtcases::TwoSector(bitmap));
    EXPECT_TRUE(dev[s].at({primary, 63}) == h.ImagePage(kD - 1, 63)) << "the image's header";
    EXPECT_TRUE(dev[s].at({mirror, 63}) ==
                bbtcases::TwoSector(bbtcases::StmHeader("1tbB", kTool, pb)));
    EXPECT_TRUE(dev[s].at({primary, 5}) == h.ImagePage(kD - 1, 5));
    EXPECT_TRUE(dev[s].at({mirror, 62}) == h.ImagePage(kD - 2, 62));
  }
  // A second notification for the same devices leaves the pages as they were (not coded twice).
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::common;
  u8* data[4] = {};
  ImagePageInfo w = h.Window();
  h.scheme().PageDataGet(kD - 2, 0, mode, data, w);
  const Bytes once(data[1], data[1] + pb);
  ASSERT_FALSE(h.scheme().BadBlocksReadNotify());
  h.scheme().PageDataGet(kD - 2, 0, mode, data, w);
  EXPECT_TRUE(Bytes(data[1], data[1] + pb) == once);
  EXPECT_EQ(h.PreProgrammed().size(), 1u);
  EXPECT_EQ(h.PreProgrammed()[0].block, kD - 1);
  const auto& log = h.host().log();
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) {
    return l.rfind("PageDataGet->Pre-exiting 1-Signature table ", 0) == 0;
  }));
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) {
    return l.rfind("PageDataGet->Adding 2-Signature table ", 0) == 0;
  }));
}

TEST(SgBbtMpfV3, ErasedImageHeaderIsTheSchemesAndTheTableReadsBack) {
  SchemeHarness h(kGeo);
  h.host().set_param("bad block detection", 2);  // a table, else the marks
  const u32 pb = kGeo.page_bytes();
  std::fill_n(h.image().begin() + (std::size_t{kD - 1} * kPpb + 63) * pb, pb, u8{0xFF});
  auto& x = Create(h);
  const SocketLists bad = {{{}, {5, 17}, {29}, {2}}};
  ASSERT_FALSE(h.Scan(bad));
  const auto first = h.Translation();
  bbmtest::Devices dev = h.Program();
  for (u32 s = 0; s < 4; ++s)
    EXPECT_TRUE(dev[s].at({bbtcases::TopGood(bad[s], kD - 1, 0), 63}) ==
                bbtcases::TwoSector(bbtcases::StmHeader("Bbt0", kTool, pb)));
  ASSERT_FALSE(h.PowerUp(dev));
  EXPECT_EQ(h.Translation(), first);
  EXPECT_EQ(bbtcases::Rescan(h, dev),
            (std::vector<bbmtest::TableRead>{{0, kD - 1, 63}, {1, kD - 1, 0}}));
  EXPECT_EQ(h.BadBlockInfo(), bad);
  EXPECT_EQ(x.m_bbt_found_blk[2], kD - 1);
  // Only block D - 1 is looked at: a socket whose primary is gone is fresh, its mirror (in block
  // D - 2) never taken.
  for (u32 p = 0; p < kPpb; ++p) dev[0].erase({kD - 1, p});
  h.host().clear_socket_fails();
  bbtcases::Rescan(h, dev);
  EXPECT_TRUE(h.BadBlockInfo().has_value());
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 1, 0x4242, 1}}));
}

TEST(SgBbtMpfV3, TwoHundredPartitionsAndTheShortageCode) {
  bbmtest::Geometry g = kGeo;
  g.dev_blocks = g.img_blocks = 512;
  SchemeHarness h(g);
  std::vector<Part> parts;
  for (u32 i = 0; i < 200; ++i) parts.push_back({2 * i, 2 * i + 1, 1});
  parts.push_back({400, 511, 100});
  auto& x = Create(h, parts);
  EXPECT_EQ(x.m_parts[199].start, 398u);
  EXPECT_EQ(x.m_parts[200].end, 511u);
  // Partition 200 (index 199) with one bad block moves on; partition 50 (index 49, blocks 98
  // and 99) with both bad fails its socket with the family's code.
  ASSERT_FALSE(h.Scan({{{398}, {98, 99}, {}, {}}}));
  EXPECT_EQ(h.Translation()[0][398], 399u);
  EXPECT_TRUE(bbtcases::Logged(h.host().log(), "Not enough blocks in partition 49 on DUT3 \n"));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 2, 0x55AA, 1}}));
}

TEST(SgBbtMpfV3, WorkSpaceForSixteenPages) {
  for (const u32 size : {33792u, 33791u}) {
    SchemeHarness h(kGeo);
    h.host().set_work_space_size(size);
    bbtcases::SetParts(h, kParts, 256);
    if (size == 33792) {
      h.Create(kId);
      continue;
    }
    h.ExpectError([&] { h.Create(kId); }, 545, "Work Space not large enough, check Database !!!");
  }
}

}  // namespace

namespace {

// With fewer than 64 pages a block has no page 63: the search names only the bitmap page.
TEST(SgBbtMpfV3, NoHeaderPageOnShortBlocks) {
  bbmtest::Geometry g = kGeo;
  g.pages_per_block = 16;
  SchemeHarness h(g);
  Create(h);
  int block = 0, page = 0;
  EXPECT_EQ(h.scheme().BB_TableQueryPage(0, block, page), 0);
  EXPECT_EQ(h.scheme().BB_TableQueryPage(1, block, page), 1);
  EXPECT_EQ(block, static_cast<int>(kD - 1));
  EXPECT_EQ(page, 0);
}

TEST(SgBbtMpfV3, StopAnswerToAFreshDeviceFailsThePowerUp) {
  SchemeHarness h(kGeo);
  h.host().set_param("bad block detection", 2);
  Create(h);
  freshcases::ExpectStopAnswerFailsPowerUp(h, {{{}, {5, 17}, {29}, {2}}}, 2);
}

}  // namespace
