// The three-region kit: replacement chains from the top of the device into the info record,
// table-block placement, the boot-region runs and the raw info page against the independent
// record and BCH-16 reference.
#include <gtest/gtest.h>

#include <vector>

#include "bbm/ecc/bch16_info_reference.h"
#include "bbm/kit/replacement_regions.h"

namespace {

using bbm::kit::BadList;
using bbm::kit::BmInfoData;
using bbm::kit::ChainStop;
using Bytes = std::vector<u8>;

struct List {
  explicit List(std::vector<u32> blocks) {
    for (u32 b : blocks) e.push_back({b, 0});
  }
  BadList view() const { return BadList(e.data(), static_cast<u32>(e.size())); }
  std::vector<BadBlockMgr::BadBlkTable> e;
};

info_ref::Links LinksOf(const BmInfoData& rec) {
  info_ref::Links out;
  for (u32 k = 0; k < rec.swap_count; ++k)
    out.push_back({(rec.swap[k].bad_addr - 0xA4000000u) / 0x20000u,
                   (rec.swap[k].new_addr - 0xA4000000u) / 0x20000u});
  return out;
}

TEST(KitReplacementRegions, ChainsFromTheTopIntoTheRecord) {
  struct Case {
    const char* what;
    std::vector<u32> bad;
    u32 lowest;
    std::vector<std::pair<u32, u32>> mapped;  // program block -> physical block
    info_ref::Links links;
    ChainStop stop;
    u32 stopBlock;
    s64 next;
  };
  const std::vector<Case> cases = {
      {"none", {3}, 1004, {{40, 40}}, {}, ChainStop::kNone, 0, 1023},
      {"one", {3, 40}, 1004, {{40, 1023}, {41, 41}}, {{40, 1023}}, ChainStop::kNone, 0, 1022},
      {"replacement itself bad",
       {40, 1023},
       1004,
       {{40, 1022}},
       {{40, 1023}, {1023, 1022}},
       ChainStop::kNone,
       0,
       1021},
      {"unsorted list",
       {1023, 40},
       1004,
       {{40, 1022}},
       {{40, 1023}, {1023, 1022}},
       ChainStop::kNone,
       0,
       1021},
      {"two chains",
       {3, 40, 500, 1022, 1023},
       1004,
       {{40, 1021}, {500, 1020}},
       {{40, 1023}, {1023, 1022}, {1022, 1021}, {500, 1020}},
       ChainStop::kNone,
       0,
       1019},
      // Pool [1021, 1023] with 1022 bad: 40 -> 1023, 41 -> 1022 -> 1021, 42 finds none.
      {"pool used up",
       {40, 41, 42, 1022},
       1021,
       {{40, 1023}, {41, 1021}, {42, 42}, {43, 0xFFFFFFFFu}},  // stops at 42
       {{40, 1023}, {41, 1022}, {1022, 1021}},
       ChainStop::kPoolEmpty,
       42,
       1020},
  };
  for (const auto& c : cases) {
    const List l(c.bad);
    bbm::kit::ReserveChains pool(l.view(), c.lowest, 1023);
    std::vector<u32> map(1024, 0xFFFFFFFFu);
    BmInfoData rec;
    const auto r = bbm::kit::ReplaceProgramRegion(l.view(), 32, 1002, pool, map.data(), 1024, &rec);
    EXPECT_EQ(r.stop, c.stop) << c.what;
    if (c.stop != ChainStop::kNone) {
      EXPECT_EQ(r.block, c.stopBlock) << c.what;
    }
    for (const auto& [j, p] : c.mapped) EXPECT_EQ(map[j], p) << c.what << " " << j;
    EXPECT_EQ(map[31], 0xFFFFFFFFu) << c.what;  // the boot region is not the walk's
    EXPECT_EQ(LinksOf(rec), c.links) << c.what;
    EXPECT_EQ(pool.links(), c.links.size()) << c.what;
    EXPECT_EQ(pool.next(), c.next) << c.what;
  }
}

// Twenty-one links: the record keeps twenty, the block still gets its replacement; a map
// shorter than the region is written only inside.
TEST(KitReplacementRegions, RecordAndMapBounds) {
  std::vector<u32> bad;
  for (u32 b = 32; b < 53; ++b) bad.push_back(b);
  const List l(bad);
  bbm::kit::ReserveChains pool(l.view(), 1000, 1023);
  std::vector<u32> map(60, 0xFFFFFFFFu);
  BmInfoData rec;
  const auto r = bbm::kit::ReplaceProgramRegion(l.view(), 32, 1002, pool, map.data(), 50, &rec);
  EXPECT_EQ(r.stop, ChainStop::kRecordFull);
  EXPECT_EQ(r.block, 52u);
  EXPECT_EQ(rec.swap_count, 20u);
  EXPECT_EQ(rec.swap[19].new_addr, BmInfoData::BlockAddress(1004));
  EXPECT_EQ(map[49], 1006u);
  EXPECT_EQ(map[50], 0xFFFFFFFFu);
  EXPECT_EQ(pool.next(), 1002);

  // Without a record nothing limits the links; a null map is allowed.
  bbm::kit::ReserveChains free(l.view(), 1000, 1023);
  EXPECT_EQ(bbm::kit::ReplaceProgramRegion(l.view(), 32, 1002, free, nullptr, 0, nullptr).stop,
            ChainStop::kNone);
  EXPECT_EQ(free.links(), 21u);
}

TEST(KitReplacementRegions, TableBlocksAndBootRuns) {
  u32 t[2] = {};
  EXPECT_TRUE(bbm::kit::PlaceTableBlocks(List({}).view(), 1002, 1024, t));
  EXPECT_EQ(t[0], 1002u);
  EXPECT_EQ(t[1], 1003u);
  EXPECT_TRUE(bbm::kit::PlaceTableBlocks(List({1002}).view(), 1002, 1005, t));
  EXPECT_EQ(t[0], 1003u);
  EXPECT_EQ(t[1], 1004u);
  // Up to the lowest replacement block handed out: refused.
  EXPECT_FALSE(bbm::kit::PlaceTableBlocks(List({1002}).view(), 1002, 1004, t));
  EXPECT_TRUE(bbm::kit::PlaceTableBlocks(List({1022}).view(), 1021, 1024, t));
  EXPECT_EQ(t[1], 1023u);
  EXPECT_FALSE(bbm::kit::PlaceTableBlocks(List({1022, 1023}).view(), 1021, 1024, t));
  EXPECT_FALSE(bbm::kit::PlaceTableBlocks(List({}).view(), 1002, -1, t));

  const auto range = [](u32 lo, u32 hi) {
    std::vector<u32> v;
    for (u32 b = lo; b <= hi; ++b) v.push_back(b);
    return v;
  };
  const struct {
    std::vector<u32> bad;
    bool run;      // eight in a row
    bool aligned;  // an aligned group of eight
  } runs[] = {
      {range(8, 15), true, true},
      {range(4, 11), true, false},
      {range(5, 12), true, false},
      {range(0, 6), false, false},
      {range(24, 31), true, true},
      {range(28, 35), false, false},
      {{0, 2, 4, 6, 8, 10, 12, 14}, false, false},
  };
  for (const auto& c : runs) {
    const List l(c.bad);
    EXPECT_EQ(bbm::kit::BootRegionBadRun(l.view(), 8, false), c.run) << c.bad.front();
    EXPECT_EQ(bbm::kit::BootRegionBadRun(l.view(), 8, true), c.aligned) << c.bad.front();
  }
}

TEST(KitReplacementRegions, RawInfoPageAgainstTheReference) {
  const List l({3, 31, 32, 40, 500, 1022, 1023});
  bbm::kit::ReserveChains pool(l.view(), 1004, 1023);
  BmInfoData rec;
  bbm::kit::ReplaceProgramRegion(l.view(), 32, 1002, pool, nullptr, 0, &rec);
  bbm::kit::MarkBadBootBlocks(l.view(), rec);
  Bytes page(2176, 0);
  ASSERT_TRUE(bbm::kit::WriteInfoRawPage(rec, page.data(), 2176));
  // 1022 and 1023 are bad: the chain of 32 passes over both.
  const info_ref::Links chains = {{32, 1023}, {1023, 1022}, {1022, 1021}, {40, 1020}, {500, 1019}};
  EXPECT_EQ(LinksOf(rec), chains);
  EXPECT_EQ(page, info_ref::RawPage(info_ref::Record(chains, {3, 31}), 2176));

  // The stated info chunk of the chains 40 -> 1023 -> 1022 -> 1021, 500 -> 1020, boot block 3.
  const List s({3, 40, 500, 1022, 1023});
  bbm::kit::ReserveChains sp(s.view(), 1004, 1023);
  BmInfoData sr;
  bbm::kit::ReplaceProgramRegion(s.view(), 32, 1002, sp, nullptr, 0, &sr);
  bbm::kit::MarkBadBootBlocks(s.view(), sr);
  Bytes raw(2112);
  ASSERT_TRUE(bbm::kit::WriteInfoRawPage(sr, raw.data(), 2112));
  EXPECT_EQ(Bytes(raw.begin() + 28, raw.begin() + 60),
            (Bytes{0x00, 0x00, 0x50, 0xA4, 0x00, 0x00, 0xFE, 0xAB, 0x00, 0x00, 0xFE,
                   0xAB, 0x00, 0x00, 0xFC, 0xAB, 0x00, 0x00, 0xFC, 0xAB, 0x00, 0x00,
                   0xFA, 0xAB, 0x00, 0x00, 0xE8, 0xA7, 0x00, 0x00, 0xF8, 0xAB}));
  EXPECT_EQ(
      Bytes(raw.begin() + 1024, raw.begin() + 1052),
      (Bytes{0x75, 0x2A, 0xAD, 0xA9, 0x67, 0xB5, 0x92, 0x9C, 0x30, 0x36, 0xEE, 0x15, 0x73, 0xDB,
             0x5C, 0x58, 0x1B, 0xD6, 0x1A, 0x64, 0x7B, 0x80, 0x6D, 0x3F, 0x51, 0x01, 0xF5, 0x7D}));
  EXPECT_EQ(Bytes(raw.begin() + 2084, raw.begin() + 2088), (Bytes{0xFB, 0xF8, 0x5F, 0xEB}));
  EXPECT_EQ(raw, info_ref::RawPage(info_ref::Record(LinksOf(sr), {3}), 2112));

  // A page that cannot hold the layout is left alone.
  Bytes small(2111, 0x5A);
  EXPECT_FALSE(bbm::kit::WriteInfoRawPage(sr, small.data(), 2111));
  EXPECT_EQ(small, Bytes(2111, 0x5A));
}

}  // namespace
