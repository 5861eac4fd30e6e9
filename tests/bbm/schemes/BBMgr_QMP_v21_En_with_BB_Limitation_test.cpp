// QMP v21 En with BB Limitation: the v2.1 partitions behind an image header, maps preset to all
// ones, the walk from Start - D, and the special areas' bad-block limits.
#include "bbm/schemes/BBMgr_QMP_v21_En_with_BB_Limitation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "partition_cases.h"

namespace {

using bbmtest::SchemeHarness;
using partcases::ExpectNothingPastTheDevice;
using partcases::FailMasks;
using partcases::kFarAboveLengths;
using partcases::kNone;
using partcases::Part;

constexpr u32 kId = 298;
const bbmtest::Geometry kGeo{.dev_blocks = 64, .img_blocks = 64, .max_bad = 8};
constexpr u32 kBlockWords = 4 * 528;

void SetUp21(SchemeHarness& h, const std::vector<Part>& parts, u32 header_blocks) {
  partcases::SetQmp21(h, parts, header_blocks, kBlockWords);
}

void SetArea(SchemeHarness& h, u32 n, u32 start, u32 end, u32 max) {
  const std::string k = "BBL Partition " + std::to_string(n) + " ";
  h.host().set_param(k + "Start", start);
  h.host().set_param(k + "End", end);
  h.host().set_param(k + "Maximum Num of BB Allowed", max);
}

// Socket map with a header of d blocks: logical Start + i goes to physical Start - d + i while
// that lies below Start (none below block 0), then to the good blocks from Start on.
std::vector<u32> HeaderMap(const std::vector<Part>& parts, const std::vector<u32>& bad, u32 d) {
  const std::set<u32> is_bad(bad.begin(), bad.end());
  std::vector<u32> map(64, kNone);
  for (const Part& p : parts) {
    u32 phys = p.start;
    for (u32 l = p.start; l <= p.end; ++l) {
      if (l - p.start < d) {
        if (l >= d) map[l] = l - d;
        continue;
      }
      while (is_bad.count(phys)) ++phys;
      map[l] = phys++;
    }
  }
  return map;
}

TEST(QmpV21LimitationScheme, PartitionDataBehindTheHeader) {
  SchemeHarness h(kGeo);
  // D = 2: partition 0 starts below the header, its data (logical 2 to 11) from block 0 on;
  // partition 1's data (logical 22 to 29) from block 20 on.
  const std::vector<Part> parts = {{0, 19, 10}, {20, 40, 8}};
  SetUp21(h, parts, 2);
  h.Create(kId);
  std::vector<u32> sel = partcases::Range(2, 11);
  for (u32 b : partcases::Range(22, 29)) sel.push_back(b);
  EXPECT_EQ(partcases::Selected(h, 64), sel);
  EXPECT_EQ(std::vector<std::string>(h.BlockSelectLog().begin(), h.BlockSelectLog().begin() + 2),
            (std::vector<std::string>{"1:0:0", "1:1:0"}));
  EXPECT_EQ(std::count(h.BlockSelectLog().begin(), h.BlockSelectLog().end(), "done"), 1);
  for (const bbmtest::SocketLists& bad :
       {bbmtest::SocketLists{{{}, {0, 5, 19, 21}, {1}, {20, 22, 23}}},
        bbmtest::SocketLists{{{0, 1, 2}, {18}, {41, 42}, {9, 10, 11}}}}) {
    bbmtest::SocketLists want;
    for (u32 s = 0; s < 4; ++s) want[s] = HeaderMap(parts, bad[s], 2);
    h.ExpectLayout({bad, want});
  }
  EXPECT_EQ(h.Translation()[0][2], 3u);  // behind the bad blocks 0 to 2
  EXPECT_EQ(h.Translation()[0][50], kNone);
}

TEST(QmpV21LimitationScheme, SpecialAreaLimits) {
  struct Case {
    const char* what;
    std::vector<u32> bad;  // socket index 1
    std::vector<std::string> log;
  };
  const std::string area1 =
      "Actual numbers of BB are over max number of BB allowed in the Special Area  1 on DUT3 \n";
  const std::string area2 =
      "Actual numbers of BB are over max number of BB allowed in the Special Area  2 on DUT3 \n";
  const std::string short0 = "Not enough blocks in partition 0 on DUT3 \n";
  const std::vector<Case> cases = {
      {"one allowed", {3}, {}},
      {"two in area 1", {3, 7}, {area1}},
      {"area 1 and a short partition 0", {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, {area1, short0}},
      {"area 2 holds no limit of its own when absent", {25, 26, 27}, {}},
      {"area 2 limit 0", {45}, {area2}},
      {"partition 17 has no area", {60}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h({.dev_blocks = 64, .img_blocks = 64, .max_bad = 16});
    std::vector<Part> parts = {{0, 19, 10}, {20, 39, 10}};
    for (u32 j = 2; j < 17; ++j) parts.push_back({kNone, kNone, 0});
    parts.push_back({50, 63, 4});
    SetUp21(h, parts, 0);
    SetArea(h, 1, 0, 19, 1);
    if (std::string(c.what).find("limit 0") != std::string::npos) SetArea(h, 2, 40, 49, 0);
    h.Create(kId);
    ASSERT_FALSE(h.Scan({{{}, c.bad, {}, {}}}));
    std::vector<std::string> log;
    for (const std::string& l : h.host().log())
      if (l.find("Special Area") != std::string::npos || l.find("Not enough") != std::string::npos)
        log.push_back(l);
    EXPECT_EQ(log, c.log);
    EXPECT_EQ(h.host().socket_fails(), std::vector<host::SocketFailRecord>(
                                           c.log.size(), {AlgorithmTypes::DEV_OP_MISC, 0x2, 0, 1}));
    // The mapping is built in every case.
    EXPECT_EQ(h.Translation()[0][0], 0u);
  }
  // The host's stop at a limit fails the scan.
  SchemeHarness h(kGeo);
  SetUp21(h, {{0, 19, 10}}, 0);
  SetArea(h, 1, 0, 19, 0);
  h.Create(kId);
  h.host().socket_fail_policy = [](const host::SocketFailRecord&) { return false; };
  EXPECT_TRUE(h.Scan({{{}, {}, {4}, {}}}));
}

// A Length so far above its window that the signed spare count wraps still fails every socket,
// one without a bad block in the window too (the family's rule for a Length above its window),
// and no walk sends a block past the device.
TEST(QmpV21LimitationScheme, ALengthFarAboveItsWindowFailsEverySocket) {
  for (const u32 length : kFarAboveLengths) {
    SCOPED_TRACE(length);
    SchemeHarness h(kGeo);
    SetUp21(h, {{0, 31, 20}, {32, 63, length}}, 0);
    h.Create(kId);
    EXPECT_FALSE(h.Scan({{{40}, {}, {33, 34}, {}}}));
    EXPECT_EQ(FailMasks(h), (std::vector<u32>{1, 2, 4, 8}));
    EXPECT_EQ(h.host().log().back(), "Not enough blocks in partition 1 on DUT1 \n");
    ExpectNothingPastTheDevice(h);
  }
}

TEST(QmpV21LimitationScheme, SettingErrors) {
  struct Case {
    const char* what;
    std::function<void(SchemeHarness&)> set;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"no partitions", [](SchemeHarness& h) { h.host().set_param("QMP Max Partitions", 0); },
       "Image Error: Number of Partitions set to 0."},
      {"more partitions than blocks",
       [](SchemeHarness& h) { h.host().set_param("QMP Max Partitions", 65); },
       "QMP Max Partitions = 65 exceeds the device's 64 blocks"},
      {"half a block of header",
       [](SchemeHarness& h) { h.host().set_param("QMP Data Offset", kBlockWords / 2); },
       "This algorithm only supports data beginning at a block offset."},
      {"partition end past the device",
       [](SchemeHarness& h) { h.host().set_param("QMP Partition 0 End", 65); },
       "Partition End Address exceeds device size."},
      {"area end past the device", [](SchemeHarness& h) { SetArea(h, 3, 10, 65, 1); },
       "BBL Partition End Address exceeds device size."},
      {"area end on the device end", [](SchemeHarness& h) { SetArea(h, 3, 10, 64, 1); }, ""},
      // No walk would reach the data kept selected, and the size wraps past the shortage test.
      {"a window running downward", partcases::SetQmp21Downward,
       "QMP Partition 0 End lies below QMP Partition 0 Start"},
      {"missing key", [](SchemeHarness& h) { h.host().clear_param("QMP Partition 0 Length"); },
       "Missing parameter: QMP Partition 0 Length"},
      // The data of partition 0 (logical 1 to 10) would pass its End into partition 1's
      // window, whose walk gives them the blocks below its Start, bad ones too.
      {"data past the window's end",
       [](SchemeHarness& h) {
         SetUp21(h, {{0, 9, 10}, {10, 19, 5}}, 1);
       },
       "QMP Partition 0 Length with a data offset of 1 blocks exceeds the 10 blocks of its "
       "partition"},
      {"windows sharing a block",
       [](SchemeHarness& h) {
         SetUp21(h, {{0, 19, 10}, {19, 30, 5}}, 1);
       },
       "QMP Partition 1 Start to QMP Partition 1 End overlaps QMP Partition 0 Start to QMP "
       "Partition 0 End"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(kGeo);
    SetUp21(h, {{0, 19, 10}}, 1);
    c.set(h);
    if (c.text.empty()) {
      h.Create(kId);
    } else {
      h.ExpectError([&] { h.Create(kId); }, 553, c.text);
    }
  }
}

TEST(QmpV21LimitationScheme, MarkPositions) {
  struct Case {
    bbmtest::Geometry g;
    u32 position;
    std::vector<std::pair<u32, u16>> marks;
  };
  for (const Case& c : std::vector<Case>{
           {{.dev_blocks = 16, .img_blocks = 16, .main_words = 2048, .spare_words = 64},
            5,
            {{0, 3}, {5, 3}}},
           {{.dev_blocks = 16,
           .img_blocks = 16,
           .main_words = 1024,
           .spare_words = 32,
           .bus_width = 16},
            11,
            {{0, 1}, {5, 1}}},
           {{.dev_blocks = 16, .img_blocks = 16}, 2, {{5, 3}, {2, 3}}}}) {
    SchemeHarness h(c.g);
    h.host().set_param("QMP Max Partitions", 1);
    h.host().set_param("QMP Data Offset", 0);
    partcases::SetParts(h, {{0, 9, 4}}, 1, 0);
    h.host().set_param("BB Mark position", c.position);
    BadBlockMgr& x = h.Create(kId);
    std::vector<u16> want(64, 0);
    for (auto [at, code] : c.marks) want[at] = code;
    want[63] = 15;
    ASSERT_TRUE(x.HasSpecialBBmark());
    EXPECT_EQ(std::vector<u16>(x.GetSpecialBBmark(), x.GetSpecialBBmark() + 64), want);
  }
}

}  // namespace
