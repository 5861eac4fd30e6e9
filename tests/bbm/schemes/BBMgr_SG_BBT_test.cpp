// The top-block two-copy table scheme: the upward skip with both table copies on the two highest
// good blocks, the header and state pages of every socket byte for byte with their spare codes
// (from a bit-by-bit reference), the socket whose data meets its tables, and the refused settings.
#include "bbm/schemes/BBMgr_SG_BBT.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "imx_table_cases.h"
#include "sg_bbt_cases.h"
#include "support/bbm/scheme_harness.h"

namespace sgbbt_test {

using bbmtest::SchemeHarness;
using bbmtest::SocketLists;
using Bytes = std::vector<u8>;

constexpr u32 kId = 227;
constexpr u32 kD = 64;
using sgbbt_cases::Header;
using sgbbt_cases::kData;
using sgbbt_cases::States;
const bbmtest::Geometry kGeo{.dev_blocks = kD,
                             .img_blocks = kD,
                             .pages_per_block = 4,
                             .max_bad = 8,
                             .main_words = 2048,
                             .spare_words = 64};

std::vector<u32> Map(const std::vector<u32>& bad) { return imxcases::UpThenTopMap(kD, 8, 2, bad); }

// Image blocks `first` .. `last` of the harness's image all 0xFF.
void Erase(SchemeHarness& h, u32 first, u32 last) {
  const std::size_t block = std::size_t{h.geometry().pages_per_block} * h.geometry().page_bytes();
  std::vector<u8>& img = h.image();
  std::fill(img.begin() + static_cast<std::ptrdiff_t>(first * block),
            img.begin() + static_cast<std::ptrdiff_t>((last + 1) * block), u8{0xFF});
}

// "Hardware ECC", and with `laid_out` the pattern image with image blocks 56 .. 61 erased: the
// blocks the skip keeps for the bad blocks it passes over go to no block, so a sound image
// holds nothing there.
SchemeHarness& WithEcc(SchemeHarness& h, u32 hardware_ecc, bool laid_out = true) {
  h.host().set_param("Hardware ECC", hardware_ecc);
  if (laid_out) Erase(h, kD - 8, kD - 3);
  return h;
}

TEST(SgBbt, UpwardSkipAndTheTablesOnTheTopGoodBlocks) {
  const std::vector<SocketLists> cases = {
      bbmtest::Same({}),
      {{{5, 63}, {62, 63}, {1, 2, 61}, {2, 3, 4}}},
  };
  for (const auto& bad : cases) {
    SchemeHarness h(kGeo);
    WithEcc(h, 0).Create(kId);
    h.ExpectLayout({bad, {Map(bad[0]), Map(bad[1]), Map(bad[2]), Map(bad[3])}});
    EXPECT_TRUE(h.host().socket_fails().empty());
  }
  // Bad blocks {63, 5}: image block 63 on block 62, 62 on 61, 5 on 6; 56 .. 61 unmapped.
  const auto m = Map({5, 63});
  EXPECT_EQ(m[63], 62u);
  EXPECT_EQ(m[62], 61u);
  EXPECT_EQ(m[5], 6u);
  EXPECT_EQ(m[56], 0xFFFFFFFFu);
}

TEST(SgBbt, BothCopiesOfEverySocketByteForByte) {
  for (u32 hw : {0u, 1u}) {
    SCOPED_TRACE(hw);
    SchemeHarness h(kGeo);
    WithEcc(h, hw).Create(kId);
    EXPECT_TRUE(h.host().log_contains(hw ? "ECC config for BBT 1 \n" : "ECC config for BBT 0 \n"));
    const SocketLists bad = {{{}, {5, 63}, {7, 30, 50}, {1, 61, 62}}};
    ASSERT_FALSE(h.Scan(bad));
    const auto dev = h.Program();
    for (u32 s = 0; s < 4; ++s) {
      SCOPED_TRACE(s);
      const auto map = Map(bad[s]);
      for (u32 copy = 0; copy < 2; ++copy) {
        const u32 blk = map[kD - 1 - copy];
        const u32 count = static_cast<u32>(bad[s].size());
        EXPECT_EQ(dev[s].at({blk, 0}), Header(copy, count, hw == 0)) << copy;
        EXPECT_EQ(dev[s].at({blk, 1}), States(bad[s], hw == 0)) << copy;
        // Later pages of the table blocks are the image's.
        EXPECT_EQ(dev[s].at({blk, 2}), h.ImagePage(kD - 1 - copy, 2));
      }
    }
    // Block 5 cleared in byte 1, block 63 in byte 15; the header of three listed blocks.
    const Bytes& one = dev[1].at({Map(bad[1])[kD - 1], 1});
    EXPECT_EQ(one[1], 0xF3);
    EXPECT_EQ(one[15], 0x3F);
    const Bytes& head = dev[2].at({Map(bad[2])[kD - 2], 0});
    EXPECT_EQ(Bytes(head.begin(), head.begin() + 20),
              (Bytes{0x42, 0x42, 0x54, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 0, 3, 0, 0, 0}));
    if (hw) {
      EXPECT_EQ(Bytes(head.begin() + kData, head.end()), Bytes(64, 0xFF));
    }
  }
}

TEST(SgBbt, NewDevicesStartFromEmptyTables) {
  SchemeHarness h(kGeo);
  WithEcc(h, 1).Create(kId);
  ASSERT_FALSE(h.Scan(bbmtest::Same({9, 10})));
  ASSERT_FALSE(h.Scan(bbmtest::Same({})));
  const auto dev = h.Program();
  EXPECT_EQ(dev[0].at({kD - 1, 0}), Header(0, 0, false));
  EXPECT_EQ(dev[0].at({kD - 2, 1}), States({}, false));
}

TEST(SgBbt, SocketWhoseDataMeetsItsTablesFails) {
  // Block 1 and the six top blocks bad: the walk's last block 55 lands on block 56, the tables
  // on 57 and 56 (socket 1); a stop answer is returned.
  for (bool answer : {true, false}) {
    SchemeHarness h(kGeo);
    WithEcc(h, 0).Create(kId);
    h.host().socket_fail_answer = answer;
    EXPECT_EQ(h.Scan({{{}, {1, 58, 59, 60, 61, 62, 63}, {}, {}}}), !answer);
    EXPECT_EQ(h.host().socket_fails(),
              (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 2, 0, 1}}));
    EXPECT_TRUE(h.host().log_contains("The BBT blocks of SKT3 meet its data blocks"));
  }
}

TEST(SgBbt, ImageDataOnBlocksWithoutABlockAreRefused) {
  // Image blocks 56 .. 61 go to no block on every socket: an image holding data there would lose
  // it while every socket passed. Data below them, in the table blocks' later pages and an
  // image file ending early (the host pads it with 0xFF) are laid out.
  struct Case {
    const char* what;
    u32 img_blocks;
    std::function<void(SchemeHarness&)> image;
    const char* text;  // null: accepted
  };
  const u32 page = kGeo.page_bytes();
  const auto at = [&](SchemeHarness& h, u32 blk, u32 pg, u32 byte) -> u8& {
    return h.image()[(std::size_t{blk} * 4 + pg) * page + byte];
  };
  const std::vector<Case> cases = {
      {"the pattern everywhere", kD, [](SchemeHarness& h) { h.image(); },
       "Image block 56 holds data, but with 8 bad blocks allowed image blocks 56 to 61 go to no "
       "block"},
      {"one byte in the last page of block 61", kD,
       [&](SchemeHarness& h) {
         Erase(h, 56, 61);
         at(h, 61, 3, page - 1) = 0x7F;
       },
       "Image block 61 holds data, but with 8 bad blocks allowed image blocks 56 to 61 go to no "
       "block"},
      {"an image area ending at block 58", 58, [](SchemeHarness& h) { h.image(); },
       "Image block 56 holds data, but with 8 bad blocks allowed image blocks 56 to 57 go to no "
       "block"},
      {"an image the host does not deliver", kD, [](SchemeHarness&) {},
       "Image block 56 could not be read from the image"},
      {"blocks 56 to 61 erased", kD, [](SchemeHarness& h) { Erase(h, 56, 61); }, nullptr},
      {"an image file ending in block 50", kD,
       [&](SchemeHarness& h) {
         std::vector<u8> img(h.image().begin(),
                             h.image().begin() + static_cast<std::ptrdiff_t>(50 * 4 * page + 7));
         h.SetImage(std::move(img));
       },
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bbmtest::Geometry g = kGeo;
    g.img_blocks = c.img_blocks;
    SchemeHarness h(g);
    WithEcc(h, 0, false);
    c.image(h);
    if (c.text) {
      h.ExpectError([&] { h.Create(kId); }, 553, c.text);
      continue;
    }
    h.Create(kId);
    const SocketLists bad = {{{}, {5, 63}, {1, 2, 61}, {}}};
    h.ExpectLayout({bad, {Map(bad[0]), Map(bad[1]), Map(bad[2]), Map(bad[3])}});
    EXPECT_TRUE(h.host().socket_fails().empty());
  }
}

TEST(SgBbt, RefusedSettings) {
  SchemeHarness page({.dev_blocks = kD, .img_blocks = kD});
  page.ExpectError([&] { page.Construct(kId); }, 553, "Not supported NAND GEOMETRY ");
  SchemeHarness missing(kGeo);
  missing.ExpectError([&] { missing.Create(kId); }, 553, "Missing parameter: Hardware ECC");
  SchemeHarness ws(kGeo);
  ws.host().set_work_space_size(33791);
  WithEcc(ws, 2);
  ws.ExpectError([&] { ws.Create(kId); }, 545,
                 "ECC config for BBT 2 \nWork Space not large enough, check Database !!!");
  bbmtest::Geometry big = kGeo;
  big.dev_blocks = big.img_blocks = 8193;
  SchemeHarness large(big);
  WithEcc(large, 1, false);
  large.ExpectError([&] { large.Create(kId); }, 553,
                    "Skip_SG_BBT supports at most 8192 blocks, the device has 8193");
  // The software code needs its 16 spare bytes.
  bbmtest::Geometry small_spare = kGeo;
  small_spare.spare_words = 8;
  SchemeHarness spare(small_spare);
  WithEcc(spare, 0);
  spare.ExpectError([&] { spare.Create(kId); }, 553,
                    "The BBT page code needs pages of 2048 data bytes and at least 16 spare bytes");
  SchemeHarness no_code(small_spare);
  WithEcc(no_code, 1).Create(kId);
}

}  // namespace sgbbt_test
