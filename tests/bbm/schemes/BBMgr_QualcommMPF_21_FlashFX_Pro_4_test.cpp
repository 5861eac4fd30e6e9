// Qualcomm V2.1 FlashFXPro 4: the composite of the QMP v2.1 scheme (from block 0) and the
// FlashFX Pro 4.1 scheme (from the last partition's Start S), built through the registry and
// routed by block.
#include "bbm/schemes/BBMgr_QualcommMPF_21_FlashFX_Pro_4.h"

#include <gtest/gtest.h>

#include "partition_cases.h"
#include "region_area_cases.h"

namespace {

using bbmtest::SchemeHarness;
using partcases::Part;

constexpr u32 kId = 279;
// 1024 blocks of 2 pages of 2048 + 64 bytes; S = 768 leaves the FX scheme 256 blocks, of which
// it reserves 6: its user blocks are 0 to 249, its map copies its blocks 250 and 251.
const bbmtest::Geometry kGeo{.dev_blocks = 1024,
                             .img_blocks = 1024,
                             .pages_per_block = 2,
                             .max_bad = 16,
                             .main_words = 2048,
                             .spare_words = 64};
constexpr u32 kBlockWords = 2 * 2112;
constexpr u32 kS = 768;

void SetFx4(SchemeHarness& h, u32 offset_blocks) {
  const u32 o = offset_blocks;
  partcases::SetQmp21(h, {{2, 99, 50}, {100, 399, 100}, {400, 767, 300}, {kS, 1023, 240 - o}}, o,
                      kBlockWords);
}

BadBlockMgr& Composite(SchemeHarness& h) { return h.scheme(); }
BBMgr_QualcommMPF_21_FX4& Fx4(SchemeHarness& h) { return h.as<BBMgr_QualcommMPF_21_FX4>(); }

TEST(QmpFx4Scheme, RegionsAndTheirRouting) {
  for (u32 o : {0u, 2u}) {
    SCOPED_TRACE("offset " + std::to_string(o));
    SchemeHarness h(kGeo);
    SetFx4(h, o);
    h.Create(kId);
    BBMgr_QualcommMPF_21_FX4& x = Fx4(h);
    ASSERT_NE(x.m_pQMPV21, nullptr);
    ASSERT_NE(x.m_pFX41, nullptr);
    EXPECT_EQ(x.m_FXstartBlock, kS);
    EXPECT_EQ(x.m_dwQMPDataOffsetBlks, o);
    EXPECT_EQ(x.m_pFX41->m_dev_blocks, 256u);
    EXPECT_EQ(x.m_pFX41->m_img_blocks, 256u);
    EXPECT_EQ(x.m_pFX41->NumBlocksProgGet(), 252u);
    EXPECT_EQ(Composite(h).NumBlocksProgGet(), kS + 252);
    EXPECT_TRUE(h.host().log_contains("Bad blocking scheme = Qualcomm Multiple Partition v2.1"));
    EXPECT_TRUE(h.host().log_contains("Bad blocking scheme = Datalight FlashFX Pro 4.1"));
    EXPECT_TRUE(h.host().log_contains("m_FXstartBlock= #768 \n"));
    // Selected: the QMP partitions' data behind the header and the two FX table blocks; the FX
    // scheme's own selection of its blocks 250 and 251 does not touch blocks 250 and 251.
    std::vector<u32> sel;
    for (const Part& p :
         std::vector<Part>{{2, 99, 50}, {100, 399, 100}, {400, 767, 300}, {kS, 1023, 240 - o}})
      for (u32 b = p.start + o; b < p.start + o + p.length; ++b) sel.push_back(b);
    sel.push_back(kS + 250);
    sel.push_back(kS + 251);
    EXPECT_EQ(partcases::Selected(h, 1024), sel);

    // Bad block 100 to the QMP scheme, 1030 - 768 to the FX one; each keeps its own list.
    const bbmtest::SocketLists bad = {{{}, {50, kS + 10}, {120, 1020}, {400, kS + 3, 1023}}};
    ASSERT_FALSE(h.Scan(bad));
    EXPECT_EQ(x.m_pQMPV21->m_bb_count[1], 1u);
    EXPECT_EQ(x.m_pFX41->m_bb_count[1], 1u);
    EXPECT_EQ(x.m_pFX41->m_bb_table_p[1][0].blockNum, 10u);
    EXPECT_EQ(x.m_pFX41->m_bb_table_p[2][0].blockNum, 1020u - kS);
    EXPECT_EQ(x.m_bb_count[3], 3u);  // the composite's own lists hold all of them

    const auto map = h.Translation();
    u32 inner[4];
    for (u32 l : {kS - 1, kS + o - 1}) {
      x.m_pQMPV21->BlockNumTranslate(l, inner);
      for (u32 s = 0; s < 4; ++s) EXPECT_EQ(map[s][l], inner[s]) << l;
    }
    for (u32 l : {kS + o, kS + 100, kS + 249}) {
      x.m_pFX41->BlockNumTranslate(l - o - kS, inner);
      for (u32 s = 0; s < 4; ++s) EXPECT_EQ(map[s][l], inner[s] + kS) << l;
    }
    for (u32 l : {kS + 250, kS + 251}) {  // the table blocks, without the offset
      x.m_pFX41->BlockNumTranslate(l - kS, inner);
      for (u32 s = 0; s < 4; ++s) EXPECT_EQ(map[s][l], inner[s] + kS) << l;
    }
    EXPECT_NE(map[1][kS + 10 + o], kS + 10);  // the FX scheme's bad block is replaced
  }
}

TEST(QmpFx4Scheme, TableBlockPagesCarryTheMarker) {
  SchemeHarness h(kGeo);
  SetFx4(h, 0);
  h.Create(kId);
  ASSERT_FALSE(h.Scan({{{}, {kS + 5}, {}, {}}}));
  BBMgr_QualcommMPF_21_FX4& x = Fx4(h);
  const std::vector<u8> image = h.ImagePage(kS + 250, 0);
  for (u32 t : {kS + 250, kS + 251}) {
    BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::common;
    u8* data[4] = {};
    ImagePageInfo info = h.Window();
    Composite(h).PageDataGet(t, 0, mode, data, info);
    EXPECT_EQ(mode, BadBlockMgr::per_socket);
    BadBlockMgr::DATA_MODE_E inner_mode = BadBlockMgr::common;
    u8* inner[4] = {};
    x.m_pFX41->PageDataGet(t - kS, 0, inner_mode, inner, info);
    for (u32 s = 0; s < 4; ++s) {
      const u8* want = inner[inner_mode == BadBlockMgr::common ? 0 : s];
      std::vector<u8> page(want, want + 2112);
      const std::vector<u8> marker = {0xFF, 0xFF, 0x8A, 0x0C, 0x13, 0x0F, 0xBB, 0xBB};
      std::copy(marker.begin(), marker.end(), page.begin() + 2048);
      ASSERT_NE(data[s], nullptr);
      EXPECT_EQ(std::vector<u8>(data[s], data[s] + 2112), page) << s;
      EXPECT_NE(data[s], want);  // the composite's own copy: the inner page keeps its bytes
    }
    // Page 1 of the table blocks and the pages of every other block: the image's.
    Composite(h).PageDataGet(t, 1, mode, data, info);
    EXPECT_EQ(std::vector<u8>(data[0], data[0] + 2112), h.ImagePage(t, 1));
  }
  EXPECT_EQ(h.ImagePage(kS + 250, 0), image);  // the host's image is not written
  // Reads compare against the plain image page.
  u8* read = nullptr;
  ImagePageInfo info = h.Window();
  Composite(h).PageDataGetRead(kS + 250, 0, read, info);
  EXPECT_EQ(std::vector<u8>(read, read + 2112), image);
  // Beyond the image and beyond the pages: error 40.
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::common;
  u8* data[4] = {};
  h.ExpectError([&] { Composite(h).PageDataGet(kS + 252, 0, mode, data, info); }, 40, "");
  h.ExpectError([&] { Composite(h).PageDataGet(0, 2, mode, data, info); }, 40, "");
}

// The FX scheme numbers its blocks from S; the host's required good block area is handed to it
// in that numbering. An area inside the device but past the FX scheme's 256 blocks is no reason
// to refuse, and a bad block S + 10 is not the area's block 10.
TEST(QmpFx4Scheme, TheRequiredGoodAreaIsTheHostsOwnInEveryRegion) {
  regioncases::ExpectRequiredArea(kGeo, kId, [](SchemeHarness& h) { SetFx4(h, 0); },
                                  {
                                      {kS + 32, 5, kS + 100, false},  // inside the FX region
                                      {kS + 32, 5, kS + 34, true},
                                      {kS - 8, 20, kS + 5, true},  // across S
                                      {kS - 8, 20, kS - 3, true},
                                      {10, 5, kS + 10, false},  // below S
                                      {10, 5, 12, true},
                                  });
}

// Block S is the FX scheme's block 0, a user block its map replaces like any other: a socket
// where it is bad passes, and nothing goes into it. Block 0 of the device stays refused.
TEST(QmpFx4Scheme, ABadFirstFxBlockIsReplaced) {
  SchemeHarness h(kGeo);
  SetFx4(h, 0);
  h.Create(kId);
  ASSERT_FALSE(h.Scan({{{}, {kS}, {}, {}}}));
  EXPECT_TRUE(h.host().socket_fails().empty());
  const auto map = h.Translation();
  EXPECT_NE(map[1][kS], kS);
  EXPECT_EQ(map[0][kS], kS);
  const auto dev = h.Program();
  EXPECT_EQ(dev[1].at({map[1][kS], 1}), h.ImagePage(kS, 1));
  ASSERT_FALSE(h.Scan({{{}, {0}, {}, {}}}));
  EXPECT_TRUE(h.host().log_contains("Block 0 is bad on Skt3"));
  ASSERT_FALSE(h.host().socket_fails().empty());
  EXPECT_EQ(h.host().socket_fails().back().mask, 0x2u);
}

TEST(QmpFx4Scheme, SettingsAndGeometry) {
  {
    SchemeHarness h({.dev_blocks = 1024, .img_blocks = 1024, .max_bad = 16});
    SetFx4(h, 0);
    h.ExpectError([&] { h.Create(kId); }, 553, "Only 2048 page devices supportted by this BBM now");
  }
  {
    SchemeHarness h(kGeo);
    SetFx4(h, 0);
    h.host().clear_param("QMP Partition 3 Start");
    h.ExpectError([&] { h.Create(kId); }, 553, "Missing parameter: QMP Partition 3 Start");
  }
  {
    SchemeHarness h(kGeo);
    SetFx4(h, 0);
    h.host().set_param("QMP Partition 3 Start", 1024);
    h.ExpectError([&] { h.Create(kId); }, 553,
                  "QMP Partition 3 Start = 1024 leaves no blocks of the device (1024) or the "
                  "image (1024)");
  }
  {
    // A device of fewer than 1792 blocks: the diagnostic translations are not made.
    SchemeHarness h(kGeo);
    SetFx4(h, 0);
    h.Create(kId);
    EXPECT_FALSE(h.Scan({}));
  }
}

}  // namespace
