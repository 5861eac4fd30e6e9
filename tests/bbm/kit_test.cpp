// The scheme kit: list walks, window maps, host memory, mark lists, replacement areas and
// block selection ranges.
#include <gtest/gtest.h>

#include <vector>

#include "bbm/kit/bad_list.h"
#include "bbm/kit/block_select.h"
#include "bbm/kit/host_mem.h"
#include "bbm/kit/mark_list.h"
#include "bbm/kit/replacement.h"
#include "bbm/kit/window.h"
#include "support/bbm/scheme_harness.h"

namespace {

using bbm::kit::BadList;

struct List {
  explicit List(std::vector<u32> blocks) {
    for (u32 b : blocks) e.push_back({b, 0});
  }
  BadList view() const { return BadList(e.data(), static_cast<u32>(e.size())); }
  std::vector<BadBlockMgr::BadBlkTable> e;
};

TEST(KitBadList, WalksUpAndDown) {
  struct Case {
    std::vector<u32> bad;
    u32 blk;
    u32 from;
    u64 up;  // SkipUp(blk, from)
    u32 upper;
    s64 down;  // SkipDown(blk, upper)
  };
  const std::vector<Case> cases = {
      {{}, 5, 0, 5, 10, 5},
      {{3, 4}, 3, 0, 5, 4, 1},
      {{1, 3, 4}, 2, 0, 5, 4, -1},  // down runs below block 0
      {{60, 61, 62}, 61, 0, 64, 63, 58},
      {{0, 1}, 1, 1, 2, 1, -1},
      {{7, 8, 9}, 9, 9, 10, 9, 6},  // up: 7 and 8 lie below from
      {{7, 8, 9}, 3, 0, 3, 6, 3},   // down: the list lies above upper
  };
  for (const auto& c : cases) {
    const List l(c.bad);
    EXPECT_EQ(l.view().SkipUp(c.blk, c.from), c.up) << c.blk;
    EXPECT_EQ(l.view().SkipDown(c.blk, c.upper), c.down) << c.blk;
  }
  // The upward walk does not wrap around at the top of the 32-bit range.
  EXPECT_EQ(List({0xFFFFFFFFu}).view().SkipUp(0xFFFFFFFFu, 0), 0x100000000ull);
}

TEST(KitBadList, LookupsAndNextGoodBlocks) {
  const List l({2, 3, 4, 9, 10});
  const BadList v = l.view();
  EXPECT_EQ(v.CountInRange(3, 9), 3u);
  EXPECT_EQ(v.CountInRange(11, 0xFFFFFFFFu), 0u);
  EXPECT_TRUE(v.Contains(9));
  EXPECT_FALSE(v.Contains(5));
  EXPECT_EQ(v.NextGoodUp(2), 5u);
  EXPECT_EQ(v.NextGoodUp(5), 5u);
  EXPECT_EQ(v.NextGoodDown(10), 8);
  EXPECT_EQ(v.NextGoodDown(4), 1);
  EXPECT_EQ(List({0, 1}).view().NextGoodDown(1), -1);
  EXPECT_EQ(BadList(nullptr, 5).size(), 0u);
}

TEST(KitWindow, MapWalkInsideTheWindow) {
  // Window [10, 17]: bad 9 (below) and 30 (outside) do not shift; bad 10 at the start, 13 and 14
  // adjacent. The last entries map past the end, as computed.
  const List l({9, 10, 13, 14, 30});
  std::vector<u32> map(20, 0xFFFFFFFFu);
  EXPECT_EQ(bbm::kit::MapWindow(map.data(), 20, l.view(), 10, 17), 8u);
  const std::vector<u32> want = {11, 12, 15, 16, 17, 18, 19, 20};
  EXPECT_EQ(std::vector<u32>(map.begin() + 10, map.begin() + 18), want);
  EXPECT_EQ(map[9], 0xFFFFFFFFu);
  EXPECT_EQ(map[18], 0xFFFFFFFFu);
  // A window reaching past the map writes only what the map holds.
  std::vector<u32> small(12, 0);
  EXPECT_EQ(bbm::kit::MapWindow(small.data(), 12, l.view(), 10, 17), 2u);
  EXPECT_EQ(bbm::kit::MapWindow(small.data(), 12, l.view(), 5, 4), 0u);
  const bbm::kit::Window w{10, 17, 6};
  EXPECT_TRUE(w.used());
  EXPECT_EQ(w.size(), 8u);
  EXPECT_FALSE(bbm::kit::Window{}.used());
}

// Logical blocks below their physical blocks (image blocks 4 on in the good blocks from block
// 8): the bad blocks below the cursor's start are passed over, not only those below the first
// logical block, so bad blocks 5 and 7 shift nothing and 9 and 11 are skipped.
TEST(KitWindow, MapWalkWithTheCursorAboveTheWindow) {
  const List l({5, 7, 9, 11});
  std::vector<u32> map(10, 0xFFFFFFFFu);
  EXPECT_EQ(bbm::kit::MapWindow(map.data(), 10, l.view(), 4, 9, 8), 6u);
  EXPECT_EQ(std::vector<u32>(map.begin() + 4, map.end()),
            (std::vector<u32>{8, 10, 12, 13, 14, 15}));
}

TEST(KitWindow, NumberedParameterNames) {
  const bbm::kit::NumberedNames starts("QMP Partition %d Start", 1, 16);
  ASSERT_EQ(starts.size(), 16u);
  EXPECT_STREQ(starts[0], "QMP Partition 1 Start");
  EXPECT_STREQ(starts[15], "QMP Partition 16 Start");
  EXPECT_EQ(starts[16], nullptr);
  EXPECT_STREQ(bbm::kit::NumberedNames("Partition %d ID", 0, 2)[1], "Partition 1 ID");
}

TEST(KitHostMem, ArraysGoBackToTheHost) {
  bbmtest::SchemeHarness h;
  {
    bbm::kit::PerSocket<bbm::kit::BlockMap> maps;
    ASSERT_TRUE(bbm::kit::AllocEmptyMaps(maps, &h.host(), 100));
    maps[2].FillBytes(0xFF);
    EXPECT_EQ(maps[2][99], 0xFFFFFFFFu);
    EXPECT_EQ(maps[1].bytes(), 400u);
    EXPECT_EQ(h.host().outstanding_allocations(), 4u);
    bbm::kit::BlockMap moved = std::move(maps[0]);
    EXPECT_TRUE(maps[0].empty());
    EXPECT_EQ(moved.size(), 100u);
    h.host().fail_alloc_after(1);
    bbm::kit::HostArray<u8> refused;
    EXPECT_FALSE(refused.Alloc(&h.host(), 8));
    EXPECT_TRUE(refused.empty());
    bbm::kit::HostArray<u32> too_large;  // 4 GiB: more than a 32-bit size
    EXPECT_FALSE(too_large.Alloc(&h.host(), 0x40000000u));
  }
  EXPECT_EQ(h.host().outstanding_allocations(), 0u);
}

TEST(KitMarkList, WritesStayInsideTheList) {
  bbmtest::SchemeHarness h;
  bbm::kit::MarkList m;
  ASSERT_TRUE(m.Alloc(&h.host(), 6));
  EXPECT_TRUE(m.Set(0, bbm::kit::MarkList::kLowGood));
  EXPECT_TRUE(m.End(5));
  EXPECT_FALSE(m.Set(6, bbm::kit::MarkList::kWordBad));
  EXPECT_FALSE(m.Set(0xFFFFFFFFu, 1));
  const std::vector<u16> want = {3, 0, 0, 0, 0, 15};
  EXPECT_EQ(std::vector<u16>(m.get(), m.get() + 6), want);
}

TEST(KitReplacement, AreasHandOutGoodBlocksFromEitherEnd) {
  const List l({50, 51, 55, 63});
  bbm::kit::ReplacementArea a(l.view(), 50, 63);
  u32 b = 0;
  std::vector<u32> got;
  ASSERT_TRUE(a.TakeBottom(&b));
  got.push_back(b);
  ASSERT_TRUE(a.TakeTop(&b));
  got.push_back(b);
  ASSERT_TRUE(a.TakeTop(&b));
  got.push_back(b);
  EXPECT_EQ(got, (std::vector<u32>{52, 62, 61}));
  // The rest: 53, 54, 56 .. 60 from the bottom, then nothing.
  got.clear();
  while (a.TakeBottom(&b)) got.push_back(b);
  EXPECT_EQ(got, (std::vector<u32>{53, 54, 56, 57, 58, 59, 60}));
  EXPECT_FALSE(a.TakeTop(&b));
  const List zero({0});
  bbm::kit::ReplacementArea low(zero.view(), 0, 0);
  EXPECT_FALSE(low.TakeTop(&b));
}

TEST(KitBlockSelect, RangesInBothDirections) {
  bbmtest::SchemeHarness h;
  bbm::kit::SelectAscending(&h.host(), 1, 3, 6, 0);
  bbm::kit::SelectDescending(&h.host(), 0, 7, 10, 1);
  bbm::kit::SelectDescending(&h.host(), 1, 4, 4, 0);  // empty
  EXPECT_EQ(h.BlockSelectLog(),
            (std::vector<std::string>{"1:3:0", "1:4:0", "1:5:0", "0:9:1", "0:8:1", "0:7:1"}));
}

}  // namespace
