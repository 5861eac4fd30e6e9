// The Datalight FlashFX Pro 3.3 scheme: the header blocks and the replacements per socket, the
// block-map header byte for byte with its CRC-32, the header pages on both bus widths, the
// sockets it fails and what Initialize tells the host.
#include "bbm/schemes/BBMgr_Datalight_v33.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datalight33_cases.h"

namespace {

using bbmtest::Geometry;
using bbmtest::SchemeHarness;
using dl33::Bytes;
using dl33::Header;
using dl33::kGeo;

constexpr u32 kFx33 = 206;

void MaxAllowed(SchemeHarness& h, u32 max = dl33::kMax) {
  h.host().set_param("BB: max allowed", max);
}

TEST(Datalight33Scheme, HeaderBlocksReplacementsAndHeaders) {
  SchemeHarness h(kGeo);
  MaxAllowed(h);
  h.host().set_param("Serial Number", 0x12345678);
  h.Create(kFx33);
  // 1: the two top blocks bad: headers on 125 and 124, block 5 on 123. 2: two image blocks on
  // the two highest free blocks in list order. 3: a bad reserved block above 120 keeps its own
  // number; block 120 itself is replaced.
  const std::vector<Header> hdr = {
      {.serial = 0x12345678, .moved = {}},
      {.serial = 0x12345678,
       .next = 125,
       .header = 124,
       .moved = {{5, 123}, {126, 126}, {127, 127}}},
      {.serial = 0x12345678, .moved = {{3, 125}, {9, 124}}},
      {.serial = 0x12345678, .moved = {{120, 125}, {122, 122}}},
  };
  bbmtest::SocketLists bad = {{{}, {5, 126, 127}, {3, 9}, {120, 122}}};
  bbmtest::SocketLists map;
  for (u32 s = 0; s < 4; ++s) map[s] = dl33::Map(128, hdr[s].header, hdr[s].moved);
  h.ExpectLayout({bad, map});
  const auto dev = h.Program();
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    EXPECT_EQ(dev[s].at({hdr[s].header, 0}),
              dl33::HeaderPage(kGeo, hdr[s], h.ImagePage(126, 0), 0));
    // The header fits one page: the second is the image's.
    EXPECT_EQ(dev[s].at({hdr[s].header, 1}), h.ImagePage(126, 1));
    EXPECT_EQ(dev[s].count({hdr[s].next, 0}), 0u);  // named, not written
  }
  EXPECT_EQ(dev[2].at({125, 0}), h.ImagePage(3, 0));
}

TEST(Datalight33Scheme, DefaultReserveOfALargeDevice) {
  // 1024 blocks: 24 reserved, 26 map entries, a 152-byte header; image block 6 of an 8-block
  // image is the header image block and goes to block 1022.
  const Geometry g{.dev_blocks = 1024, .img_blocks = 8, .pages_per_block = 2, .max_bad = 40};
  SchemeHarness h(g);
  h.host().set_param("BB: max allowed", 1024);  // not below the device: ignored
  h.Create(kFx33);
  EXPECT_EQ(h.BlockSelectLog(), (std::vector<std::string>{"1:6:1", "done"}));
  EXPECT_TRUE(h.host().log_contains(
      "WARNNING!!!!Only #8 blocks had been supported by the algo while this chips has #1024 "
      "blocks, Please note the block#6th within your data file have to be empty, otherwise this "
      "BBM CANNOT work properly!\n"));
  EXPECT_TRUE(
      h.host().log_contains("Please note the blocks from #1000 to #1023 of data file will "
                            "be truncated as this is bad block reserved area!\n"));
  EXPECT_TRUE(h.host().log_contains(
      "Please NOTE that LOAD FROM MASTER with this BBM might cannot work!\n"));
  ASSERT_FALSE(h.Scan({{{}, {}, {}, {}}}));
  const auto dev = h.Program();
  const Header want{.reserved = 26, .next = 1023, .header = 1022, .moved = {}};
  EXPECT_EQ(dev[0].at({1022, 0}), dl33::HeaderPage(g, want, h.ImagePage(6, 0), 0));
  EXPECT_EQ(dev[0].count({6, 0}), 0u);
}

TEST(Datalight33Scheme, SelectionOfTheReservedImageBlocks) {
  SchemeHarness h(kGeo);
  MaxAllowed(h);
  h.Create(kFx33);
  std::vector<std::string> sel;
  for (u32 b : {127, 125, 124, 123, 122, 121, 120}) sel.push_back("1:" + std::to_string(b) + ":0");
  sel.push_back("1:126:1");
  sel.push_back("done");
  EXPECT_EQ(h.BlockSelectLog(), sel);
}

TEST(Datalight33Scheme, HeaderPagesOnBothBusWidths) {
  // 120 allowed bad blocks: a 536-byte header fills page 0 and the start of page 1.
  for (u8 width : {8, 16}) {
    SCOPED_TRACE(int{width});
    Geometry g = kGeo;
    if (width == 16) g.bus_width = 16, g.main_words = 256, g.spare_words = 8;
    SchemeHarness h(g);
    MaxAllowed(h, 120);
    h.Create(kFx33);
    ASSERT_FALSE(h.Scan({{{}, {4}, {}, {}}}));
    const auto dev = h.Program();
    const Header want{.reserved = 122, .moved = {{4, 125}}};
    for (u32 p = 0; p < 2; ++p)
      EXPECT_EQ(dev[1].at({126, p}), dl33::HeaderPage(g, want, h.ImagePage(126, p), p)) << p;
  }
}

TEST(Datalight33Scheme, SocketsWithoutRoomAreFailed) {
  struct Case {
    const char* what;
    std::vector<u32> bad;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"the upper header reaches the area's bottom",
       {121, 122, 123, 124, 125, 126, 127},
       "FAILED to found m_HeaderPhyBlockNext at dut1"},
      {"the lower header passes below it",
       {120, 122, 123, 124, 125, 126, 127},
       "FAILED to found m_HeaderPhyBlock at dut1"},
      // Six replacement blocks (125 .. 120): a seventh would take image block 119.
      {"the reserve runs out",
       {1, 2, 3, 4, 5, 6, 7},
       "FAILED to found a replacement of block #7 at dut1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(kGeo);
    MaxAllowed(h);
    h.Create(kFx33);
    EXPECT_FALSE(h.Scan({{{}, c.bad, {2}, {}}}));
    EXPECT_TRUE(h.host().log_contains(c.text));
    EXPECT_EQ(h.host().socket_fails(),
              (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x2, 0, 1}}));
    // The sockets after it are still placed.
    u32 phys[4] = {};
    h.scheme().BlockNumTranslate(2, phys);
    EXPECT_EQ(phys[2], 125u);
    h.host().socket_fail_answer = false;
    EXPECT_TRUE(h.Scan({{{}, c.bad, {}, {}}}));
  }
}

TEST(Datalight33Scheme, InitializeErrors) {
  // Fewer than two reserved blocks (a device below 86 blocks, or the parameter): the header
  // blocks would not be deselected, and the header would land on an image block programmed in
  // place.
  for (u32 max : {0u, 1u}) {
    SchemeHarness h(kGeo);
    MaxAllowed(h, max);
    h.ExpectError([&] { h.Create(kFx33); }, 553,
                  "BB: max allowed = " + std::to_string(max) +
                      ": the reserved area cannot hold the two header blocks");
  }

  SchemeHarness mem(kGeo);
  MaxAllowed(mem);
  mem.Construct(kFx33);
  mem.host().fail_alloc_at_least(529);  // the first header buffer (68 + 528 bytes)
  mem.ExpectError([&] { mem.scheme().Initialize(); }, 553, "NO enough memory gotten\n");
  mem.Destroy();
  EXPECT_EQ(mem.host().outstanding_allocations(), 0u);

  // 126 allowed bad blocks: a 560-byte header does not fit a block of two 256-byte pages.
  Geometry small = kGeo;
  small.main_words = 256, small.spare_words = 8;
  SchemeHarness big(small);
  MaxAllowed(big, 126);
  big.ExpectError([&] { big.Create(kFx33); }, 553,
                  "BB: max allowed = 126: the block-map header of 560 bytes does not fit a block");
}

}  // namespace
