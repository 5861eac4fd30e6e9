// The BCH-4 i.MX6 DBBT scheme: its DBBT and list pages byte for byte in the BCH-4 raw layout
// (parity from the textbook code), the partition rule and its shortage reports, the FCB check,
// the checks of the marker position, the geometry, the table and the buffers, the read-back of
// its own tables, and its destructor line.
#include "bbm/schemes/BBMgr_Skip_DBBT_MPF_BCH4_iMX6.h"

#include <gtest/gtest.h>

#include <set>

#include "hostif/format.h"
#include "imx_cases.h"

namespace {

using bbmtest::SchemeHarness;
using bbmtest::SocketLists;
using imxdbbt::kGeo;
using imxdbbt::kGeo16;
using imxdbbt::kKeptInPlace;
using imxdbbt::Part;
using imxpages::Bytes;
using Scheme = BBMgr_Skip_DBBT_MPF_BCH4_iMX6;

constexpr u32 kId = 0x152;
constexpr u32 kMarker = 2018;  // the marker position of a 2048-byte main area
const std::vector<Part> kParts = {{0, 7, 8}, {8, 39, 30}, {40, 63, 20}};

// Image page 0 a valid FCB page whose bytes 156..157 give the marker position.
void PrepareImage(SchemeHarness& h, u32 marker, u32 at = 156) {
  std::vector<u8>& img = h.image();
  Bytes page(img.begin(), img.begin() + h.geometry().page_bytes());
  page[at] = static_cast<u8>(marker);
  page[at + 1] = static_cast<u8>(marker >> 8);
  imxpages::MakeFcb(page);
  std::copy(page.begin(), page.end(), img.begin());
}

BadBlockMgr& Made(SchemeHarness& h, const std::vector<Part>& parts = kParts) {
  imxdbbt::SetParts(h, parts, false);
  PrepareImage(h, kMarker);
  return h.Create(kId);
}

// Blocks 4..7 get each socket's DBBT page at page 0 and its list page at page 4; a bad one gets
// nothing on its socket; partitions 1 and 2 keep their bad blocks in place, partition 3 skips.
TEST(SkipDbbtMpfBch4Imx6, TablePagesAndTheLayoutOfEachSocket) {
  for (const bbmtest::Geometry& g : {kGeo, kGeo16}) {
    SCOPED_TRACE(g.bus_width);
    for (u32 last : {0u, 2u}) {
      SCOPED_TRACE("last partition in the DBBT " + std::to_string(last));
      SchemeHarness h(g);
      h.AllowBadTarget(kKeptInPlace);
      h.host().set_param("iMX DBBT last partition included in DBBT", last);
      BadBlockMgr& x = Made(h);
      EXPECT_EQ(h.as<Scheme>().m_imx.m_bbm_byte_pos, kMarker);
      const SocketLists bad = {{{5, 50}, {}, {20}, {6, 7, 41}}};
      ASSERT_FALSE(h.Scan(bad));
      u32 phys[4];
      x.BlockNumTranslate(50, phys);
      EXPECT_EQ(phys[0], 51u);
      EXPECT_EQ(phys[1], 50u);
      x.BlockNumTranslate(5, phys);
      EXPECT_EQ(phys[0], 5u);
      const bbmtest::Devices dev = h.Program();
      for (u32 s = 0; s < 4; ++s) {
        SCOPED_TRACE("socket " + std::to_string(s));
        std::vector<u32> listed;
        for (u32 b : bad[s])
          if (last == 0 || b <= 39) listed.push_back(b);
        const u32 n = static_cast<u32>(listed.size());
        const Bytes dbbt = imxpages::Bch4Dbbt(n, 2048, 2112, kMarker);
        Bytes list = imxpages::Bch4List(listed, 2048, 2112, kMarker);
        if (g.bus_width == 16 && n) imxpages::Swap16(list);
        for (u32 b = 4; b < 8; ++b) {
          if (std::count(bad[s].begin(), bad[s].end(), b)) {
            EXPECT_EQ(dev[s].count({b, 0}) + dev[s].count({b, 4}), 0u) << "block " << b;
            continue;
          }
          EXPECT_EQ(dev[s].at({b, 0}), dbbt) << "block " << b;
          EXPECT_EQ(dev[s].at({b, 4}), list) << "block " << b;
          EXPECT_EQ(dev[s].at({b, 1}), h.ImagePage(b, 1));
        }
        EXPECT_EQ(dev[s].count({5, 0}), s == 0 ? 0u : 1u);
        // Partition 2's bad block 20 keeps its place and gets nothing on its socket either.
        EXPECT_EQ(dev[s].count({20, 0}), s == 2 ? 0u : 1u);
      }
    }
  }
}

TEST(SkipDbbtMpfBch4Imx6, AShortPartitionFailsItsSocket) {
  SchemeHarness h(kGeo);
  h.AllowBadTarget(kKeptInPlace);
  BadBlockMgr& x = Made(h, {{0, 7, 8}, {8, 9, 2}, {10, 63, 50}});
  std::vector<u32> many = {8, 9};
  ASSERT_FALSE(h.Scan({{{}, many, {}, {11, 12, 13, 14, 15}}}));
  EXPECT_TRUE(h.host().log_contains("Not\tenough good\tblocks in partition\t1 on DUT3\t\n"));
  EXPECT_TRUE(h.host().log_contains("Not\tenough blocks in partition 2 on DUT1 \n"));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x2, 0, 1},
                                                 {AlgorithmTypes::DEV_OP_MISC, 0x8, 0, 1}}));
  // The maps are still filled; the partition never spills past its End.
  u32 phys[4];
  x.BlockNumTranslate(58, phys);
  EXPECT_EQ(phys[3], 63u);
  x.BlockNumTranslate(59, phys);
  EXPECT_EQ(phys[3], 0xFFFFFFFFu);
}

// Block 0 page 0: a page whose checksum does not match passes unreported; one that matches with
// a wrong parity byte stops the run.
TEST(SkipDbbtMpfBch4Imx6, TheImagesFcbPage) {
  SchemeHarness h(kGeo);
  BadBlockMgr& x = Made(h);
  ASSERT_FALSE(h.Scan({}));
  BadBlockMgr::DATA_MODE_E mode;
  u8* data[4];
  ImagePageInfo w = h.Window();
  x.PageDataGet(0, 0, mode, data, w);
  EXPECT_TRUE(
      h.host().log_contains("FCB\tBlk:0 P:0\tS:840 ECC-SED: recalculated & Verified with image."));
  h.image()[524 + 7] ^= 0x01;
  w = h.Window();
  h.ExpectError([&] { x.PageDataGet(0, 0, mode, data, w); }, 552, "FCB ECC error in Image!");
  const u8 want = imxpages::FcbParity(h.image()[12 + 7]);
  EXPECT_EQ(h.host().log().back(),
            hostif::Format("FCB\t Blk:0\tP:0 S:840 ECC: %X <-> %X does not match\timage!", want ^ 1,
                           want));
  h.host().clear_log();
  h.image()[20] ^= 0x01;  // the checksum no longer matches
  w = h.Window();
  x.PageDataGet(0, 0, mode, data, w);
  EXPECT_TRUE(h.host().log().empty());
}

TEST(SkipDbbtMpfBch4Imx6, InitializeErrors) {
  struct Case {
    const char* what;
    bbmtest::Geometry g;
    std::vector<Part> parts;
    u32 marker;
    std::vector<std::pair<std::string, u32>> params;
    std::string text;
  };
  bbmtest::Geometry odd = kGeo;
  odd.main_words = 1536;
  bbmtest::Geometry no_image = kGeo;
  no_image.img_blocks = 0;
  const std::vector<Case> cases = {
      {"marker outside the last chunk",
       kGeo,
       kParts,
       1535,
       {},
       "Image page 0 bytes 156..157 give the bad block marker position 1535, outside the last "
       "chunk (bytes 1536..2046 of the main area)"},
      {"marker at the last byte", kGeo, kParts, 2047, {}, ""},
      {"an odd number of chunks",
       odd,
       kParts,
       kMarker,
       {},
       "A page of 1536 main and 1600 page bytes cannot hold the BCH-4 raw layout (an even number "
       "of 512-byte chunks, 1565 bytes, pages up to 8192 bytes)"},
      {"no image page", no_image, kParts, kMarker, {}, "ImageBufGet failed"},
      {"overlap", kGeo, {{0, 7, 8}, {7, 39, 30}}, kMarker, {}, "Partition\toverlap."},
      {"end beyond the device",
       kGeo,
       {{0, 7, 8}, {8, 65, 30}},
       kMarker,
       {},
       "Partition End Address exceeds device size."},
      {"last DBBT partition beyond the table",
       kGeo,
       kParts,
       kMarker,
       {{"iMX DBBT last partition included in DBBT", 17}},
       "iMX DBBT last partition included in DBBT = 17 lies beyond the 16 partitions"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(c.g);
    imxdbbt::SetParts(h, c.parts, false);
    for (const auto& [name, v] : c.params) h.host().set_param(name, v);
    if (c.g.img_blocks) PrepareImage(h, c.marker);
    std::string text = c.text;
    if (text.empty())
      text = hostif::Format(
          "Image page 0 bytes 156..157 give the bad block "
          "marker position %u, outside the last chunk (bytes "
          "1536..2046 of the main area)",
          c.marker);
    h.ExpectError([&] { h.Create(kId); }, 553, text);
    h.Destroy();
    EXPECT_EQ(h.host().outstanding_allocations(), 0u);
  }
  // Every buffer is checked: whichever allocation the host refuses stops Initialize with 553.
  u32 total = 0;
  {
    SchemeHarness h(kGeo);
    imxdbbt::SetParts(h, kParts, false);
    PrepareImage(h, kMarker);
    const u32 before = h.host().mem_alloc_calls();
    h.Create(kId);
    total = h.host().mem_alloc_calls() - before;
  }
  std::set<std::string> texts;
  for (u32 n = 1; n <= total; ++n) {
    SchemeHarness h(kGeo);
    imxdbbt::SetParts(h, kParts, false);
    PrepareImage(h, kMarker);
    h.host().fail_alloc_after(n);
    const host::HostError e = bbmtest::CatchHostError([&] { h.Create(kId); });
    EXPECT_EQ(e.number, 553u) << n;
    texts.insert(e.text);
  }
  EXPECT_EQ(texts, (std::set<std::string>{"m_page_data Malloc\tis not successful.",
                                          "m_DBBT_ImagePage0 Malloc is not successful .",
                                          "Malloc\tis not successful."}));
}

TEST(SkipDbbtMpfBch4Imx6, ReadsItsOwnTablesBack) {
  SchemeHarness h(kGeo);
  h.AllowBadTarget(kKeptInPlace);
  h.host().set_param("bad block detection", 2);
  BadBlockMgr& x = Made(h);
  const SocketLists bad = {{{5, 50}, {}, {20}, {6, 7, 41}}};
  ASSERT_FALSE(h.Scan(bad));
  bbmtest::Devices dev = h.Program();
  ASSERT_FALSE(h.PowerUp(dev, bad));
  imxdbbt::ExpectLists(x, bad);
  EXPECT_TRUE(h.host().socket_fails().empty());
}

// Tables cut at partition 1 (End 7) list only the bad blocks up to it. The power-down scan of
// the same power cycle reads them back with the bad blocks past it that the power-up found, so
// nothing looks changed; a new power-up takes the blocks past the cut from the factory marks.
TEST(SkipDbbtMpfBch4Imx6, TablesCutAtAPartitionReadBackWithThisCyclesBadBlocks) {
  SchemeHarness h(kGeo);
  h.AllowBadTarget(kKeptInPlace);
  h.host().set_param("bad block detection", 2);
  h.host().set_param("iMX DBBT last partition included in DBBT", 1);
  BadBlockMgr& x = Made(h);
  const SocketLists bad = {{{5, 50}, {}, {}, {41}}};
  ASSERT_FALSE(h.Scan(bad));
  const bbmtest::Devices dev = h.Program();
  EXPECT_EQ(dev[0].at({4, 4}), imxpages::Bch4List({5}, 2048, 2112, kMarker));
  x.BB_InitialHandleBBMark();
  h.TableScan(dev);
  EXPECT_EQ(h.BadBlockInfo(), bad);
  EXPECT_EQ(x.BB_TableReach(), 0xFFFFFFFFu);
  ASSERT_FALSE(h.PowerUp(dev, bad));
  EXPECT_EQ(h.as<BBMgr_Skip_DBBT_MPF_BCH4_iMX6>().m_imx.m_search.count(0), 1u);  // only block 5
  imxdbbt::ExpectLists(x, bad);
}

TEST(SkipDbbtMpfBch4Imx6, ConstantAnswersAndTheDestructorLine) {
  SchemeHarness h(kGeo);
  BadBlockMgr& x = Made(h);
  EXPECT_FALSE(x.HasSpecialBBmark());
  EXPECT_EQ(x.NumBlocksProgGet(), 64u);
  EXPECT_EQ(x.BB_TableGetNumPages(), 25);
  h.Destroy();
  EXPECT_EQ(h.host().log().back(), "IMX6 dtor 0");
  EXPECT_EQ(h.host().outstanding_allocations(), 0u);
}

}  // namespace
