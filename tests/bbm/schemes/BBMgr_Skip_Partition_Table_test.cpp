// The paired skip scheme with its info blocks: the pair walk of each area, the counts, the info
// pages byte for byte with their sector codes (by the reference division), the last page pair's
// free-area list, and the refused settings.
#include "bbm/schemes/BBMgr_Skip_Partition_Table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "bbm/ecc/bch_mx51_reference.h"
#include "support/bbm/scheme_harness.h"

namespace {

using bbmtest::SchemeHarness;
using bbmtest::SocketLists;
using Bytes = std::vector<u8>;

constexpr u32 kId = 183;
constexpr u32 kD = 384;
constexpr u32 kE = 64;
constexpr u32 kLen = 304;  // the table partition 64 .. 367, the free area 368 .. 383
constexpr u32 kFree = 16;
constexpr u32 kData = 112;
constexpr u32 kPage = 4096 + 128;
const bbmtest::Geometry kGeo{.dev_blocks = kD,
                             .img_blocks = kD,
                             .pages_per_block = 8,
                             .max_bad = 16,
                             .main_words = 4096,
                             .spare_words = 128};

void Create(SchemeHarness& h) {
  h.host().set_param("SPWT:Table Partition Block Number", kLen);
  h.host().set_param("SPWT:Free Block Numer", kFree);
  h.Create(kId);
}

// The pair walk over the whole map: area 0 from 0, the table partition from 64, the free area
// going on from there; a physical pair holding a bad block is passed over whole.
std::vector<u32> Map(const std::vector<u32>& bad, u32 dev = kD, u32 free = kFree) {
  const std::set<u32> is_bad(bad.begin(), bad.end());
  std::vector<u32> m(dev, 0xFFFFFFFFu);
  auto walk = [&](u32 from, u32 to, u32& p) {
    for (u32 k = from; k < to; k += 2, p += 2) {
      while (is_bad.count(p) || is_bad.count(p + 1)) p += 2;
      m[k] = p;
      if (k + 1 < dev) m[k + 1] = p + 1;
    }
  };
  u32 p = 0;
  walk(0, kE, p);
  p = kE;
  walk(kE, dev - free, p);
  return m;
}

void Put(Bytes& b, u32 at, u32 v) {
  b[at] = static_cast<u8>(v), b[at + 1] = static_cast<u8>(v >> 8), b[at + 2] = b[at + 3] = 0;
}
// Sector c's 512 data bytes and spare bytes 0 .. 2, and its 13 code bytes.
Bytes SectorInput(const Bytes& page, u32 c) {
  Bytes in(515);
  std::copy_n(page.begin() + 512 * c, 512, in.begin());
  std::copy_n(page.begin() + 4096 + 16 * c, 3, in.begin() + 512);
  return in;
}
Bytes SectorCode(const Bytes& page, u32 c) {
  return Bytes(page.begin() + 4096 + 16 * c + 3, page.begin() + 4096 + 16 * c + 16);
}
void WithCode(Bytes& page, u32 c) {
  const Bytes code = bch_mx51_ref::SectorReference(SectorInput(page, c));
  std::copy(code.begin(), code.end(), page.begin() + 4096 + 16 * c + 3);
}

TEST(SkipPartitionTable, PairWalkAndCounts) {
  const struct {
    std::vector<u32> bad;
    u32 badCount;
  } kCases[] = {{{}, 0}, {{70}, 2}, {{70, 71}, 2}, {{71, 72}, 4}, {{10, 200}, 2}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.bad));
    SchemeHarness h(kGeo);
    Create(h);
    SocketLists bad, map;
    for (u32 s = 0; s < 4; ++s) map[s] = Map({});
    bad[2] = c.bad;
    map[2] = Map(c.bad);
    for (auto& m : map) m.resize(kD - kFree);
    h.ExpectLayout({bad, map});
    auto& scheme = h.as<BBMgr_Skip_Partition_Table>();
    EXPECT_EQ(scheme.m_badCount[2], c.badCount);
    EXPECT_EQ(scheme.m_goodCount[2], kD - kE - c.badCount);
    EXPECT_EQ(scheme.m_extraPairs[2],
              kFree / 2 - c.badCount / 2 + (c.bad == std::vector<u32>{10, 200} ? 0 : 0));
  }
  // Blocks below the table partition are not programmed.
  SchemeHarness h(kGeo);
  Create(h);
  std::vector<std::string> want;
  for (u32 b = 0; b < kE; ++b) want.push_back("1:" + std::to_string(b) + ":0");
  want.push_back("done");
  EXPECT_EQ(h.BlockSelectLog(), want);
}

TEST(SkipPartitionTable, InfoPagesByteForByte) {
  SchemeHarness h(kGeo);
  Create(h);
  const SocketLists bad = {{{}, {70}, {71, 72}, {10, 130}}};
  ASSERT_FALSE(h.Scan(bad));
  const auto dev = h.Program();
  auto& scheme = h.as<BBMgr_Skip_Partition_Table>();
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    const std::vector<u32> map = Map(bad[s]);
    // Info block 66, pages 2 and 3: page pair 5.
    for (u32 page : {2u, 3u}) {
      Bytes want = h.ImagePage(66, page);
      const u32 g = 1 * 4 + page / 2;
      if (page % 2 == 0) {
        for (u32 i = 0; i < 24; ++i) Put(want, 12 + 4 * i, map[64 + 2 * i]);
        for (u32 i = 0; i < 8; ++i) Put(want, 1208 + 4 * i, map[kData + 16 * g + 2 * i]);
        Put(want, 1804, map[66]);
        Put(want, 3284, scheme.m_goodCount[s]);
        Put(want, 3288, scheme.m_badCount[s]);
        for (u32 c : {0u, 2u, 3u, 6u}) WithCode(want, c);
      } else {
        for (u32 i = 0; i < 8; ++i) Put(want, 16 + 4 * i, map[kData + 16 * g + 2 * i]);
        WithCode(want, 0);
      }
      EXPECT_EQ(dev[s].at({map[66], page}), want) << page;
    }
    // Other blocks hold the image.
    EXPECT_EQ(dev[s].at({map[kE + 8], 0}), h.ImagePage(kE + 8, 0));
  }
}

TEST(SkipPartitionTable, TheLastPagePairListsTheFreeArea) {
  // The defaults on a 4096-block device of 128-page blocks: page pair 235 is page 86 of block
  // E + 6; pages from 88 on are image pages.
  const bbmtest::Geometry g{.dev_blocks = 4096,
                            .img_blocks = 4096,
                            .pages_per_block = 128,
                            .max_bad = 16,
                            .main_words = 4096,
                            .spare_words = 128};
  SchemeHarness h(g);
  h.Create(kId);
  ASSERT_FALSE(h.Scan({{{}, {3900}, {}, {}}}));
  auto& scheme = h.as<BBMgr_Skip_Partition_Table>();
  EXPECT_EQ(scheme.m_goodCount[0], 4032u);
  Bytes buf(kPage, 0x5A);
  auto page = [&](u32 p, BadBlockMgr::DATA_MODE_E& mode) {
    ImagePageInfo info;
    info.SetWindow(buf.data(), buf.size());
    info.SetImageOffset((u64{70} * 128 + p) * kPage);
    u8* data[4] = {};
    h.scheme().PageDataGet(70, p, mode, data, info);
    return std::vector<Bytes>{Bytes(data[0], data[0] + kPage), Bytes(data[1], data[1] + kPage)};
  };
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::common;
  const auto last = page(86, mode);
  ASSERT_EQ(mode, BadBlockMgr::per_socket);
  // Socket 0: 104 free pairs from 3888; socket 1: the pair 3900/3901 passed over, 103.
  EXPECT_EQ(last[0][2256], 104);
  EXPECT_EQ(last[1][2256], 103);
  for (u32 j : {0u, 1u, 5u, 6u, 103u}) {
    const u32 at = 2260 + 4 * j;
    EXPECT_EQ(last[0][at] | last[0][at + 1] << 8, 3888 + 2 * j) << j;
  }
  EXPECT_EQ(last[1][2260 + 4 * 6] | last[1][2260 + 4 * 6 + 1] << 8, 3902);
  // Every sector of this page carries its code.
  for (u32 c = 0; c < 8; ++c)
    EXPECT_EQ(SectorCode(last[0], c), bch_mx51_ref::SectorReference(SectorInput(last[0], c))) << c;
  page(88, mode);
  EXPECT_EQ(mode, BadBlockMgr::common);
}

TEST(SkipPartitionTable, ASocketShortOfPairsFails) {
  SchemeHarness h(kGeo);
  Create(h);
  // Nine bad pairs in the table partition: its last block goes past the device (8 spare pairs).
  ASSERT_FALSE(h.Scan({{{}, {}, {}, {70, 80, 90, 100, 110, 120, 130, 140, 150}}}));
  EXPECT_TRUE(h.host().log_contains("Not enough blocks in partition 1 on DUT1 \n"));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 8, 0, 1}}));
  // The host's stop answer ends the power-up.
  SchemeHarness stop(kGeo);
  Create(stop);
  stop.host().socket_fail_answer = false;
  EXPECT_TRUE(stop.Scan({{{}, {}, {}, {70, 80, 90, 100, 110, 120, 130, 140, 150}}}));
}

TEST(SkipPartitionTable, RefusedSettings) {
  SchemeHarness page({.dev_blocks = kD, .img_blocks = kD});
  page.ExpectError([&] { page.Create(kId); }, 553,
                   "Skip in Partitions with Table serves pages of 4096 data bytes with 16 spare "
                   "bytes per sector.");
  const struct {
    const char* name;
    u32 value;
    std::string text;
  } kCases[] = {
      {"SPWT:Data Partition Start Block", 200,
       "SPWT:Data Partition Start Block = 200: the info pages list blocks up to 455, beyond the "
       "device of 384 blocks"},
      {"SPWT:Free Block Numer", 600,
       "SPWT:Free Block Numer = 600: the info page lists at most 256 free pairs of a device of "
       "384 blocks"},
      {"SPWT:Table Partition Block Number", 400,
       "SPWT:Table Partition Block Number = 400 runs past the device of 384 blocks"},
      {"SPWT:Table Partition Start Block", 380,
       "SPWT:Table Partition Start Block = 380: the info blocks and the blocks from 64 to 111 "
       "they list do not fit a device of 384 blocks"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    SchemeHarness h(kGeo);
    h.host().set_param("SPWT:Table Partition Block Number", kLen);
    h.host().set_param("SPWT:Free Block Numer", kFree);
    h.host().set_param(c.name, c.value);
    h.ExpectError([&] { h.Create(kId); }, 553, c.text);
  }
}

}  // namespace
