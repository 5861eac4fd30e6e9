// QMP v21 En with BB Limitation 256P: the v2.1 partitions behind an image header and up to 256
// special areas, each given area's limit checked on every socket whether or not a partition of
// its number is in use; the partition count bounded by the areas.
#include "bbm/schemes/BBMgr_QMP_v21_En_with_BB_Limit_256P.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "partition_cases.h"

namespace {

using bbmtest::SchemeHarness;
using partcases::kNone;
using partcases::Part;

constexpr u32 kId = 0x160;
// Four pages of 528 words. The tests that set pages_per_block to 1 pass 528 to SetQmp21 instead,
// since the header offset has to come out as whole blocks of the geometry in use.
constexpr u32 kBlockWords = 4 * 528;

// Writes the three keys of area n and must run before Create. Start and End are both inclusive:
// area 200 below, 150 to 150, still counts block 150.
void SetArea(SchemeHarness& h, u32 n, u32 start, u32 end, u32 max) {
  const std::string k = "BBL Partition " + std::to_string(n) + " ";
  h.host().set_param(k + "Start", start);
  h.host().set_param(k + "End", end);
  h.host().set_param(k + "Maximum Num of BB Allowed", max);
}

TEST(QmpV21Limit256P, PartitionDataBehindTheHeader) {
  const std::vector<Part> parts = {{4, 19, 10}, {20, 40, 8}};
  SchemeHarness h({.dev_blocks = 64, .img_blocks = 64, .max_bad = 8});
  partcases::SetQmp21(h, parts, 4, kBlockWords);
  h.Create(kId);
  // Data is selected from Start plus the 4 header blocks, for Length blocks: partition 0 gives 4 +
  // 4 = 8 up to 17, partition 1 gives 20 + 4 = 24 up to 31.
  std::vector<u32> sel = partcases::Range(8, 17);
  for (u32 b : partcases::Range(24, 31)) sel.push_back(b);
  EXPECT_EQ(partcases::Selected(h, 64), sel);
  // Both partitions' selections belong to one series, so it is committed once, not once per
  // partition.
  EXPECT_EQ(std::count(h.BlockSelectLog().begin(), h.BlockSelectLog().end(), "done"), 1);
  for (const bbmtest::SocketLists& bad :
       {bbmtest::SocketLists{}, bbmtest::SocketLists{{{1}, {5, 19, 21}, {}, {20, 22}}}})
    h.ExpectLayout({bad, partcases::ExpectedMaps(64, parts, bad, 4)});
  ASSERT_FALSE(h.Scan({}));
  // With no bad block, logical 8, the first data block, lands on physical 4, the partition's
  // Start: the header takes no room on the device.
  EXPECT_EQ(h.Translation()[0][8], 4u);
}

TEST(QmpV21Limit256P, EveryGivenAreaIsChecked) {
  struct Case {
    const char* what;
    std::vector<u32> bad;  // socket index 3 (shown as 1)
    std::vector<std::string> log;
  };
  const auto area = [](u32 n) {
    return "Actual numbers of BB are over max number of BB allowed in the Special Area  " +
           std::to_string(n) + " on DUT1 \n";
  };
  // A count equal to the limit passes, so {3, 100} puts one block in area 1 and one in area 2
  // without a message. In the last case 11 bad blocks leave 9 good ones in the 20-block window,
  // short of the Length of 10, and the area's message comes before the partition's.
  const std::vector<Case> cases = {
      {"within the limits", {3, 100}, {}},
      {"area 1 with partition 0", {3, 7}, {area(1)}},
      {"area 2 beyond the partitions in use", {100, 101}, {area(2)}},
      {"area 200 beyond the partition count", {150}, {area(200)}},
      {"area 1 and a short partition 0",
       {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13},
       {area(1), "Not enough blocks in partition 0 on DUT1 \n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The allowance of 16 leaves room for the 11 bad blocks of the longest case.
    SchemeHarness h({.dev_blocks = 256, .img_blocks = 256, .pages_per_block = 1, .max_bad = 16});
    partcases::SetQmp21(h, {{0, 19, 10}}, 0, 528);
    SetArea(h, 1, 0, 19, 1);
    SetArea(h, 2, 100, 109, 1);
    SetArea(h, 200, 150, 150, 0);
    h.Create(kId);
    ASSERT_FALSE(h.Scan({{{}, {}, {}, c.bad}}));
    std::vector<std::string> log;
    for (const std::string& l : h.host().log())
      if (l.find("Special Area") != std::string::npos || l.find("Not enough") != std::string::npos)
        log.push_back(l);
    EXPECT_EQ(log, c.log);
    // Each message goes with one fail record; mask 0x8 is socket index 3.
    EXPECT_EQ(h.host().socket_fails(), std::vector<host::SocketFailRecord>(
                                           c.log.size(), {AlgorithmTypes::DEV_OP_MISC, 0x8, 0, 1}));
  }
  SchemeHarness h({.dev_blocks = 256, .img_blocks = 256, .pages_per_block = 1, .max_bad = 16});
  partcases::SetQmp21(h, {{0, 19, 10}}, 0, 528);
  SetArea(h, 256, 200, 255, 0);
  h.Create(kId);
  // A false answer from the host turns the exceeded limit into a failed scan, while the cases
  // above carry on after theirs.
  h.host().socket_fail_policy = [](const host::SocketFailRecord&) { return false; };
  EXPECT_TRUE(h.Scan({{{}, {}, {210}, {}}}));
}

TEST(QmpV21Limit256P, SettingErrors) {
  struct Case {
    const char* what;
    std::function<void(SchemeHarness&)> set;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"no partitions", [](SchemeHarness& h) { h.host().set_param("QMP Max Partitions", 0); },
       "Image Error: Number of Partitions set to 0."},
      {"more partitions than areas",
       [](SchemeHarness& h) { h.host().set_param("QMP Max Partitions", 257); },
       "QMP Max Partitions = 257 exceeds the 256 partitions the scheme holds"},
      {"half a block of header",
       [](SchemeHarness& h) { h.host().set_param("QMP Data Offset", 1000); },
       "This algorithm only supports data beginning at a block offset."},
      {"area end past the device", [](SchemeHarness& h) { SetArea(h, 256, 10, 1025, 1); },
       "BBL Partition End Address exceeds device size."},
      {"partition end past the device",
       [](SchemeHarness& h) { h.host().set_param("QMP Partition 0 End", 1025); },
       "Partition End Address exceeds device size."},
      // No walk would reach the data kept selected, and the size wraps past the shortage test.
      {"a window running downward", partcases::SetQmp21Downward,
       "QMP Partition 0 End lies below QMP Partition 0 Start"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // With 1024 blocks, 257 partitions would fit the device, so that case can only be refused by
    // the bound of 256.
    SchemeHarness h({.dev_blocks = 1024, .img_blocks = 1024, .pages_per_block = 1});
    partcases::SetQmp21(h, {{0, 19, 10}}, 1, 528);
    // Runs on top of valid settings and before Create, so each case upsets just the setting it
    // names.
    c.set(h);
    h.ExpectError([&] { h.Create(kId); }, 553, c.text);
  }
}

}  // namespace
