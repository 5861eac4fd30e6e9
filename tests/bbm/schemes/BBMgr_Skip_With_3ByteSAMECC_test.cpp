// Skip With 3ByteSAMECC: the QMP partition template (no order checks) with a mark list of one
// entry per spare byte.
#include "bbm/schemes/BBMgr_Skip_With_3ByteSAMECC.h"

#include <gtest/gtest.h>

#include "qmp_cases.h"

namespace {

using bbmtest::SchemeHarness;

constexpr u32 kId = 295;

TEST(Skip3ByteSamEccScheme, TheTemplate) {
  qmpcases::ExpectTemplateBehaviour(kId, 16, "QMP Partition",
                                    {.dev_blocks = 64, .img_blocks = 64, .max_bad = 8});
}

TEST(Skip3ByteSamEccScheme, UnorderedEntriesAndTheirWalk) {
  // Entry 1 used, entry 2 not, entry 3 used: accepted, entry 3 mapped; blocks in no partition
  // have no translation; a window of 8-11 with bad blocks 10 and 12 maps to 8, 9, 11, 13.
  SchemeHarness h({.dev_blocks = 64, .img_blocks = 64, .max_bad = 8});
  qmpcases::SetQmp(h, {{0, 5, 4}, {qmpcases::kNone, qmpcases::kNone, 0}, {8, 15, 4}});
  h.Create(kId);
  ASSERT_FALSE(h.Scan({{{}, {10, 12}, {}, {}}}));
  const bbmtest::SocketLists map = h.Translation();
  EXPECT_EQ(std::vector<u32>(map[0].begin() + 8, map[0].begin() + 12),
            (std::vector<u32>{8, 9, 10, 11}));
  EXPECT_EQ(std::vector<u32>(map[1].begin() + 8, map[1].begin() + 12),
            (std::vector<u32>{8, 9, 11, 13}));
  for (const u32 l : {6u, 7u, 16u, 63u}) EXPECT_EQ(map[0][l], qmpcases::kNone) << l;
}

TEST(Skip3ByteSamEccScheme, ALengthAboveItsWindowFailsEverySocket) {
  // Window 8-15 with a Length of 20: the unsigned spare count wraps, but the window cannot hold
  // the Length on any socket; two bad blocks in it would push data past the device end.
  SchemeHarness h({.dev_blocks = 16, .img_blocks = 16, .max_bad = 4});
  qmpcases::SetQmp(h, {{0, 7, 6}, {8, 15, 20}});
  h.Create(kId);
  ASSERT_FALSE(h.Scan({{{}, {}, {9, 10}, {}}}));
  EXPECT_TRUE(h.host().log_contains("Not enough blocks in partition 1 on SKT 2 \n"));
  EXPECT_EQ(h.host().socket_fails().size(), 4u);
  h.Program();  // strict: no page past the device
}

TEST(Skip3ByteSamEccScheme, SelectedBlocksWalkedPastTheDeviceGetNoBlock) {
  // Entry 10's data (10-19) keeps entry 1's blocks 10-15 selected; bad blocks 9 and 10 push
  // entry 1's logical 14 and 15 past the device end.
  SchemeHarness h({.dev_blocks = 16, .img_blocks = 16, .max_bad = 4});
  std::vector<qmpcases::Part> parts(9, {qmpcases::kNone, qmpcases::kNone, 0});
  parts[0] = {0, 15, 6};
  parts.push_back({10, 10, 10});
  qmpcases::SetQmp(h, parts);
  h.Create(kId);
  ASSERT_FALSE(h.Scan({{{}, {}, {9, 10}, {}}}));
  const bbmtest::SocketLists map = h.Translation();
  EXPECT_EQ(map[2][14], qmpcases::kNone);
  EXPECT_EQ(map[2][15], qmpcases::kNone);
  h.Program();  // strict: nothing past the device
}

TEST(Skip3ByteSamEccScheme, TheMarkListHasOneEntryPerSpareByte) {
  qmpcases::ExpectMarkLists(
      kId, {
               {"x8 512 + 16", 512, 16, 8, 0, 0, 0, {{0, 3}, {5, 3}}},
               {"x16 1024 + 32 offset 2 masks 1", 1024, 32, 16, 1, 2, 1, {{0, 3}, {2, 3}}},
               {"x16 256 + 8 offset 2 masks 2", 256, 8, 16, 1, 2, 2, {{0, 5}, {2, 5}, {5, 5}}},
           });
  SchemeHarness h({.dev_blocks = 16, .img_blocks = 16, .main_words = 1024});
  qmpcases::SetQmp(h, {});
  h.ExpectError([&] { h.Create(kId); }, 553, "Page Size is not supported");
}

}  // namespace
