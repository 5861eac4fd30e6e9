// "MTK WCT/SE2/CS5 Style V306" (ID 185): the WCT layout with a B-image partition that lets a
// U-image stand before it, rotated partitions and the ex-header patched in place.
#include "bbm/schemes/BBMgr_MTK_WCT_V306.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/ose/ose.h"
#include "wct_cases.h"

namespace {

using bbmtest::SchemeHarness;
using bbmtest::SocketLists;
using wctcases::Part;
constexpr u32 kId = 185;

// The FMD5 fixture with the V306 partitions; the ex-header ends exactly at the end of page 0's
// data.
void Fixture(SchemeHarness& h) {
  wctcases::Fmd5(h);
  wctcases::SetParts(h, wctcases::kV306Parts);
  h.host().set_param("Ex-Header Addr", 384);
}

TEST(MtkWctV306Scheme, UImageBeforeTheBImageAndRotatedPartition) {
  SchemeHarness h(wctcases::kSmall5);
  Fixture(h);
  ose::console_clear();
  h.Create(kId);
  auto& w = h.as<BBMgr_MTK_WCT_V306>().m_wct;
  EXPECT_EQ(w.m_UImageIndex, 3);
  ASSERT_FALSE(h.Scan({{{}, {61}, {}, {3}}}));
  // Partition 1's blocks p0, p1, p2 become p1, p2, p0 (socket 3 passes over bad block 3).
  EXPECT_EQ((std::vector<u32>{w.m_dwBlockMap[0][4], w.m_dwBlockMap[0][5], w.m_dwBlockMap[0][6]}),
            (std::vector<u32>{3, 4, 2}));
  EXPECT_EQ((std::vector<u32>{w.m_dwBlockMap[3][4], w.m_dwBlockMap[3][5], w.m_dwBlockMap[3][6]}),
            (std::vector<u32>{4, 5, 2}));
  EXPECT_EQ(w.m_dwBlockRemapIdx[0][6], 2u);

  const bbmtest::Devices dev = h.Program();
  for (u32 s : {0u, 3u}) {
    SCOPED_TRACE(s);
    const auto M = [&](u32 b) { return w.m_dwBlockRemapIdx[s][b]; };
    const auto at = [&](u32 image, u32 page) {
      return dev[s].at({w.m_dwBlockMap[s][image], page});
    };
    // The ex-header patched in place in page 0 only (it ends at the page's end).
    std::vector<u8> ex0 = h.ImagePage(3, 0);
    std::vector<u8> ex(ex0.begin() + 384, ex0.begin() + 512);
    for (u32 k = 0; k < 3; ++k) store_le32(&ex[0x20 + 8 * k], M(4 + k));
    store_le32(&ex[0x6C], M(6));
    std::copy(ex.begin(), ex.end(), ex0.begin() + 384);
    wctcases::Spare(ex0, 512, false, true, 0);
    EXPECT_TRUE(at(3, 0) == ex0);
    EXPECT_TRUE(at(3, 1) == h.ImagePage(3, 1));
    // The boot page folds the same patched ex-header into its records.
    u32 fold = 0;
    for (u32 i = 0; i < 32; ++i) fold ^= load_le32(&ex[4 * i]);
    std::vector<u8> boot = h.ImagePage(2, 0);
    for (u32 g = 0; g < 8; ++g) {
      store_le32(&boot[64 * g + 24], load_le32(&boot[64 * g + 24]) ^ fold);
      store_le16(&boot[64 * g + 50], static_cast<u16>(w.m_dwBlockMap[s][3]));
      std::memset(&boot[64 * g + 52], 0, 10);
    }
    wctcases::Spare(boot, 512, false, true, 0);
    EXPECT_TRUE(at(2, 0) == boot);

    // List page: the U-image's slot (partition 3) untouched, the B-image and beyond 0, tail 2.
    std::vector<u8> list = h.ImagePage(7, 2);
    for (u32 i = 2; i <= 11; ++i) {
      if (i == 3) continue;
      store_le32(&list[16 * (i - 2) + 8], i == 4 ? M(11) : 0);
      if (i == 4) std::memcpy(&list[16 * (i - 2) + 12], "ENFB", 4);
    }
    store_le32(&list[160], 2);
    wctcases::Spare(list, 512, false, true, 0);
    EXPECT_TRUE(at(7, 2) == list);

    // Space page: count 1 (partition 4), the U-image's record zero, the U- and B-image halves
    // before record 10.
    std::vector<u8> space = h.ImagePage(7, 1);
    store_le32(&space[4], 1);
    for (u32 i = 3; i <= 16; ++i) {
      u8* r = &space[i < 13 ? 8 + 12 * (i - 3) : 144 + 12 * (i - 13)];
      std::memset(r, 0, 12);
      if (i != 4) continue;
      store_le32(r, M(11));
      store_le32(r + 4, M(13));
      store_le32(r + 8, M(13));
    }
    store_le32(&space[128], M(9));
    store_le32(&space[132], M(10));
    store_le32(&space[136], M(14));
    store_le32(&space[140], M(15));
    wctcases::SpaceSum(space);
    wctcases::Spare(space, 512, false, true, 0);
    EXPECT_TRUE(at(7, 1) == space);
  }
  // A new set of devices starts with the replacement records erased.
  ASSERT_NE(w.m_RemapRecords[1][0], 0xFF);
  h.scheme().NewDevicesNotify();
  for (u32 i = 0; i < w.m_RemapRecords[1].size(); ++i) ASSERT_EQ(w.m_RemapRecords[1][i], 0xFF);
  // No debug line of its own: only the bases' destructor lines.
  ose::console_clear();
  h.Destroy();
  EXPECT_EQ(ose::console_text().find("V306"), std::string::npos);
}

TEST(MtkWctV306Scheme, SpecialPartitionsMustBeLast) {
  {
    SchemeHarness h(wctcases::kSmall5);
    Fixture(h);
    h.host().set_param("MTK Partition 5 Attribute", 0);
    h.ExpectError([&] { h.Create(kId); }, 553, "U-Image is not the last code image");
  }
  SchemeHarness h(wctcases::kSmall5);
  Fixture(h);
  h.host().set_param("MTK Partition 4 Attribute", 0x80);
  h.ExpectError([&] { h.Create(kId); }, 553, "B-Image is not the last code image");
}

}  // namespace
