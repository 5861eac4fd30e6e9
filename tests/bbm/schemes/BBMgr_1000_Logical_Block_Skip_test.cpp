// "1000 Logical Block Skip": zones of 1024 blocks, zone 0 taking image blocks 0 to 1000, and a
// limit of 22 bad blocks per zone.
#include "bbm/schemes/BBMgr_1000_Logical_Block_Skip.h"

#include <gtest/gtest.h>

#include <vector>

#include "zone_cases.h"

namespace {

using bbmtest::SchemeHarness;
using zonecases::Spread;

constexpr u32 kId = 21;

TEST(LogicalBlock1000Scheme, LayoutPerSocket) {
  SchemeHarness h(zonecases::TwoZones());
  auto& x = h.Create(kId);
  EXPECT_EQ(x.NumBlocksProgGet(), 2001u);
  EXPECT_EQ(x.NumBlocksReadGet(), 2001u);
  ASSERT_FALSE(h.Scan({}));
  const auto map = h.Translation();
  for (auto [l, p] : {std::pair{1000u, 1000u}, {1001u, 1024u}, {2000u, 2023u}})
    EXPECT_EQ(map[0][l], p);
  zonecases::ExpectZoneLayout(h, 1001);
}

TEST(LogicalBlock1000Scheme, MoreThan22BadBlocksInAZoneFailTheSocket) {
  SchemeHarness h(zonecases::TwoZones());
  h.Create(kId);
  // 23 in zone 1 on socket 2, 23 in zone 0 and 30 in zone 1 on socket 0: one line each.
  std::vector<u32> s0 = Spread(100, 23);
  for (u32 b : Spread(1100, 30)) s0.push_back(b);
  EXPECT_FALSE(h.Scan({{s0, Spread(1024, 22), Spread(1500, 23), Spread(1, 22)}}));
  EXPECT_EQ(h.host().log_text().find("Too many bad blocks in DUT1 (Zone 1"), std::string::npos);
  EXPECT_TRUE(h.host().log_contains("Too many bad blocks in DUT1 (Zone 0: 23 blks)"));
  EXPECT_TRUE(h.host().log_contains("Too many bad blocks in DUT3 (Zone 1: 23 blks)"));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x1, 0, 1},
                                                 {AlgorithmTypes::DEV_OP_MISC, 0x4, 0, 1}}));
  h.host().socket_fail_answer = false;
  EXPECT_TRUE(h.Scan({{{}, {}, {}, Spread(2000, 23)}}));
}

TEST(LogicalBlock1000Scheme, CountsAndGeometry) {
  {
    SchemeHarness h(zonecases::TwoZones(1500));
    EXPECT_EQ(h.Create(kId).NumBlocksProgGet(), 1500u);
  }
  {
    // 2560 blocks: two zones and a tail; the tail takes image blocks past zone 1.
    SchemeHarness h({.dev_blocks = 2560, .img_blocks = 3000, .pages_per_block = 1});
    EXPECT_EQ(h.Create(kId).NumBlocksProgGet(), 2560u - 47u);
  }
  zonecases::ExpectTooFewBlocksIsAnError(kId);
}

TEST(LogicalBlock1000Scheme, MarkOffsetOption) {
  {
    SchemeHarness h({.main_words = 2048, .spare_words = 64});
    h.host().set_param("Bad Block Marker Offset", 1);
    EXPECT_EQ(h.Construct(kId).GetBadBlockMarkOffset(), 53u);
    h.host().set_param("Bad Block Marker Offset", 2);
    EXPECT_EQ(h.Construct(kId).GetBadBlockMarkOffset(), 0u);
  }
  SchemeHarness h;  // 512-word pages
  h.host().set_param("Bad Block Marker Offset", 1);
  h.ExpectError([&] { h.Construct(kId); }, 553, "Invalid setting for \"BB Marker Offset\"");
}

}  // namespace
