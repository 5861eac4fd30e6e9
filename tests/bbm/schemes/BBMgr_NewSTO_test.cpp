// The two-way partition scheme: forward and backward data areas per socket, the selection of
// the blocks without data, the two table pages (bit pairs, marker, version, sector codes) byte
// for byte with the codes from the definition, the read-back of the tables, and the errors.
#include "bbm/schemes/BBMgr_NewSTO.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "newsto_cases.h"
#include "partition_cases.h"

namespace {

using bbmtest::SchemeHarness;
using bbmtest::SocketLists;
using partcases::kNone;
using Bytes = std::vector<u8>;

constexpr u32 kId = 0x139;
constexpr u32 kBack = 1;
const bbmtest::Geometry kGeo{.dev_blocks = 1024,
                             .img_blocks = 1024,
                             .pages_per_block = 2,
                             .max_bad = 24,
                             .main_words = 2048,
                             .spare_words = 64};

struct Part {
  u32 start, end, length, attr;
};

void SetParts(SchemeHarness& h, const std::vector<Part>& parts, u32 version = 7) {
  std::vector<partcases::Part> windows;
  for (const Part& p : parts) windows.push_back({p.start, p.end, p.length});
  partcases::SetParts(h, windows, 16);
  for (u32 i = 0; i < 16; ++i)
    h.host().set_param("QMP Partition " + std::to_string(i + 1) + " Attribute",
                       i < parts.size() ? parts[i].attr : kNone);
  h.host().set_param("Version Number", version);
}

// One socket's map: a forward area from its first block up, a backward one from its last block
// down, each passing over the socket's bad blocks; nothing outside the ranges or off the device.
std::vector<u32> ExpectedMap(u32 dev, const std::vector<Part>& parts, const std::vector<u32>& bad) {
  const std::set<u32> is_bad(bad.begin(), bad.end());
  std::vector<u32> map(dev, kNone);
  for (const Part& p : parts) {
    if (p.start == kNone) continue;
    if (p.attr == kNone) {
      u64 phys = p.start;
      for (u32 l = p.start; l <= p.end; ++l) {
        while (is_bad.count(static_cast<u32>(phys))) ++phys;
        map[l] = phys < dev ? static_cast<u32>(phys) : kNone;
        ++phys;
      }
    } else {
      s64 phys = p.end;
      for (s64 l = p.end; l >= p.start; --l) {
        while (phys >= 0 && is_bad.count(static_cast<u32>(phys))) --phys;
        map[static_cast<u32>(l)] = phys >= 0 ? static_cast<u32>(phys) : kNone;
        --phys;
      }
    }
  }
  return map;
}

Bytes TablePage(const std::vector<u32>& bad, bool mirror, u8 version, u32 main = 2048,
                u32 spare = 64) {
  return newsto::TablePage(bad, mirror, version, main, spare);
}

TEST(NewSto, SelectionOfTheBlocksWithoutData) {
  struct Run {
    u32 index, from, downTo;  // deselected with partition index `index`, highest block first
  };
  struct Case {
    std::vector<Part> parts;
    std::vector<Run> runs;
    std::vector<u32> gaps;  // m_part_gap_blocks[0..2]
  };
  const std::vector<Case> cases = {
      // Forward then backward: everything between the two data areas.
      {{{0, 99, 90, kNone}, {100, 1023, 2, kBack}}, {{1, 1021, 90}}, {0, 932, 0}},
      // Forward, forward, backward at the top; partition 1 starts above block 0.
      {{{10, 99, 50, kNone}, {100, 499, 100, kNone}, {500, 1023, 10, kBack}},
       {{2, 1013, 200}, {1, 99, 60}, {0, 9, 0}},
       {10, 40, 814}},
  };
  for (const Case& c : cases) {
    SchemeHarness h(kGeo);
    SetParts(h, c.parts);
    h.Create(kId);
    // One BlockSelectDone per index from 15 down, after that index's run.
    std::vector<std::string> want;
    for (u32 j = 16; j-- > 0;) {
      for (const Run& r : c.runs)
        if (r.index == j)
          for (u32 b = r.from + 1; b-- > r.downTo;) want.push_back("1:" + std::to_string(b) + ":0");
      want.push_back("done");
    }
    EXPECT_EQ(h.BlockSelectLog(), want);
    auto& x = h.as<BBMgr_NewSTO>();
    for (u32 j = 0; j < c.gaps.size(); ++j) EXPECT_EQ(x.m_part_gap_blocks[j], c.gaps[j]) << j;
  }
}

TEST(NewSto, MapsAndTablePages) {
  const std::vector<Part> parts = {{0, 99, 90, kNone}, {100, 1023, 2, kBack}};
  SchemeHarness h(kGeo);
  SetParts(h, parts, 7);
  BadBlockMgr& x = h.Create(kId);
  EXPECT_EQ(x.NumBlocksProgGet(), 1024u);
  EXPECT_EQ(x.GetNumBlocksPreProg(), 2u);
  // The Part's socket, a run at the table's top, bad blocks in both areas, none.
  const SocketLists bad = {{{5, 1023}, {5}, {98, 99, 1020, 1021, 1022}, {}}};
  SocketLists want;
  for (u32 s = 0; s < 4; ++s) want[s] = ExpectedMap(1024, parts, bad[s]);
  h.ExpectLayout({bad, want});
  const SocketLists map = h.Translation();
  EXPECT_EQ(map[0][4], 4u);
  EXPECT_EQ(map[0][5], 6u);
  EXPECT_EQ(map[0][89], 90u);
  EXPECT_EQ(map[0][1023], 1022u);
  EXPECT_EQ(map[0][1022], 1021u);
  EXPECT_EQ(map[0][100], 99u);
  EXPECT_EQ(map[2][1023], 1023u);
  EXPECT_EQ(map[2][1022], 1019u);

  const bbmtest::Devices dev = h.Program();
  for (u32 s = 0; s < 4; ++s) {
    for (u32 copy = 0; copy < 2; ++copy) {
      const u32 phys = map[s][1023 - copy];
      ASSERT_TRUE(dev[s].count({phys, 0})) << s << " " << copy;
      EXPECT_EQ(dev[s].at({phys, 0}), TablePage(bad[s], copy == 1, 7)) << s << " " << copy;
      EXPECT_FALSE(dev[s].count({phys, 1})) << "page 1 of a table block carries nothing";
    }
  }
  // The Part's figures: bad 5 and 1023, and bad 5 alone.
  const Bytes& t0 = dev[0].at({1022, 0});
  EXPECT_EQ(t0[1], 0xFB);
  EXPECT_EQ(t0[255], 0xBF);
  EXPECT_EQ(Bytes(t0.begin() + 2048 + 2, t0.begin() + 2048 + 5), (Bytes{0x03, 0x00, 0x3F}));
  for (u32 c = 1; c < 4; ++c)
    EXPECT_EQ(Bytes(t0.begin() + 2048 + 16 * c + 2, t0.begin() + 2048 + 16 * c + 5),
              (Bytes{0xFF, 0xFF, 0xFF}));
  const Bytes& t1 = dev[1].at({1023, 0});
  EXPECT_EQ(Bytes(t1.begin() + 2048 + 2, t1.begin() + 2048 + 5), (Bytes{0xA9, 0xAA, 0x9A}));
  EXPECT_EQ(Bytes(t1.begin() + 2048 + 8, t1.begin() + 2048 + 13), (Bytes{'B', 'b', 't', '0', 7}));
  EXPECT_EQ(dev[3].at({1023, 0}), TablePage({}, false, 7));
  // The pre-program step names the two table blocks.
  const auto& log = h.host().log();
  EXPECT_NE(std::find(log.begin(), log.end(), "PreProgram (BB-table) Block # 1023 "), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "PreProgram (BB-table) Block # 1022 "), log.end());
  // Data pages are the image's.
  EXPECT_EQ(dev[0].at({6, 1}), h.ImagePage(5, 1));
}

TEST(NewSto, TablesBeyondAShortImageAreWrittenOnce) {
  // The image ends inside partition 1: the pre-program step writes the table blocks from
  // nothing and the main pass leaves them alone (the strict harness fails a second program).
  SchemeHarness h(kGeo);
  SetParts(h, {{0, 99, 90, kNone}, {100, 1023, 2, kBack}}, 7);
  h.Create(kId);
  h.SetImage(std::vector<u8>(3 * 2 * kGeo.page_bytes(), 0x11));
  const SocketLists bad = {{{5, 1023}, {}, {}, {}}};
  ASSERT_FALSE(h.Scan(bad));
  const bbmtest::Devices dev = h.Program();
  EXPECT_EQ(dev[0].at({1022, 0}), TablePage(bad[0], false, 7));
  EXPECT_EQ(dev[0].at({1021, 0}), TablePage(bad[0], true, 7));
  EXPECT_EQ(dev[1].at({1023, 0}), TablePage({}, false, 7));
}

TEST(NewSto, TableBlocksWithoutABlockOfTheirOwnFailTheirSocket) {
  // A forward last partition with the tables behind its data, beyond a short image: the
  // pre-program step writes them through each socket's map.
  struct Case {
    std::vector<Part> parts;
    SocketLists bad;
    std::vector<u32> failed;  // SocketFail masks in order
    std::vector<std::string> logs;
  };
  const std::vector<Case> cases = {
      // Socket 1: two bad blocks push both tables past the device; socket 2: one pushes the
      // main table; socket 3: a bad block below the partition moves nothing.
      {{{0, 99, 90, kNone}, {100, 1023, 900, kNone}},
       {{{}, {500, 600}, {700}, {5}}},
       {0x2, 0x4},
       {"The bad block table block 1023 has no device block on DUT3",
        "The bad block table block 1023 has no device block on DUT2"}},
      // The mirror's partition ends at 1022, the main table has one of its own: a bad block
      // below the mirror moves it onto the main table's block.
      {{{0, 99, 90, kNone}, {100, 1022, 900, kNone}, {1023, 1023, 1, kBack}},
       {{{}, {500}, {}, {}}},
       {0x2},
       {"Blocks 1022 and 1023 of DUT3 both go to block 1023"}},
  };
  for (const Case& c : cases) {
    SchemeHarness h(kGeo);
    SetParts(h, c.parts, 7);
    h.SetImage(std::vector<u8>(3 * 2 * kGeo.page_bytes(), 0x11));
    h.Create(kId);
    ASSERT_FALSE(h.Scan(c.bad));
    std::vector<u32> masks;
    for (const auto& f : h.host().socket_fails()) masks.push_back(f.mask);
    EXPECT_EQ(masks, c.failed);
    for (const std::string& line : c.logs) EXPECT_TRUE(h.host().log_contains(line)) << line;
    // The passing sockets get both tables where their maps put them.
    const SocketLists map = h.Translation(1024);
    const bbmtest::Devices dev = h.Program();
    for (u32 s = 0; s < 4; ++s) {
      if (std::find(c.failed.begin(), c.failed.end(), 1u << s) != c.failed.end()) continue;
      for (u32 copy = 0; copy < 2; ++copy)
        EXPECT_EQ(dev[s].at({map[s][1023 - copy], 0}), TablePage(c.bad[s], copy == 1, 7))
            << s << " " << copy;
    }
  }
}

TEST(NewSto, AShortPartitionFailsOnlyItsSocket) {
  SchemeHarness h(kGeo);
  SetParts(h, {{0, 99, 90, kNone}, {100, 1023, 2, kBack}});
  h.Create(kId);
  std::vector<u32> many;
  for (u32 b = 10; b < 21; ++b) many.push_back(b);
  EXPECT_FALSE(h.Scan({{{}, many, {}, {}}}));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x2, 0, 1}}));
  const auto& log = h.host().log();
  EXPECT_NE(std::find(log.begin(), log.end(), "Not enough blocks in partition 0 on SKT 3 \n"),
            log.end());
  EXPECT_EQ(h.Translation()[1][0], 0u);  // the map is still built
  // The host's "stop" answer fails the power-up.
  h.host().socket_fail_answer = false;
  EXPECT_TRUE(h.Scan({{{}, many, {}, {}}}));
}

TEST(NewSto, TablesReadBack) {
  SchemeHarness h(kGeo);
  h.host().set_param("bad block detection", 2);
  SetParts(h, {{0, 99, 90, kNone}, {100, 1023, 2, kBack}});
  BadBlockMgr& x = h.Create(kId);
  EXPECT_EQ(x.BB_QueryStyle(), BadBlockMgr::BBMARK_TABLE);
  EXPECT_EQ(x.BB_TableGetNumPages(), 24);
  int block = 0, page = 1;
  EXPECT_EQ(x.BB_TableQueryPage(0, block, page), 1);
  EXPECT_EQ(block, 1023);
  EXPECT_EQ(page, 0);
  EXPECT_EQ(x.BB_TableQueryPage(24, block, page), 0);

  const SocketLists bad = {{{5, 1023}, {40}, {}, {3, 98, 1021}}};
  ASSERT_FALSE(h.PowerUp({}, bad));
  const bbmtest::Devices dev = h.Program();
  x.BB_InitialHandleBBMark();
  h.TableScan(dev);
  EXPECT_EQ(h.BadBlockInfo(), bad);
  EXPECT_TRUE(h.host().socket_fails().empty());

  // A mirror alone is enough; a page with another marker contributes nothing; pairs 01 and 00
  // are good. Socket 2 then has no table among sockets with one: it is failed as fresh.
  bbmtest::Devices mixed = dev;
  mixed[0].erase({1022, 0});  // socket 0's main copy (its block 1023 is bad)
  Bytes odd = TablePage({}, false, 7);
  odd[0] = 0x1B;  // blocks 0..3: 11, 10, 01, 00
  mixed[1] = {{{1023, 0}, odd}};
  Bytes other = TablePage({7}, false, 7);
  other[2048 + 11] = 'X';
  mixed[2] = {{{1023, 0}, other}};
  x.NewDevicesNotify();
  x.BB_InitialHandleBBMark();
  h.TableScan(mixed);
  const auto info = h.BadBlockInfo();
  ASSERT_TRUE(info);
  EXPECT_EQ((*info)[0], bad[0]);
  EXPECT_EQ((*info)[1], std::vector<u32>{1});
  EXPECT_EQ((*info)[2], std::vector<u32>{});
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x4, 0x4242, 1}}));
  // No table on any socket: the factory marks decide.
  x.BB_InitialHandleBBMark();
  h.TableScan({});
  EXPECT_FALSE(h.BadBlockInfo());
}

TEST(NewSto, MarkList) {
  SchemeHarness h(kGeo);
  SetParts(h, {{0, 1023, 1000, kBack}});
  h.host().set_param("Special BB Mark Valid", 1);
  h.host().set_param("Bad Block Marker Offset", 10);
  h.Create(kId);
  auto& x = h.as<BBMgr_NewSTO>();
  EXPECT_FALSE(x.HasSpecialBBmark());
  ASSERT_EQ(x.m_special_bbmark.size(), 64u);
  std::vector<u16> want(64, 0);
  want[0] = want[10] = 3;
  want[63] = 15;
  EXPECT_EQ(std::vector<u16>(x.GetSpecialBBmark(), x.GetSpecialBBmark() + 64), want);
}

TEST(NewSto, Errors) {
  struct Case {
    const char* what;
    bbmtest::Geometry geo;
    std::vector<Part> parts;
    std::string text;
  };
  bbmtest::Geometry small = kGeo, large = kGeo, thin = kGeo;
  small.main_words = 1024, small.spare_words = 32;
  large.dev_blocks = large.img_blocks = 4096, large.main_words = 512, large.spare_words = 16;
  thin.spare_words = 32;
  // One backward partition: its data at the top holds the two table blocks.
  const std::vector<Part> ok = {{0, 1023, 1000, kBack}};
  const std::vector<Case> cases = {
      {"main area", small, ok, "Page Size is not supported"},
      {"device above the table",
       large,
       {{0, 4095, 4000, kBack}},
       "The bad block table holds 2048 blocks; the device has 4096"},
      // The table blocks 1022 and 1023 outside every partition, or outside the data of a
      // forward one while the image covers them: no socket would get its tables.
      {"tables in no partition",
       kGeo,
       {{0, 99, 90, kNone}, {100, 1021, 2, kBack}},
       "The bad block table block 1023 lies in no partition"},
      {"tables behind forward data",
       kGeo,
       {{0, 99, 90, kNone}, {100, 1023, 900, kNone}},
       "The bad block table block 1023 lies outside the data of QMP Partition 2 Length = 900, "
       "inside the image: it would not be programmed"},
      {"mirror below backward data",
       kGeo,
       {{0, 99, 90, kNone}, {100, 1023, 1, kBack}},
       "The bad block table block 1022 lies outside the data of QMP Partition 2 Length = 1, "
       "inside the image: it would not be programmed"},
      {"spare area", thin, ok, "The bad block table page needs 64 spare bytes; the page has 32"},
      {"end", kGeo, {{0, 1025, 10, kNone}}, "Partition End Address exceeds device size."},
  };
  for (const Case& c : cases) {
    SchemeHarness h(c.geo);
    SetParts(h, c.parts);
    h.ExpectError([&] { h.Create(kId); }, 553, c.text);
  }
  {
    SchemeHarness h(kGeo);
    SetParts(h, ok);
    h.host().clear_param("Version Number");
    h.ExpectError([&] { h.Create(kId); }, 553, "Missing parameter: Version Number");
  }
  for (const char* name : {"Bad Block Marker Offset", "QMP Partition 1 Length"}) {
    // A mark offset off the table, a length beyond its partition: refused naming the value.
    SchemeHarness h(kGeo);
    SetParts(h, name[0] == 'B' ? ok : std::vector<Part>{{0, 99, 120, kNone}});
    h.host().set_param("Special BB Mark Valid", 1);
    h.host().set_param("Bad Block Marker Offset", name[0] == 'B' ? 64 : 1);
    const host::HostError e = bbmtest::CatchHostError([&] { h.Create(kId); });
    EXPECT_EQ(e.number, 553u);
    EXPECT_NE(std::string(e.text).find(name), std::string::npos) << e.text;
  }
  {
    // A 16-bit device: refused once a bad block goes into the table.
    bbmtest::Geometry wide = kGeo;
    wide.bus_width = 16, wide.main_words = 1024, wide.spare_words = 32;
    SchemeHarness h(wide);
    SetParts(h, ok);
    h.Create(kId);
    h.ExpectError([&] { h.Scan({{{5}, {}, {}, {}}}); }, 553, "16 bit width is not supported!");
  }
  SchemeHarness h(kGeo);
  SetParts(h, ok);
  BadBlockMgr& x = h.Create(kId);
  h.Scan({});
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::common;
  u8* data[4] = {};
  ImagePageInfo info = h.Window();
  h.ExpectError([&] { x.PageDataGet(1024, 0, mode, data, info); }, 40, "");
  h.ExpectError([&] { x.PageDataGet(0, 2, mode, data, info); }, 40, "");
}

}  // namespace
