// The i.MX51 4K-page scheme: the upward skip map with the four DPS blocks from the top down, each
// socket's DPS copy and bad-block table page byte for byte (codes by the reference division),
// the failures of a socket, and the refused settings.
#include "bbm/schemes/BBMgr_Skip_MX51.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "bbm/ecc/bch_mx51_reference.h"
#include "imx_table_cases.h"
#include "support/bbm/scheme_harness.h"

namespace {

using bbmtest::SchemeHarness;
using bbmtest::SocketLists;
using Bytes = std::vector<u8>;

constexpr u32 kId = 177;
constexpr u32 kD = 64;
constexpr u32 kNone = 0xFFFFFFFFu;
constexpr u32 kPage = 4320;
const bbmtest::Geometry kGeo{.dev_blocks = kD,
                             .img_blocks = kD,
                             .pages_per_block = 8,
                             .max_bad = 8,
                             .main_words = 4096,
                             .spare_words = 224};

u32 Entry(u32 i) { return 96 + 48 * i + (i >= 9 ? 26 : 0); }
void Put32(Bytes& b, u64 at, u32 v) {
  for (u32 i = 0; i < 4; ++i) b[at + i] = static_cast<u8>(v >> (8 * i));
}
u32 Get32(const Bytes& b, u32 at) {
  return b[at] | u32{b[at + 1]} << 8 | u32{b[at + 2]} << 16 | u32{b[at + 3]} << 24;
}

// DPS entries (tag, block): entry 9 lies behind the first chunk's code; the table block is 40,
// the last non-zero block followed by a zero one.
const std::vector<std::pair<u32, u32>> kEntries = {
    {1, 10}, {255, 20}, {3, 0}, {4, 30}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {5, 40}};

void SetImage(SchemeHarness& h, bool signature = true, bool badt = true) {
  Bytes& img = h.image();
  const u64 dps = u64{kD - 4} * kGeo.pages_per_block * kPage;
  if (signature) Put32(img, dps, 0x400DB1B1u);
  for (u32 i = 0; i < 16; ++i) {
    const auto e = i < kEntries.size() ? kEntries[i] : std::pair<u32, u32>{255, 0};
    Put32(img, dps + Entry(i) + 4, e.first);
    Put32(img, dps + Entry(i) + 8, e.second);
  }
  if (badt) {
    const u64 bbt = u64{40} * kGeo.pages_per_block * kPage;
    const u8 sig[4] = {0x42, 0x41, 0x44, 0x54};
    std::copy(sig, sig + 4, img.begin() + static_cast<std::ptrdiff_t>(bbt));
  }
}
BBMgr_Skip_MX51& Create(SchemeHarness& h) {
  SetImage(h);
  return static_cast<BBMgr_Skip_MX51&>(h.Create(kId));
}

std::vector<u32> Map(const std::vector<u32>& bad) { return imxcases::UpThenTopMap(kD, 8, 4, bad); }

// Chunk c of `page` with the reference code of its 524 bytes.
void WithCode(Bytes& page, u32 c) {
  const Bytes code =
      bch_mx51_ref::Reference(Bytes(page.begin() + 538 * c, page.begin() + 538 * c + 524), 8);
  std::copy(code.begin(), code.end(), page.begin() + 538 * c + 524);
}

TEST(SkipMx51, UpwardSkipAndTheDpsBlocksFromTheTop) {
  const SocketLists bad = {{{}, {5}, {62, 63}, {3, 61}}};
  SchemeHarness h(kGeo);
  Create(h);
  h.ExpectLayout({bad, {Map(bad[0]), Map(bad[1]), Map(bad[2]), Map(bad[3])}});
  EXPECT_EQ(h.Translation()[2], Map({62, 63}));
  EXPECT_EQ(h.Translation()[2][63], 61u);
  EXPECT_EQ(h.Translation()[2][60], 58u);
  EXPECT_TRUE(h.host().socket_fails().empty());
}

TEST(SkipMx51, DpsCopiesAndTablePagesByteForByte) {
  SchemeHarness h(kGeo);
  Create(h);
  const SocketLists bad = {{{}, {5}, {7, 30, 50}, {62, 63}}};
  ASSERT_FALSE(h.Scan(bad));
  const auto dev = h.Program();
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    const std::vector<u32> map = Map(bad[s]);
    // The DPS copy: the image's structure with the socket's numbers and the codes of chunks 0
    // and 1 computed again; every DPS block carries it.
    Bytes want = h.ImagePage(kD - 4, 0);
    const u8 magic[4] = {0x02, 0x00, 0x00, 0xCB};
    std::copy(magic, magic + 4, want.begin() + 40);
    Put32(want, 52, map[kD - 8 - 4]);
    Put32(want, 56, 1);
    Put32(want, 60, 1);
    Put32(want, 68, static_cast<u32>(bad[s].size()));
    for (u32 i = 0; i < kEntries.size(); ++i)
      if (kEntries[i].first != 255) Put32(want, Entry(i) + 8, map[kEntries[i].second]);
    WithCode(want, 0);
    WithCode(want, 1);
    for (u32 n = kD - 4; n < kD; ++n) {
      EXPECT_EQ(dev[s].at({map[n], 0}), want) << n;
      EXPECT_EQ(dev[s].at({map[n], 1}), h.ImagePage(kD - 4, 1)) << n;
      EXPECT_EQ(dev[s].at({map[n], 4}), h.ImagePage(n, 4)) << n;
    }
    // The unused entry keeps the image's block, the entry behind the first code is patched.
    EXPECT_EQ(Get32(want, Entry(1) + 8), 20u);
    EXPECT_EQ(Get32(want, Entry(9) + 8), map[40]);
    // The table page: the image page with the count, the list and chunk 0's code.
    Bytes table = h.ImagePage(40, 0);
    if (!bad[s].empty()) {
      Put32(table, 4, static_cast<u32>(bad[s].size()));
      for (u32 j = 0; j < bad[s].size(); ++j) Put32(table, 8 + 4 * j, bad[s][j]);
      WithCode(table, 0);
    }
    EXPECT_EQ(dev[s].at({map[40], 0}), table);
  }
  const Bytes& three = dev[2].at({Map(bad[2])[40], 0});
  EXPECT_EQ(Bytes(three.begin() + 4, three.begin() + 20),
            (Bytes{3, 0, 0, 0, 7, 0, 0, 0, 30, 0, 0, 0, 50, 0, 0, 0}));
  // The blocks between the upward part and the DPS blocks are not programmed.
  for (u32 n = kD - 8; n < kD - 4; ++n) EXPECT_EQ(dev[0].count({n, 0}), 0u) << n;
}

TEST(SkipMx51, SocketFailures) {
  // Eight bad blocks low in the device push the upward data onto the DPS blocks.
  SchemeHarness h(kGeo);
  Create(h);
  ASSERT_FALSE(h.Scan({{{}, {1, 2, 3, 4, 5, 6, 7, 8}, {}, {}}}));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 2, 0, 1}}));
  EXPECT_TRUE(h.host().log_contains("The DPS blocks of SKT3 meet its data blocks"));

  // A table page without its signature fails the socket; a "stop" answer still builds every
  // socket's page and then raises the check's text.
  SchemeHarness stop(kGeo);
  SetImage(stop, true, false);
  auto& s = static_cast<BBMgr_Skip_MX51&>(stop.Create(kId));
  stop.host().socket_fail_answer = false;
  ASSERT_FALSE(stop.Scan({{{}, {9}, {}, {11, 12}}}));
  stop.ExpectError([&] { stop.Program(); }, 552, "BBT Signature is not correct in SKT3");
  EXPECT_EQ(stop.host().socket_fails().size(), 1u);
  EXPECT_EQ(Get32(Bytes(s.m_pageBuf[3].get(), s.m_pageBuf[3].get() + 8), 4), 2u);
  EXPECT_EQ(Get32(Bytes(s.m_pageBuf[1].get(), s.m_pageBuf[1].get() + 8), 4), 1u);
}

TEST(SkipMx51, AllowanceOfZero) {
  // No gap below the top blocks: the upward data ends at D - 5 and meets nothing, so every
  // socket passes and bytes 52 .. 55 give the lowest DPS block's place.
  bbmtest::Geometry none = kGeo;
  none.max_bad = 0;
  SchemeHarness h(none);
  Create(h);
  const SocketLists bad = {{{}, {}, {}, {}}};
  const std::vector<u32> map = imxcases::UpThenTopMap(kD, 0, 4, {});
  h.ExpectLayout({bad, {map, map, map, map}});
  EXPECT_TRUE(h.host().socket_fails().empty());
  const auto dev = h.Program();
  for (u32 s = 0; s < 4; ++s) {
    EXPECT_EQ(Get32(dev[s].at({kD - 4, 0}), 52), kD - 4) << s;
    EXPECT_EQ(dev[s].at({kD - 5, 0}), h.ImagePage(kD - 5, 0)) << s;
  }
}

TEST(SkipMx51, TableBlockMustBeProgrammed) {
  // The table block (entry 9's block, tag 255 so that no other check sees it) must be one the
  // upward walk programs: 0 .. min(D - max - 4, D - 5).
  struct Case {
    u32 max_bad, block;
    const char* refusal;  // null: accepted
  };
  const Case cases[] = {
      {8, 52, nullptr},
      {8, 53, "DPS entry 9 names bad block table block 53, outside the programmed blocks 0 .. 52"},
      {8, 60, "DPS entry 9 names bad block table block 60, outside the programmed blocks 0 .. 52"},
      {8, 5000,
       "DPS entry 9 names bad block table block 5000, outside the programmed blocks 0 .. 52"},
      {0, 59, nullptr},
      {0, 60, "DPS entry 9 names bad block table block 60, outside the programmed blocks 0 .. 59"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.max_bad << " " << c.block);
    bbmtest::Geometry geo = kGeo;
    geo.max_bad = c.max_bad;
    SchemeHarness h(geo);
    SetImage(h);
    const u64 dps = u64{kD - 4} * kGeo.pages_per_block * kPage;
    Put32(h.image(), dps + Entry(9) + 4, 255);
    Put32(h.image(), dps + Entry(9) + 8, c.block);
    if (c.refusal) {
      h.ExpectError([&] { h.Create(kId); }, 553, c.refusal);
    } else {
      EXPECT_EQ(static_cast<BBMgr_Skip_MX51&>(h.Create(kId)).m_bbtBlock, c.block);
    }
  }
}

TEST(SkipMx51, MarkListAndOffset) {
  SchemeHarness h(kGeo);
  h.host().set_param("Bad Block Marker Offset", 2);
  h.host().set_param("Special BB Mark Valid", 1);
  Create(h);
  EXPECT_EQ(h.scheme().GetBadBlockMarkOffset(), 96u);
  const auto marks = h.SpecialMarks();
  ASSERT_TRUE(marks);
  EXPECT_EQ(marks->size(), 200u);
  EXPECT_EQ((*marks)[0], 3);
  EXPECT_EQ((*marks)[2], 3);
  EXPECT_EQ((*marks)[199], 15);
  SchemeHarness far(kGeo);
  far.host().set_param("Bad Block Marker Offset", 199);
  far.host().set_param("Special BB Mark Valid", 1);
  SetImage(far);
  far.ExpectError([&] { far.Create(kId); }, 553,
                  "Bad Block Marker Offset gives entry 199, outside the special bad block mark "
                  "list of 200 entries");
}

TEST(SkipMx51, RefusedSettings) {
  SchemeHarness ws(kGeo);
  ws.host().set_work_space_size(86399);
  SetImage(ws);
  ws.ExpectError([&] { ws.Create(kId); }, 545, "Work Space not large enough, check Database !!!");
  SchemeHarness sig(kGeo);
  SetImage(sig, false);
  sig.ExpectError([&] { sig.Create(kId); }, 40, "");
  EXPECT_TRUE(sig.host().log_contains("Wrong DPS Signature in data file"));
  SchemeHarness page({.dev_blocks = kD, .img_blocks = kD, .pages_per_block = 8});
  page.ExpectError([&] { page.Create(kId); }, 40, "");
  SchemeHarness offset({.dev_blocks = kD, .img_blocks = kD});
  offset.host().set_param("Bad Block Marker Offset", 3);
  offset.ExpectError([&] { offset.Construct(kId); }, 553,
                     "Invalid setting for \"BB Marker Offset\"");
  // The DPS area below the four top blocks must fit the device.
  bbmtest::Geometry few = kGeo;
  few.dev_blocks = few.img_blocks = 15;
  SchemeHarness small(few);
  small.ExpectError([&] { small.Create(kId); }, 553,
                    "Skip_MX51 needs at least 16 blocks for a bad block allowance of 8");
  // Entries the device cannot hold, and no table block.
  SchemeHarness past(kGeo);
  SetImage(past);
  Put32(past.image(), u64{kD - 4} * 8 * kPage + Entry(0) + 8, kD);
  past.ExpectError([&] { past.Create(kId); }, 553,
                   "DPS entry 0 names block 64, beyond the device of 64 blocks");
  SchemeHarness none(kGeo);
  SetImage(none);
  for (u32 i = 0; i < 16; ++i) Put32(none.image(), u64{kD - 4} * 8 * kPage + Entry(i) + 8, 0);
  none.ExpectError([&] { none.Create(kId); }, 553,
                   "The DPS structure names no bad block table block.");
}

}  // namespace
