// "1000 Logical Block Skip 2.0": zones of 1024 blocks taking 1000 image blocks each; a zone
// whose image blocks would run past its end fails the socket.
#include "bbm/schemes/BBMgr_1000_Logical_Block_Skip_2.h"

#include <gtest/gtest.h>

#include <vector>

#include "zone_cases.h"

namespace {

using bbmtest::SchemeHarness;
using zonecases::Spread;

constexpr u32 kId = 54;

TEST(LogicalBlock1000V2Scheme, LayoutPerSocket) {
  SchemeHarness h(zonecases::TwoZones());
  auto& x = h.Create(kId);
  EXPECT_EQ(x.NumBlocksProgGet(), 2000u);
  EXPECT_EQ(x.NumBlocksReadGet(), 2000u);
  ASSERT_FALSE(h.Scan({}));
  const auto map = h.Translation();
  for (auto [l, p] : {std::pair{999u, 999u}, {1000u, 1024u}, {1999u, 2023u}})
    EXPECT_EQ(map[0][l], p);
  zonecases::ExpectZoneLayout(h, 1000);
}

// 24 bad blocks fit a zone's slack: its last image block lands on its last block. One more
// would put that image block into the next zone's first block, which that zone's first image
// block takes as well; the socket fails instead.
TEST(LogicalBlock1000V2Scheme, AZoneItsImageWouldOverrunFailsTheSocket) {
  SchemeHarness h(zonecases::TwoZones());
  h.Create(kId);
  const bbmtest::SocketLists fit = {{Spread(10, 24), {}, Spread(1030, 24), {}}};
  ASSERT_FALSE(h.Scan(fit));
  EXPECT_TRUE(h.host().socket_fails().empty());
  const auto map = h.Translation();
  EXPECT_EQ(map[0][999], 1023u);
  EXPECT_EQ(map[2][1999], 2047u);

  EXPECT_FALSE(h.Scan({{Spread(10, 25), Spread(1030, 25), {}, Spread(1, 24)}}));
  EXPECT_TRUE(h.host().log_contains("Too many bad blocks in DUT1 (Zone 0: 25 blks)"));
  EXPECT_TRUE(h.host().log_contains("Too many bad blocks in DUT2 (Zone 1: 25 blks)"));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x1, 0, 1},
                                                 {AlgorithmTypes::DEV_OP_MISC, 0x2, 0, 1}}));
  h.host().socket_fail_answer = false;
  EXPECT_TRUE(h.Scan({{{}, {}, Spread(1, 25), {}}}));
}

// Only the image blocks programmed count: a short image leaves a zone room for more.
TEST(LogicalBlock1000V2Scheme, AShortImageLeavesTheZoneRoom) {
  SchemeHarness h(zonecases::TwoZones(990));
  h.Create(kId);
  ASSERT_FALSE(h.Scan({{Spread(100, 34), {}, {}, {}}}));
  EXPECT_TRUE(h.host().socket_fails().empty());
  EXPECT_EQ(h.Translation()[0][989], 1023u);
}

TEST(LogicalBlock1000V2Scheme, Geometry) {
  zonecases::ExpectTooFewBlocksIsAnError(kId);
  SchemeHarness h({.main_words = 2048, .spare_words = 64});
  h.host().set_param("Bad Block Marker Offset", 1);  // not this scheme's option
  EXPECT_EQ(h.Construct(kId).GetBadBlockMarkOffset(), 0u);
}

}  // namespace
