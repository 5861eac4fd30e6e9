// The SONY table scheme: the selection, the skip maps, where each socket's two tables go, the
// table pages byte for byte with the sector codes from a reference register, the 16-bit swap,
// the socket failures and the errors.
#include "bbm/schemes/BBMgr_SONY_MPF_BBT2.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "../ecc/rs10_reference.h"
#include "partition_cases.h"

namespace {

using bbmtest::SchemeHarness;
using bbmtest::SocketLists;
using partcases::kNone;
using partcases::Part;
using Bytes = std::vector<u8>;

constexpr u32 kId = 0x134;
const bbmtest::Geometry kGeo{.dev_blocks = 1024,
                             .img_blocks = 1024,
                             .pages_per_block = 2,
                             .max_bad = 24,
                             .main_words = 2048,
                             .spare_words = 64};

Bytes Code(const u8* d, u32 n) { return rs10_ref::Complemented(d, n); }

// The table page by its format.
Bytes TablePage(u32 bytes, u32 blocks, const std::vector<u32>& bad, bool mirror) {
  Bytes p(bytes, 0xFF);
  const u8 marker[] = {0x01,
                       mirror ? u8{'1'} : u8{'B'},
                       mirror ? u8{'t'} : u8{'b'},
                       mirror ? u8{'b'} : u8{'t'},
                       mirror ? u8{'B'} : u8{'0'},
                       0xFF,
                       0xFF,
                       0xFF};
  std::copy(marker, marker + 8, p.begin() + 522);
  const Bytes mc = Code(marker, 8);
  std::copy(mc.begin(), mc.end(), p.begin() + 530);
  for (u32 b : bad) p[540 * (b / 2048) + (b % 2048) / 4] &= static_cast<u8>(~(3u << (2 * (b % 4))));
  for (u32 k = 0; k < (blocks + 2047) / 2048; ++k) {
    const Bytes c = Code(&p[540 * k], 512);
    std::copy(c.begin(), c.end(), p.begin() + 540 * k + 512);
  }
  return p;
}

TEST(SonyMpfBbt2, SelectionMapsAndTables) {
  const std::vector<Part> parts = {{0, 99, 50}, {100, 199, 100}};
  SchemeHarness h(kGeo);
  partcases::SetParts(h, parts, 16);
  BadBlockMgr& x = h.Create(kId);
  std::vector<std::string> want(13, "done");
  for (u32 b = 1024; b-- > 200;) want.push_back("1:" + std::to_string(b) + ":0");
  want.push_back("done");
  for (u32 b = 100; b-- > 50;) want.push_back("1:" + std::to_string(b) + ":0");
  for (const char* s : {"done", "done", "1:1022:1", "1:1023:1", "done"}) want.push_back(s);
  EXPECT_EQ(h.BlockSelectLog(), want);
  EXPECT_TRUE(x.HasSpecialBBmark());

  // The top two bad, the top and the third, none, and data blocks.
  const SocketLists bad = {{{1022, 1023}, {1021, 1023}, {}, {5, 60}}};
  SocketLists map;
  for (u32 s = 0; s < 4; ++s) map[s] = partcases::ExpectedMap(1024, parts, bad[s]);
  const u32 tables[4][2] = {{1021, 1020}, {1022, 1020}, {1023, 1022}, {1023, 1022}};
  for (u32 s = 0; s < 4; ++s) map[s][1023] = tables[s][0], map[s][1022] = tables[s][1];
  h.ExpectLayout({bad, map});
  const bbmtest::Devices dev = h.Program();
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    EXPECT_EQ(dev[s].at({tables[s][0], 0}), TablePage(2112, 1024, bad[s], false));
    EXPECT_EQ(dev[s].at({tables[s][1], 0}), TablePage(2112, 1024, bad[s], true));
    EXPECT_FALSE(dev[s].count({tables[s][0], 1}));
  }
  // The Part's figures: no bad block leaves bitmap and parity 0xFF; block 5 gives F3.
  const Bytes& clean = dev[2].at({1023, 0});
  EXPECT_TRUE(std::all_of(clean.begin(), clean.begin() + 522, [](u8 v) { return v == 0xFF; }));
  EXPECT_EQ(dev[3].at({1023, 0})[1], 0xF3);
  EXPECT_EQ(Bytes(clean.begin() + 530, clean.begin() + 540),
            (Bytes{0x75, 0xC9, 0xE0, 0x4D, 0xCA, 0xB4, 0xEB, 0x39, 0x17, 0x93}));
  EXPECT_EQ(Bytes(dev[2].at({1022, 0}).begin() + 530, dev[2].at({1022, 0}).begin() + 540),
            (Bytes{0x1A, 0xBA, 0x08, 0x2F, 0xE9, 0x8E, 0x15, 0x84, 0x5E, 0xBD}));
}

TEST(SonyMpfBbt2, LargeDevicesAndTheSixteenBitSwap) {
  {
    // 4096 blocks: block 2049 in sector 1 (byte 540); both sectors carry their parity. 5000
    // blocks: the partly used third sector gets its parity too.
    for (u32 blocks : {4096u, 5000u}) {
      bbmtest::Geometry g = kGeo;
      g.dev_blocks = g.img_blocks = blocks, g.pages_per_block = 1;
      SchemeHarness h(g);
      partcases::SetParts(h, {{0, 999, 900}}, 16);
      h.Create(kId);
      const std::vector<u32> bad =
          blocks > 4500 ? std::vector<u32>{2049, 4500} : std::vector<u32>{2049};
      ASSERT_FALSE(h.Scan({{bad, {}, {}, {}}}));
      const auto& x = h.as<BBMgr_SONY_MPF_BBT2>();
      const Bytes got(x.m_bbt_main_page[0].get(), x.m_bbt_main_page[0].get() + 2112);
      EXPECT_EQ(got, TablePage(2112, blocks, bad, false)) << blocks;
      EXPECT_EQ(got[540], 0xF3);
    }
  }
  // A 16-bit device: the page is byte-swapped after its parity.
  bbmtest::Geometry wide = kGeo;
  wide.bus_width = 16, wide.main_words = 1024, wide.spare_words = 32;
  SchemeHarness h(wide);
  partcases::SetParts(h, {{0, 999, 900}}, 16);
  h.Create(kId);
  ASSERT_FALSE(h.Scan({{{5}, {}, {}, {}}}));
  Bytes want = TablePage(2112, 1024, {5}, false);
  for (u32 i = 0; i < want.size(); i += 2) std::swap(want[i], want[i + 1]);
  const auto& x = h.as<BBMgr_SONY_MPF_BBT2>();
  EXPECT_EQ(Bytes(x.m_bbt_main_page[0].get(), x.m_bbt_main_page[0].get() + 2112), want);
}

TEST(SonyMpfBbt2, SocketFailures) {
  {
    SchemeHarness h(kGeo);
    partcases::SetParts(h, {{0, 99, 98}, {100, 199, 100}}, 16);
    h.Create(kId);
    EXPECT_FALSE(h.Scan({{{}, {1, 2, 3}, {}, {}}}));
    EXPECT_EQ(h.host().socket_fails(),
              (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 2, 0, 1}}));
    const auto& log = h.host().log();
    EXPECT_NE(std::find(log.begin(), log.end(), "Not enough blocks in partition 0 on SKT 3 \n"),
              log.end());
    // The host's "stop" answer fails the power-up.
    h.host().socket_fail_answer = false;
    EXPECT_TRUE(h.Scan({{{}, {1, 2, 3}, {}, {}}}));
  }
  {
    // A window up to the device end whose data stop below the tables: laid out as it stands;
    // a bad block in it pushes the last data block onto the mirror's block on that socket only.
    SchemeHarness h(kGeo);
    partcases::SetParts(h, {{0, 1023, 1022}}, 16);
    h.Create(kId);
    EXPECT_FALSE(h.Scan({{{}, {5}, {}, {}}}));
    EXPECT_EQ(h.host().socket_fails(),
              (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 2, 0, 1}}));
    EXPECT_EQ(h.host().log().back(),
              "No good blocks for the bad block tables above the partitions on SKT 3 \n");
    const bbmtest::Devices dev = h.Program();  // strict: each block programmed once
    for (u32 s : {0u, 2u, 3u}) {
      EXPECT_EQ(dev[s].at({1021, 0}), h.ImagePage(1021, 0));
      EXPECT_EQ(dev[s].at({1022, 0}), TablePage(2112, 1024, {}, true));
    }
    EXPECT_FALSE(dev[1].count({1022, 0}));
  }
  // The top blocks bad down into the partition's data: the tables would land on data blocks.
  SchemeHarness h(kGeo);
  partcases::SetParts(h, {{0, 1021, 1020}}, 16);
  h.Create(kId);
  EXPECT_FALSE(h.Scan({{{1021, 1022, 1023}, {1022, 1023}, {}, {}}}));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 1, 0, 1}}));
  EXPECT_EQ(h.host().log().back(),
            "No good blocks for the bad block tables above the partitions on SKT 4 \n");
}

TEST(SonyMpfBbt2, Errors) {
  bbmtest::Geometry small = kGeo, big = kGeo;
  small.main_words = 512, small.spare_words = 16;
  big.dev_blocks = big.img_blocks = 6145, big.pages_per_block = 1;
  const struct {
    const char* what;
    bbmtest::Geometry geo;
    std::vector<Part> parts;
    std::string text;
  } cases[] = {
      {"page",
       small,
       {{0, 999, 900}},
       "The bad block table needs 540 bytes per page; the page has 528"},
      {"device",
       big,
       {{0, 999, 900}},
       "Can't find the location of Bad Block Marking in Bad Block Table. It would be exceeded "
       "the range."},
      {"end", kGeo, {{0, 1025, 10}}, "Partition End Address exceeds device size."},
      // The two top blocks get the tables on every socket: data there would be replaced.
      {"data on the mirror's block",
       kGeo,
       {{0, 1023, 1023}},
       "QMP Partition 1 Length = 1023 with QMP Partition 1 Start = 0 reaches block 1022, which "
       "the bad block tables take"},
      {"the last partition's data on the main table's block",
       kGeo,
       {{0, 99, 50}, {100, 1023, 924}},
       "QMP Partition 2 Length = 924 with QMP Partition 2 Start = 100 reaches block 1022, "
       "which the bad block tables take"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(c.geo);
    partcases::SetParts(h, c.parts, 16);
    h.ExpectError([&] { h.Create(kId); }, 553, c.text);
  }
  SchemeHarness h(kGeo);
  partcases::SetParts(h, {{0, 999, 900}}, 16);
  h.host().clear_param("QMP Partition 3 Length");
  h.ExpectError([&] { h.Create(kId); }, 553, "Missing parameter: QMP Partition 3 Length");
}

}  // namespace
