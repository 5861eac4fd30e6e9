// QMP v2.1 with per-partition bad-block limits: the partitions behind an image header, the walk
// from Start - header, the shortage and limit reports for the active sockets, the maps of the
// inactive ones kept, the mark list and the errors.
#include "bbm/schemes/BBMgr_QualcommMPF_21_MaxBB.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "partition_cases.h"

namespace {

using bbmtest::SchemeHarness;
using partcases::ExpectNothingPastTheDevice;
using partcases::kFarAboveLengths;
using partcases::kNone;
using partcases::Part;

constexpr u32 kId = 0x13c;
const bbmtest::Geometry kGeo{.dev_blocks = 64, .img_blocks = 64, .max_bad = 16};
constexpr u32 kBlockWords = 4 * 528;

void SetParts21(SchemeHarness& h, const std::vector<Part>& parts, const std::vector<u32>& limits,
                u32 header_blocks) {
  partcases::SetQmp21(h, parts, header_blocks, kBlockWords);
  for (u32 j = 0; j < parts.size(); ++j)
    h.host().set_param("QMP Partition " + std::to_string(j) + " Attribute", limits[j]);
}

TEST(QmpV21MaxBb, PartitionDataBehindTheHeader) {
  const std::vector<Part> parts = {{2, 19, 10}, {20, 40, 8}};
  for (u32 header : {0u, 2u}) {
    SCOPED_TRACE(header);
    SchemeHarness h(kGeo);
    SetParts21(h, parts, {5, kNone}, header);
    h.Create(kId);
    std::vector<u32> sel = partcases::Range(2 + header, 11 + header);
    for (u32 b : partcases::Range(20 + header, 27 + header)) sel.push_back(b);
    EXPECT_EQ(partcases::Selected(h, 64), sel);
    EXPECT_EQ(std::count(h.BlockSelectLog().begin(), h.BlockSelectLog().end(), "done"), 1);
    for (const bbmtest::SocketLists& bad :
         {bbmtest::SocketLists{}, bbmtest::SocketLists{{{1}, {5, 19, 21}, {}, {22}}}})
      h.ExpectLayout({bad, partcases::ExpectedMaps(64, parts, bad, header)});
    if (header == 2) {
      // Image block 4, the first of partition 0's data, lands on its window's first good block.
      ASSERT_FALSE(h.Scan({{{}, {2}, {}, {}}}));
      EXPECT_EQ(h.Translation()[0][4], 2u);
      EXPECT_EQ(h.Translation()[1][4], 3u);
    }
  }
}

TEST(QmpV21MaxBb, LimitsAndShortageFailTheActiveSockets) {
  struct Case {
    const char* what;
    std::vector<u32> bad;  // socket index 0
    bool fails;
  };
  // Partition 0: 100 blocks, 50 of data, at most 5 bad; partition 1 without a limit.
  const std::vector<Case> cases = {
      {"at the limit", {1, 2, 3, 4, 5}, false},
      {"one over the limit, 94 good blocks left", {1, 2, 3, 4, 5, 6}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h({.dev_blocks = 256, .img_blocks = 256, .pages_per_block = 1, .max_bad = 16});
    partcases::SetQmp21(h, {{0, 99, 50}, {100, 199, 95}}, 0, 528);
    h.host().set_param("QMP Partition 0 Attribute", 5);
    h.host().set_param("QMP Partition 1 Attribute", kNone);
    h.Create(kId);
    ASSERT_FALSE(h.Scan({{c.bad, {}, {}, {}}}));
    if (c.fails) {
      EXPECT_EQ(h.host().log().back(), "Not enough blocks in partition 0 on Skt4 \n");
      EXPECT_EQ(h.host().socket_fails(),
                (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x1, 0, 1}}));
    } else {
      EXPECT_TRUE(h.host().socket_fails().empty());
    }
  }
  // Short of spare blocks in a partition without a limit: one report.
  SchemeHarness h({.dev_blocks = 256, .img_blocks = 256, .pages_per_block = 1, .max_bad = 16});
  partcases::SetQmp21(h, {{0, 99, 50}, {100, 199, 95}}, 0, 528);
  h.host().set_param("QMP Partition 0 Attribute", kNone);
  h.host().set_param("QMP Partition 1 Attribute", 2);
  h.Create(kId);
  ASSERT_FALSE(h.Scan({{{}, {}, {}, {100, 101, 102, 103, 104, 105}}}));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x8, 0, 1}}));
  EXPECT_EQ(h.host().log().back(), "Not enough blocks in partition 1 on Skt1 \n");
}

// A Length so far above its window that the signed spare count wraps still fails each active
// socket, one without a bad block in the window too, with one report each; an inactive one is
// not reported and keeps its map.
TEST(QmpV21MaxBb, ALengthFarAboveItsWindowFailsEveryActiveSocket) {
  for (const u32 length : kFarAboveLengths) {
    SCOPED_TRACE(length);
    SchemeHarness h(kGeo);
    SetParts21(h, {{0, 31, 20}, {32, 63, length}}, {kNone, kNone}, 0);
    h.Create(kId);
    ASSERT_FALSE(h.Scan({}));
    const bbmtest::SocketLists before = h.Translation();
    h.host().clear_socket_fails();
    h.SetActiveSockets(0x7);
    EXPECT_FALSE(h.Scan({{{40}, {}, {33, 34}, {35}}}));
    EXPECT_EQ(h.host().socket_fails(),
              (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x1, 0, 1},
                                                   {AlgorithmTypes::DEV_OP_MISC, 0x2, 0, 1},
                                                   {AlgorithmTypes::DEV_OP_MISC, 0x4, 0, 1}}));
    EXPECT_EQ(h.host().log().back(), "Not enough blocks in partition 1 on Skt2 \n");
    EXPECT_EQ(h.Translation()[3], before[3]);
    ExpectNothingPastTheDevice(h);
  }
}

TEST(QmpV21MaxBb, AnInactiveSocketKeepsItsMap) {
  SchemeHarness h(kGeo);
  const std::vector<Part> parts = {{0, 31, 20}, {32, 63, 20}};
  SetParts21(h, parts, {0, 0}, 0);
  h.Create(kId);
  ASSERT_FALSE(h.Scan({}));
  const bbmtest::SocketLists before = h.Translation();
  h.SetActiveSockets(0x5);
  // Socket 1's bad blocks exceed the limits but the socket is out of the job.
  ASSERT_FALSE(h.Scan({{{3}, {4, 40}, {}, {}}}));
  const bbmtest::SocketLists after = h.Translation();
  EXPECT_EQ(after[1], before[1]);
  EXPECT_EQ(after[3], before[3]);
  EXPECT_EQ(after[0], partcases::ExpectedMap(64, parts, {3}));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x1, 0, 1}}));
}

TEST(QmpV21MaxBb, MarkListAndErrors) {
  {
    SchemeHarness h({.dev_blocks = 16, .img_blocks = 16});
    partcases::SetQmp21(h, {{0, 9, 4}}, 0, kBlockWords);
    h.host().set_param("QMP Partition 0 Attribute", kNone);
    h.host().set_param("BB Mark position", 0);
    BadBlockMgr& x = h.Create(kId);
    std::vector<u16> want(64, 0);
    want[0] = want[5] = 3;
    want[63] = 15;
    ASSERT_TRUE(x.HasSpecialBBmark());
    EXPECT_EQ(std::vector<u16>(x.GetSpecialBBmark(), x.GetSpecialBBmark() + 64), want);
  }
  struct Case {
    const char* what;
    std::function<void(SchemeHarness&)> set;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"no partitions", [](SchemeHarness& h) { h.host().set_param("QMP Max Partitions", 0); },
       "Image Error: Number of Partitions set to 0."},
      {"half a block of header",
       [](SchemeHarness& h) { h.host().set_param("QMP Data Offset", 1000); },
       "This algorithm only supports data beginning at a block offset."},
      {"partition end past the device",
       [](SchemeHarness& h) { h.host().set_param("QMP Partition 0 End", 65); },
       "Partition End Address exceeds device size."},
      {"a header pushing the data past the window",
       [](SchemeHarness& h) { h.host().set_param("QMP Data Offset", 11 * kBlockWords); },
       "QMP Partition 0 Length with a data offset of 11 blocks exceeds the 20 blocks of its "
       "partition"},
      // No walk would reach the data kept selected, and the size wraps past the shortage test.
      {"a window running downward", partcases::SetQmp21Downward,
       "QMP Partition 0 End lies below QMP Partition 0 Start"},
      {"missing limit", [](SchemeHarness& h) { h.host().clear_param("QMP Partition 0 Attribute"); },
       "Missing parameter: QMP Partition 0 Attribute"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(kGeo);
    SetParts21(h, {{0, 19, 10}}, {kNone}, 1);
    c.set(h);
    h.ExpectError([&] { h.Create(kId); }, 553, c.text);
  }
}

}  // namespace
