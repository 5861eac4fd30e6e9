// "PAN No Map Config style": the image in the boot storage area, bad blocks of its used part
// replaced from the top of the area down, the area's allowance from a host parameter.
#include "bbm/schemes/BBMgr_PAN_No_Map_Config.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "image_pages.h"

namespace {

using bbmtest::Layout;
using bbmtest::SchemeHarness;
constexpr u32 kId = 169;

bbmtest::Geometry Pan512(u32 img = 30, u32 max = 40) {
  return {.dev_blocks = 1100,
          .img_blocks = img,
          .pages_per_block = 32,
          .max_bad = max,
          .main_words = 512,
          .spare_words = 16};
}

// Block k of the used part in place, or the next good block counted down from B - 1 for the
// l-th bad one (counted one block at a time here).
std::vector<u32> Expected(const std::vector<u32>& badList, u32 blocks, u32 area, u32 used) {
  const std::set<u32> bad(badList.begin(), badList.end());
  std::vector<u32> map(blocks);
  u32 next = area;
  for (u32 k = 0; k < blocks; ++k) {
    map[k] = k;
    if (!bad.count(k) || k >= used) continue;
    do --next;
    while (bad.count(next));
    map[k] = next;
  }
  return map;
}

TEST(PanNoMapConfigScheme, BootAreaByGeometry) {
  struct Case {
    u32 mainWords, pages, area, reserve;
  };
  for (const Case c : {Case{512, 32, 1024, 32}, Case{2048, 64, 512, 32}, Case{4096, 64, 256, 16}}) {
    SchemeHarness h({.dev_blocks = 1100,
                     .img_blocks = 5000,
                     .pages_per_block = c.pages,
                     .max_bad = 20,
                     .main_words = c.mainWords,
                     .spare_words = 16});
    auto& x = h.Construct(kId);
    auto& p = h.as<BBMgrPAN_No_Map_Config>();
    EXPECT_EQ(p.bootAreaBlocks, c.area);
    EXPECT_EQ(p.bootReserveBlocks, c.reserve);
    EXPECT_EQ(p.bootBadAllowed, c.reserve);
    EXPECT_EQ(x.NumBlocksProgGet(), c.area - c.reserve);
    EXPECT_EQ(x.NumBlocksReadGet(), c.area - c.reserve);
  }
  for (const u32 pages : {128u, 32u}) {
    SchemeHarness h({.dev_blocks = 1100, .pages_per_block = pages, .main_words = 2048});
    h.ExpectError([&] { h.Construct(kId); }, 40,
                  "Device with these parameters is not found in table");
  }
}

// Bad blocks 10, 20 and 1023: 10 to 1022, 20 to 1021, the reserve blocks in place. The blocks
// from 992 to the device end are taken out of the program list.
TEST(PanNoMapConfigScheme, LayoutPerSocket) {
  SchemeHarness h(Pan512());
  h.Create(kId);
  const auto& log = h.BlockSelectLog();
  ASSERT_EQ(log.size(), 1100u - 992u);
  EXPECT_EQ(log.front(), "1:992:0");
  EXPECT_EQ(log.back(), "1:1099:0");
  const std::vector<bbmtest::SocketLists> cases = {
      {}, {{{10, 20, 1023}, {1, 2, 3}, {29, 1000, 1022}, {5, 1040}}}};
  for (const auto& bad : cases) {
    bbmtest::SocketLists map;
    for (u32 s = 0; s < 4; ++s) map[s] = Expected(bad[s], 30, 1024, 992);
    h.ExpectLayout({bad, map, Layout::kTranslates});
    imagepages::ExpectImagePages(h, map, h.Program());
  }
  const auto map = h.Translation();
  EXPECT_EQ(map[0][10], 1022u);
  EXPECT_EQ(map[0][20], 1021u);
  EXPECT_EQ(map[2][29], 1023u);  // the bad 1022 lies below it
  EXPECT_EQ(map[1][3], 1021u);
  u32 phys[4] = {};
  h.scheme().BlockNumTranslate(1023, phys);
  EXPECT_EQ(phys[0], 1023u);
  h.ExpectError([&] { h.scheme().BlockNumTranslate(1024, phys); }, 40, "");
}

// 33 bad blocks below 992 with the default allowance of 32: the socket is logged and failed,
// and the 33rd replacement would fall to 991: error 40. An allowance of 40 passes the count,
// the reserve still runs out. Bad blocks past the area do not count.
TEST(PanNoMapConfigScheme, TooManyBadBlocksInTheBootArea) {
  std::vector<u32> many;
  for (u32 b = 0; b < 33; ++b) many.push_back(100 + 3 * b);
  {
    SchemeHarness h(Pan512());
    h.Create(kId);
    h.ExpectError([&] { h.Scan({{{}, many, {}, {}}}); }, 40, "Too many bad blocks in Device");
    EXPECT_TRUE(
        h.host().log_contains("Too many bad blocks in Boot Storage Area of SKT3 (33 bad blks)"));
    ASSERT_EQ(h.host().socket_fails().size(), 1u);
    EXPECT_EQ(h.host().socket_fails()[0],
              (host::SocketFailRecord{AlgorithmTypes::DEV_OP_MISC, 0x2, 0, 1}));
  }
  {
    SchemeHarness h(Pan512());
    h.host().set_param("# of Allowable Bad Blocks in Boot Area", 40);
    h.Create(kId);
    EXPECT_EQ(h.as<BBMgrPAN_No_Map_Config>().bootReserveBlocks, 32u);
    h.ExpectError([&] { h.Scan({{{}, many, {}, {}}}); }, 40, "Too many bad blocks in Device");
    EXPECT_TRUE(h.host().socket_fails().empty());
  }
  for (const bool goOn : {true, false}) {
    SchemeHarness h(Pan512());
    h.host().set_param("# of Allowable Bad Blocks in Boot Area", 2);
    h.host().socket_fail_answer = goOn;
    h.Create(kId);
    EXPECT_EQ(h.Scan({{{}, {}, {}, {7, 8, 9, 1030, 1050}}}), !goOn);
    EXPECT_TRUE(
        h.host().log_contains("Too many bad blocks in Boot Storage Area of SKT1 (3 bad blks)"));
  }
}

TEST(PanNoMapConfigScheme, DevicesSmallerThanTheBootAreaAreRefused) {
  bbmtest::Geometry g = Pan512();
  g.dev_blocks = 1000;
  SchemeHarness h(g);
  h.ExpectError([&] { h.Create(kId); }, 553, "Boot area exceeds device size.");
  SchemeHarness refused(Pan512());
  refused.host().fail_alloc_at_least(4096);
  refused.ExpectError([&] { refused.Construct(kId); }, 553, "Allocation of boot area maps Failed.");
}

}  // namespace
