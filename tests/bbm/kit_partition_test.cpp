// Partition sets: reading the numbered parameters, the block selection around the data and the
// per-socket maps with their shortage reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bbm/kit/partition.h"
#include "support/bbm/scheme_harness.h"

namespace {

using bbm::kit::BlockMap;
using bbm::kit::MapRules;
using bbm::kit::PartitionFormat;
using bbm::kit::PartitionMaps;
using bbm::kit::PartitionSet;
using bbm::kit::Round;
using bbmtest::CatchHostError;
using bbmtest::SchemeHarness;

constexpr const char* kFile = "..\\KitTest";
constexpr PartitionFormat kQmp{
    {"QMP Partition %d Start"}, {"QMP Partition %d End"}, {"QMP Partition %d Length"}};
constexpr PartitionFormat kSmp{{"SMP Partition %d Start", Round::kDown},
                               {"SMP Partition %d End", Round::kDown},
                               {"SMP Partition %d Length", Round::kUp}};

// Sets partition n (counted from 1) of `prefix` to start, end and length.
void SetPart(SchemeHarness& h, const std::string& prefix, u32 n, u32 start, u32 end, u32 len) {
  const std::string p = prefix + " Partition " + std::to_string(n);
  h.host().set_param(p + " Start", start);
  h.host().set_param(p + " End", end);
  h.host().set_param(p + " Length", len);
}

// Sets all 16 QMP partitions: the given ones, every other one not used.
void SetQmp(SchemeHarness& h, const std::vector<bbm::kit::Window>& used) {
  for (u32 n = 1; n <= 16; ++n) {
    if (n <= used.size())
      SetPart(h, "QMP", n, used[n - 1].start, used[n - 1].end, used[n - 1].length);
    else
      SetPart(h, "QMP", n, 0xFFFFFFFFu, 0xFFFFFFFFu, 0);
  }
}

TEST(KitPartitionSet, ReadsEveryFieldInOrderAndKeepsTheNames) {
  SchemeHarness h({.dev_blocks = 1024});
  auto& m = h.Create(1);
  SetQmp(h, {{0, 99, 90}, {100, 199, 80}});
  PartitionSet parts(kQmp, 16);
  std::vector<u32> after;
  parts.Read(m, 16, 1, kFile, [&](u32 i) { after.push_back(i); });
  EXPECT_EQ(parts.count(), 16u);
  EXPECT_EQ(after.size(), 16u);
  EXPECT_EQ(parts[1].start, 100u);
  EXPECT_EQ(parts[1].end, 199u);
  EXPECT_EQ(parts[1].length, 80u);
  EXPECT_EQ(parts[1].size(), 100u);
  EXPECT_FALSE(parts[2].used());
  EXPECT_STREQ(parts.StartName(0), "QMP Partition 1 Start");
  EXPECT_STREQ(parts.LengthName(15), "QMP Partition 16 Length");
  EXPECT_EQ(parts.ExtraName(0), nullptr);
}

TEST(KitPartitionSet, ErrorsComeWhereTheyAreMet) {
  // Fields are read partition by partition, Start, End, Length, each partition's End checked
  // before the next partition is read.
  SchemeHarness h({.dev_blocks = 1024});
  auto& m = h.Create(1);
  PartitionSet parts(kQmp, 16);
  SetPart(h, "QMP", 1, 0, 1025, 10);
  h.host().set_param("QMP Partition 2 Start", 5);
  auto e = CatchHostError([&] { parts.Read(m, 16, 1, kFile); });
  EXPECT_EQ(e.number, 553u);
  EXPECT_EQ(e.text, "Partition End Address exceeds device size.");
  EXPECT_EQ(e.file, kFile);
  SetPart(h, "QMP", 1, 0, 1024, 10);  // End equal to the device passes here
  e = CatchHostError([&] { parts.Read(m, 16, 1, kFile); });
  EXPECT_EQ(e.text, "Missing parameter: QMP Partition 2 End");
  EXPECT_EQ(e.file, kFile);
  SetPart(h, "QMP", 1, 0xFFFFFFFFu, 0xFFFFFFFFu, 0);  // End all ones passes as well
  EXPECT_EQ(CatchHostError([&] { parts.Read(m, 16, 1, kFile); }).text,
            "Missing parameter: QMP Partition 2 End");
}

TEST(KitPartitionSet, PagesBecomeBlocksPerField) {
  // 64 pages per block: Start and End round down, Length up (4000 pages = 62.5 blocks -> 63).
  SchemeHarness h({.dev_blocks = 1024, .pages_per_block = 64});
  auto& m = h.Create(1);
  h.host().set_param("SMP Partition Number", 2);
  SetPart(h, "SMP", 1, 0, 8191, 4000);
  SetPart(h, "SMP", 2, 8192, 65535, 64);
  PartitionSet parts(kSmp, 28);
  const u32 n = parts.ReadCount(m, "SMP Partition Number", kFile);
  parts.Read(m, n, 64, kFile);
  ASSERT_EQ(parts.count(), 2u);
  EXPECT_EQ((std::vector<u32>{parts[0].start, parts[0].end, parts[0].length}),
            (std::vector<u32>{0, 127, 63}));
  EXPECT_EQ((std::vector<u32>{parts[1].start, parts[1].end, parts[1].length}),
            (std::vector<u32>{128, 1023, 1}));
  EXPECT_FALSE(parts[2].used());  // partitions past the count are neither read nor used

  h.host().set_param("SMP Partition Number", 29);
  auto e = CatchHostError([&] { parts.ReadCount(m, "SMP Partition Number", kFile); });
  EXPECT_EQ(e.number, 553u);
  EXPECT_EQ(e.text, "SMP Partition Number = 29 exceeds the 28 partitions supported");
  EXPECT_EQ(CatchHostError([&] { parts.Read(m, 2, 0, kFile); }).text,
            "SMP Partition 1 Start cannot be converted to blocks of 0 units");
}

TEST(KitPartitionSet, OptionalFieldsNumberingFromZeroAndAFourthValue) {
  SchemeHarness h;
  auto& m = h.Create(1);
  constexpr PartitionFormat kFormat{{"P%d Start", Round::kNone, true, 0xFFFFFFFFu},
                                    {"P%d End", Round::kNone, true, 0xFFFFFFFFu},
                                    {"P%d Length", Round::kNone, true, 0},
                                    {"P%d Attribute", Round::kNone, true, 7},
                                    0};
  h.host().set_param("P0 Start", 4);
  h.host().set_param("P0 End", 9);
  h.host().set_param("P0 Attribute", 3);
  PartitionSet parts(kFormat, 4);
  parts.Read(m, 2, 1, kFile);
  EXPECT_EQ(parts[0].start, 4u);
  EXPECT_EQ(parts[0].length, 0u);
  EXPECT_EQ(parts.extra(0), 3u);
  EXPECT_FALSE(parts[1].used());
  EXPECT_EQ(parts.extra(1), 7u);
  EXPECT_STREQ(parts.ExtraName(3), "P3 Attribute");
}

TEST(KitPartitionSet, GapSelectionFromTheTopDown) {
  struct Case {
    std::vector<bbm::kit::Window> used;
    std::vector<std::string> log;  // the selection, "done" for each BlockSelectDone
  };
  auto range = [](u32 hi, u32 lo) {  // "1:hi:0" .. "1:lo:0"
    std::vector<std::string> v;
    for (u32 b = hi + 1; b-- > lo;) v.push_back("1:" + std::to_string(b) + ":0");
    return v;
  };
  auto join = [](std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> v;
    for (auto& p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
  };
  const std::vector<std::string> done13(13, "done");
  const std::vector<std::string> done14(14, "done");
  const std::vector<std::string> done15(15, "done");
  const std::vector<Case> cases = {
      // Two partitions on 1024 blocks: behind partition 2's data, then between the two.
      {{{0, 99, 90}, {100, 199, 80}},
       join({done13, range(1023, 180), {"done"}, range(99, 90), {"done", "done"}})},
      // Partition 1 above block 0: its gap reaches down to block 0.
      {{{4, 99, 90}}, join({done14, range(1023, 94), {"done"}, range(3, 0), {"done"}})},
      // Overlapping data (partition 2 starts inside partition 1's data) deselects nothing there.
      {{{0, 99, 90}, {50, 199, 80}}, join({done13, range(1023, 130), {"done", "done", "done"}})},
      // No partition used.
      {{}, std::vector<std::string>(16, "done")},
  };
  for (const auto& c : cases) {
    SchemeHarness h({.dev_blocks = 1024});
    auto& m = h.Create(1);
    SetQmp(h, c.used);
    PartitionSet parts(kQmp, 16);
    parts.Read(m, 16, 1, kFile);
    h.host().select_log.clear();
    const auto gaps = parts.DeselectGaps(&h.host(), 1024);
    EXPECT_EQ(h.BlockSelectLog(), c.log);
    if (c.used.size() == 2 && c.used[1].start == 100) {
      EXPECT_EQ((std::vector<u32>{gaps[0], gaps[1], gaps[2]}), (std::vector<u32>{0, 10, 844}));
    }
  }

  // All 16 used: the last one's tail behind its data comes first, before its own gap.
  SchemeHarness h({.dev_blocks = 64});
  auto& m = h.Create(1);
  std::vector<bbm::kit::Window> all;
  for (u32 i = 0; i < 16; ++i) all.push_back({4 * i, 4 * i + 3, 3});
  all[15].length = 2;
  SetQmp(h, all);
  PartitionSet parts(kQmp, 16);
  parts.Read(m, 16, 1, kFile);
  h.host().select_log.clear();
  parts.DeselectGaps(&h.host(), 64);
  const auto& log = h.BlockSelectLog();
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ((std::vector<std::string>(log.begin(), log.begin() + 4)),
            (std::vector<std::string>{"1:63:0", "1:62:0", "1:59:0", "done"}));
  EXPECT_EQ(std::count(log.begin(), log.end(), "done"), 16);

  // Committed by the caller: the same selection without a BlockSelectDone.
  h.host().select_log.clear();
  parts.DeselectGaps(&h.host(), 64, false);
  EXPECT_EQ(std::count(log.begin(), log.end(), "done"), 0);
  EXPECT_EQ(log.size(), 17u);  // 2 behind the last data, 1 below each of partitions 2 to 16
}

TEST(KitPartitionSet, TailsAndTheAscendingPassOutsideTheWindows) {
  SchemeHarness h({.dev_blocks = 40});
  auto& m = h.Create(1);
  SetPart(h, "QMP", 1, 2, 9, 5);
  SetPart(h, "QMP", 2, 12, 35, 24);
  PartitionSet parts(kQmp, 2);
  parts.Read(m, 2, 1, kFile);
  h.host().select_log.clear();
  EXPECT_EQ(parts.DeselectTail(&h.host(), 0, 40), 3u);
  EXPECT_EQ(parts.DeselectTail(&h.host(), 1, 40), 0u);
  parts.DeselectOutside(&h.host(), 40);
  EXPECT_EQ(h.BlockSelectLog(),
            (std::vector<std::string>{"1:9:0", "1:8:0", "1:7:0", "1:0:0", "1:1:0", "1:10:0",
                                      "1:11:0", "1:36:0", "1:37:0", "1:38:0", "1:39:0"}));
  // A Length beyond the window deselects nothing, and an End beyond the device stops there.
  SetPart(h, "QMP", 1, 2, 9, 12);
  SetPart(h, "QMP", 2, 30, 45, 4);
  bbm::kit::PartitionFormat unchecked = kQmp;
  unchecked.endCheck = false;
  PartitionSet loose(unchecked, 2);
  loose.Read(m, 2, 1, kFile);
  h.host().select_log.clear();
  EXPECT_EQ(loose.DeselectTail(&h.host(), 0, 40), 0xFFFFFFFCu);  // as 32-bit arithmetic gives it
  loose.DeselectTail(&h.host(), 1, 40);
  EXPECT_EQ(h.BlockSelectLog(),
            (std::vector<std::string>{"1:39:0", "1:38:0", "1:37:0", "1:36:0", "1:35:0", "1:34:0"}));
}

// ---- maps ---------------------------------------------------------------------------------------

struct MapFixture {
  explicit MapFixture(std::vector<bbm::kit::Window> used, u32 dev = 64) : h({.dev_blocks = dev}) {
    h.Create(1);
    SetQmp(h, used);
    parts.Read(h.scheme(), 16, 1, kFile);
    EXPECT_TRUE(maps.Alloc(&h.host(), dev));
  }
  std::vector<u32> Entries(u32 s, u32 lo, u32 hi) {
    return std::vector<u32>(maps[s].get() + lo, maps[s].get() + hi + 1);
  }
  SchemeHarness h;
  PartitionSet parts{kQmp, 16};
  PartitionMaps maps;
};

TEST(KitPartitionMaps, EachWindowSkipsOnlyItsOwnBadBlocks) {
  MapFixture f({{10, 19, 8}, {20, 29, 10}});
  // Socket 0: a bad block at Start and one below it; socket 1: two adjacent; socket 3: below
  // and in the other window only.
  ASSERT_FALSE(f.h.Scan({{{9, 10}, {12, 13}, {}, {5, 25}}}));
  std::vector<std::string> reports;
  const auto hook = [&](u32 s, u32 i, u32 bad) {
    reports.push_back(std::to_string(s) + ":" + std::to_string(i) + ":" + std::to_string(bad));
    return false;
  };
  EXPECT_FALSE(f.maps.Build(f.h.scheme(), f.parts, {}, hook, kFile));
  EXPECT_EQ(f.Entries(0, 10, 12), (std::vector<u32>{11, 12, 13}));
  EXPECT_EQ(f.Entries(1, 10, 13), (std::vector<u32>{10, 11, 14, 15}));
  EXPECT_EQ(f.Entries(3, 10, 19), (std::vector<u32>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
  EXPECT_EQ(f.Entries(3, 24, 29), (std::vector<u32>{24, 26, 27, 28, 29, 30}));  // spills past End
  EXPECT_EQ(f.maps.bad(1, 0), 2u);
  EXPECT_EQ(f.maps.bad(3, 0), 0u);
  EXPECT_EQ(f.maps.bad(3, 1), 1u);
  // Partition 2 has no spare block, so one bad block in it is short; two in partition 1 are not.
  EXPECT_EQ(reports, (std::vector<std::string>{"3:1:1"}));
  u32 phys[4];
  f.maps.Translate(9, phys);
  EXPECT_EQ((std::vector<u32>(phys, phys + 4)), (std::vector<u32>(4, 0xFFFFFFFFu)));
  f.maps.Translate(64, phys);  // beyond the map
  EXPECT_EQ(phys[2], 0xFFFFFFFFu);
  f.maps.Translate(12, phys);
  EXPECT_EQ((std::vector<u32>(phys, phys + 4)), (std::vector<u32>{13, 14, 12, 12}));
}

TEST(KitPartitionMaps, ShortageRulesAndTheHostsAnswer) {
  struct Case {
    bbm::kit::Shortage rule;
    bbm::kit::Window part;
    std::vector<u32> bad;  // socket 1's
    u32 short_masks;       // bit s: socket s is reported
  };
  using bbm::kit::Shortage;
  const std::vector<Case> cases = {
      {Shortage::kOverSpare, {10, 19, 8}, {11, 12}, 0},  // bad = Size - Length passes
      {Shortage::kOverSpare, {10, 19, 8}, {11, 12, 13}, 2},
      {Shortage::kOverSpare, {10, 19, 12}, {11}, 0},  // Length above the window wraps
      {Shortage::kLengthOrOverSpare, {10, 19, 12}, {}, 0xF},
      {Shortage::kSignedOverSpare, {10, 19, 12}, {}, 0xF},
      // Length - Size at or past 2^31 wraps the signed count: short all the same.
      {Shortage::kSignedOverSpare, {10, 19, 0x8000000A}, {}, 0xF},
      {Shortage::kSignedOverSpare, {10, 19, 0xFFFFFFFF}, {11}, 0xF},
      {Shortage::kSignedOverSpare, {10, 19, 8}, {11, 12}, 0},
  };
  for (const auto& c : cases) {
    MapFixture f({c.part});
    ASSERT_FALSE(f.h.Scan({{{}, c.bad, {}, {}}}));
    MapRules rules;
    rules.shortage = c.rule;
    f.h.host().socket_fail_answer = false;  // "stop"
    const bool stop = f.maps.Build(
        f.h.scheme(), f.parts, rules,
        bbm::kit::NotEnoughBlocks(&f.h.host(), "Not enough blocks in partition %d on DUT%d \n"),
        kFile);
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.rule) << " " << c.bad.size());
    EXPECT_EQ(stop, c.short_masks != 0);
    std::vector<host::SocketFailRecord> want;
    for (u32 s = 0; s < 4; ++s)
      if (c.short_masks & (1u << s)) want.push_back({AlgorithmTypes::DEV_OP_MISC, 1u << s, 0, 1});
    EXPECT_EQ(f.h.host().socket_fails(), want);
    EXPECT_EQ(f.h.host().log_contains("Not enough blocks in partition 0 on DUT3 \n"),
              (c.short_masks & 2) != 0);
  }
}

TEST(KitPartitionMaps, RuleVariants) {
  // Identity preset, no spill past End for partition 0, a cursor moved down by an image offset.
  MapFixture f({{10, 13, 2}, {20, 23, 4}});
  ASSERT_FALSE(f.h.Scan({{{11, 12}, {}, {}, {}}}));
  MapRules rules;
  rules.presetIdentity = true;
  rules.noSpill = [](u32 i) { return i == 0; };
  f.maps.Build(f.h.scheme(), f.parts, rules, {}, kFile);
  EXPECT_EQ(f.Entries(0, 8, 15),
            (std::vector<u32>{8, 9, 10, 13, 0xFFFFFFFFu, 0xFFFFFFFFu, 14, 15}));
  EXPECT_EQ(f.Entries(1, 10, 13), (std::vector<u32>{10, 11, 12, 13}));

  // The cursor of partition 1 starts at 8; partition 0 starts below the offset: its blocks
  // from 12 on map from block 0.
  MapRules back;
  back.cursorBack = 12;
  f.maps.Build(f.h.scheme(), f.parts, back, {}, kFile);
  EXPECT_EQ(f.Entries(0, 20, 23), (std::vector<u32>{8, 9, 10, 11}));
  EXPECT_EQ(f.Entries(0, 10, 13), (std::vector<u32>{0xFFFFFFFFu, 0xFFFFFFFFu, 0, 1}));
  // A scheme's own entry per socket, after the walks.
  MapRules own;
  std::vector<u32> told;
  own.socketDone = [&](u32 s, BlockMap& map) {
    told.push_back(s);
    map[63] = 60 + s;
    return s == 2;
  };
  EXPECT_TRUE(f.maps.Build(f.h.scheme(), f.parts, own, {}, kFile));
  EXPECT_EQ(told, (std::vector<u32>{0, 1, 2, 3}));
  u32 phys[4];
  f.maps.Translate(63, phys);
  EXPECT_EQ((std::vector<u32>(phys, phys + 4)), (std::vector<u32>{60, 61, 62, 63}));
}

TEST(KitPartitionMaps, BoundChecksAndUnallocatedMaps) {
  MapFixture f({{10, 64, 8}});
  u32 phys[4];
  f.maps.Translate(10, phys);  // allocated, not yet built: all ones, not host memory as it came
  EXPECT_EQ((std::vector<u32>(phys, phys + 4)), (std::vector<u32>(4, 0xFFFFFFFFu)));
  ASSERT_FALSE(f.h.Scan({}));
  auto e = CatchHostError([&] { f.maps.Build(f.h.scheme(), f.parts, {}, {}, kFile); });
  EXPECT_EQ(e.number, 32u);
  EXPECT_EQ(e.text, "assert failed: endPart<m_dev_blocks");
  EXPECT_EQ(e.file, kFile);
  MapFixture g({{0x80000000u, 3, 1}});
  ASSERT_FALSE(g.h.Scan({}));
  EXPECT_EQ(CatchHostError([&] { g.maps.Build(g.h.scheme(), g.parts, {}, {}, kFile); }).text,
            "assert failed: logBlock>=0");
  MapRules unchecked;
  unchecked.checkBounds = false;
  EXPECT_FALSE(f.maps.Build(f.h.scheme(), f.parts, unchecked, {}, kFile));
  EXPECT_EQ(f.Entries(0, 60, 63), (std::vector<u32>{60, 61, 62, 63}));  // nothing past the map

  PartitionMaps none;  // never allocated: nothing is written, every answer is all ones
  EXPECT_FALSE(none.Build(f.h.scheme(), f.parts, unchecked, {}, kFile));
  none.Translate(10, phys);
  EXPECT_EQ(phys[0], 0xFFFFFFFFu);
}

}  // namespace
