// "Skip with DPS" (ID 84): ordinary image blocks skip up from block 0, the four DPS blocks take
// the highest good blocks, and each socket's copy of a DPS block's page 0 carries its own block
// numbers, bad-block count and sector codes (checked against the code's definition).
#include "bbm/schemes/BBMgr_Skip_DPS.h"

#include <gtest/gtest.h>

#include <set>

#include "bbm/ecc/dps_reference.h"
#include "support/bbm/scheme_harness.h"

namespace {

using bbmtest::SchemeHarness;

constexpr u32 kDps = 84;
// 2048 + 64-byte pages; N = min(40, 40 - 4) = 36: image blocks 32 to 35 are the DPS blocks.
const bbmtest::Geometry kGeo{.dev_blocks = 40,
                             .img_blocks = 40,
                             .pages_per_block = 2,
                             .max_bad = 4,
                             .main_words = 2048,
                             .spare_words = 64};
constexpr u32 kN = 36;

// The (n + 1)-th good block counted up from block 0, and the k-th counted down from the last.
u32 NthGoodUp(const std::set<u32>& bad, u32 n) {
  u32 b = 0;
  for (u32 good = 0;; ++b)
    if (!bad.count(b) && good++ == n) return b;
}
u32 KthGoodDown(const std::set<u32>& bad, u32 dev, u32 k) {
  u32 b = dev;
  for (u32 good = 0; good < k;)
    if (!bad.count(--b)) ++good;
  return b;
}

bbmtest::SocketLists Maps(const bbmtest::SocketLists& bad) {
  bbmtest::SocketLists maps;
  for (u32 s = 0; s < 4; ++s) {
    const std::set<u32> b(bad[s].begin(), bad[s].end());
    for (u32 l = 0; l < kN; ++l)
      maps[s].push_back(l < kN - 4 ? NthGoodUp(b, l) : KthGoodDown(b, 40, kN - l));
  }
  return maps;
}

TEST(SkipDpsScheme, OrdinaryBlocksUpTheDpsBlocksDown) {
  SchemeHarness h(kGeo);
  BadBlockMgr& x = h.Create(kDps);
  EXPECT_EQ(x.NumBlocksProgGet(), kN);
  EXPECT_EQ(x.NumBlocksReadGet(), kN - 4);
  const std::vector<bbmtest::SocketLists> cases = {
      {},
      // The format's top case: 37 and 39 bad give N - 1 -> 38, N - 2 -> 36, N - 3 -> 35.
      {{{37, 39}, {1, 2, 30}, {33, 34, 35, 36}, {5, 38}}},
  };
  for (const auto& bad : cases) h.ExpectLayout({bad, Maps(bad)});
  const auto maps = h.Translation();
  EXPECT_EQ(maps[0][kN - 1], 38u);
  EXPECT_EQ(maps[0][kN - 2], 36u);
  EXPECT_EQ(maps[0][kN - 3], 35u);
  EXPECT_EQ(maps[2][kN - 5], 31u);
}

// A DPS page: a block number at 52, a count at 68, sixteen record block numbers, the rest a
// pattern (little-endian fields).
std::vector<u8> DpsPage(u32 pageBytes, u32 block, const std::vector<u32>& records) {
  std::vector<u8> page(pageBytes);
  for (u32 i = 0; i < pageBytes; ++i) page[i] = static_cast<u8>(i * 7 + 3);
  store_le32(page.data() + 52, block);
  store_le32(page.data() + 68, 0xDEADBEEF);
  for (u32 j = 0; j < 16; ++j)
    store_le32(page.data() + 104 + 48 * j + (j >= 9 ? 16 : 0), records[j]);
  return page;
}

TEST(SkipDpsScheme, EachSocketsDpsPageByteForByte) {
  SchemeHarness h(kGeo);
  const u32 pb = h.geometry().page_bytes();
  // Records 10, 20, 30, then 5: the run is 3 records; record 15 counts down from 37.
  std::vector<u32> records = {10, 20, 30, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 37};
  const std::vector<u8> dps = DpsPage(pb, 12, records);
  std::copy(dps.begin(), dps.end(), h.image().begin() + std::ptrdiff_t{33} * 2 * pb);
  h.Create(kDps);
  // Socket 0 has no bad blocks: its copy keeps the block numbers, counts 0 and still gets fresh
  // sector codes.
  const bbmtest::SocketLists bad = {{{}, {3, 10, 11, 38}, {12, 13, 30, 39}, {0x20}}};
  ASSERT_FALSE(h.Scan(bad));
  const auto maps = h.Translation();
  const auto dev = h.Program();
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    const std::set<u32> b(bad[s].begin(), bad[s].end());
    std::vector<u8> want = dps;
    store_le32(want.data() + 52, NthGoodUp(b, 12));
    store_le32(want.data() + 68, static_cast<u32>(bad[s].size()));
    for (u32 j = 0; j < 3; ++j) store_le32(want.data() + 104 + 48 * j, NthGoodUp(b, records[j]));
    store_le32(want.data() + 120 + 48 * 15, KthGoodDown(b, 40, 40 - 37));
    for (u32 sec = 0; sec < 4; ++sec) {
      const u32 code = dps_ref::SectorCodeOfBytes(want.data() + 528 * sec);
      want[528 * sec + 518] = static_cast<u8>(code);
      want[528 * sec + 519] = static_cast<u8>(code >> 8);
      want[528 * sec + 520] = static_cast<u8>(code >> 16);
    }
    EXPECT_EQ(dev[s].at({maps[s][33], 0}), want);
    // Page 1 of a DPS block and page 0 of an ordinary block are the image's.
    EXPECT_EQ(dev[s].at({maps[s][33], 1}), h.ImagePage(33, 1));
    EXPECT_EQ(dev[s].at({maps[s][31], 0}), h.ImagePage(31, 0));
  }
}

TEST(SkipDpsScheme, MarkRecordAndGeometryErrors) {
  {
    SchemeHarness h(kGeo);
    BadBlockMgr& x = h.Create(kDps);
    EXPECT_TRUE(x.HasSpecialBBmark());
    std::vector<u16> want(56, 0);
    want[0] = want[53] = 3;
    want[54] = 15;
    ASSERT_NE(x.GetSpecialBBmark(), nullptr);
    EXPECT_EQ(std::vector<u16>(x.GetSpecialBBmark(), x.GetSpecialBBmark() + 56), want);
  }

  struct Case {
    const char* what;
    bbmtest::Geometry g;
    std::string text;
  };
  bbmtest::Geometry x16 = kGeo;
  x16.bus_width = 16;
  x16.main_words = 1024;
  x16.spare_words = 32;
  bbmtest::Geometry small = kGeo;
  small.main_words = 512;
  small.spare_words = 16;
  bbmtest::Geometry tiny = kGeo;
  tiny.img_blocks = 3;
  for (const Case& c :
       {Case{"16-bit bus", x16, "device data width specified niether 16 nor 8!?"},
        Case{"small pages", small,
             "Skip with DPS serves pages of 2048 + 64 bytes on an 8-bit bus only."},
        Case{"three image blocks", tiny, "Skip with DPS needs an image of at least 4 blocks."}}) {
    SCOPED_TRACE(c.what);
    SchemeHarness e(c.g);
    e.ExpectError([&] { e.Create(kDps); }, 553, c.text);
  }
}

}  // namespace
