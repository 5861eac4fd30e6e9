// The mixed-style partition scheme: partitions and their styles from the parameters, the
// translation of each style, the two-bit table pages with their Reed-Solomon parity byte for
// byte, the table read back by a later power-up, the allowance per partition.
#include "bbm/schemes/BBMgr_MixedStyleMPF.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "mixed_style_cases.h"
#include "support/bbm/scheme_harness.h"

namespace {

using bbmtest::SchemeHarness;
using bbmtest::SocketLists;

constexpr u32 kId = 156;
// 1024 blocks of 4 pages of 2048 + 64 bytes: four table sectors per page, one table page per
// table block.
const bbmtest::Geometry kGeo{.dev_blocks = 1024,
                             .img_blocks = 1024,
                             .pages_per_block = 4,
                             .max_bad = 16,
                             .main_words = 2048,
                             .spare_words = 64};

struct Part {
  u32 start;
  std::optional<u32> end;  // not given when empty
  u32 length;
  std::optional<u32> style = {}, attribute = {}, max_bb = {};
};

void SetParts(SchemeHarness& h, const std::vector<Part>& parts) {
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string n = "QMP Partition " + std::to_string(i + 1) + " ";
    h.host().set_param(n + "Start", parts[i].start);
    if (parts[i].end) h.host().set_param(n + "End", *parts[i].end);
    h.host().set_param(n + "Length", parts[i].length);
    if (parts[i].style) h.host().set_param(n + "Style", *parts[i].style);
    if (parts[i].attribute) h.host().set_param(n + "Attribute", *parts[i].attribute);
    if (parts[i].max_bb) h.host().set_param(n + "maxBB", *parts[i].max_bb);
  }
}

// Skip partition 0-99 (90 blocks of data), none-style 100-199, the table at the device end.
const std::vector<Part> kParts = {{0, 99, 90, {}, 0xFFFF0001u},
                                  {100, 199, 100, {}, 0xFFFF0000u},
                                  {1000, 1023, 2, {}, 0xFFFF0002u}};

BBMgr_MixedStyleMPF& Create(SchemeHarness& h, const std::vector<Part>& parts = kParts) {
  SetParts(h, parts);
  return static_cast<BBMgr_MixedStyleMPF&>(h.Create(kId));
}

std::array<u32, 4> Phys(SchemeHarness& h, u32 block) {
  std::array<u32, 4> p;
  p.fill(block);
  h.scheme().BlockNumTranslate(block, p.data());
  return p;
}

TEST(MixedStyle, StylesAndAllowancesFromTheParameters) {
  struct Case {
    const char* what;
    Part part;
    u32 style, max_bb;
  };
  const std::vector<Case> cases = {
      {"style 5 without attribute is skip", {10, 19, 4, 5, {}, {}}, 1, 6},
      {"style all ones", {10, 19, 4, 0xFFFFFFFFu, 0x00050002u, {}}, 0xFFFFFFFFu, 5},
      {"attribute style and allowance", {10, 19, 4, {}, 0x000A0082u, {}}, 2, 10},
      {"attribute style, no allowance", {10, 19, 4, {}, 0xFFFF0002u, {}}, 2, 6},
      {"maxBB honoured only as all ones",
       {10, 19, 4, {}, 0x00030001u, 0xFFFFFFFFu},
       1,
       0xFFFFFFFFu},
      {"maxBB otherwise ignored", {10, 19, 4, {}, {}, 3}, 1, 6},
      {"none: End - Start", {10, 19, 4, {}, 0xFFFF0000u, {}}, 0, 9},
      {"table without remap: one less", {10, 19, 4, {}, 0xFFFF0003u, {}}, 3, 8},
      {"table without remap of one block", {10, 10, 1, {}, 0xFFFF0003u, {}}, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(kGeo);
    auto& x = Create(h, {c.part});
    EXPECT_EQ(x.m_part_style[0], c.style);
    EXPECT_EQ(x.m_part_max_bb[0], c.max_bb);
    EXPECT_FALSE(x.IsPartitionUsed(1));  // Start not given
  }
}

TEST(MixedStyle, NoPaddingLowersTheLaterPartitionsAndTheLogSaysSo) {
  SchemeHarness h(kGeo);
  auto& x = Create(h, {{0, 99, 40, {}, 0xFFFF0081u}, {100, 199, 50, {}, 0xFFFF0001u}});
  EXPECT_EQ(x.m_part_file_start[0], 0u);
  EXPECT_EQ(x.m_part_file_start[1], 40u);
  EXPECT_TRUE(h.host().log_contains(
      "Partition#0: start = 0x0, end = 0x63, length = 0x28, (datafile start = #0) NO PADDING "
      "style = 0x1, maxBB = #60 [IN BLOCK]\n"));
  EXPECT_TRUE(h.host().log_contains(
      "Partition#1: start = 0x64, end = 0xC7, length = 0x32, (datafile start = #40) style = "
      "0x1, maxBB = #50 [IN BLOCK]\n"));
  EXPECT_TRUE(h.host().log_contains(
      "BB Mark Location = #49, m_bbmarklocation =2097,m_bbmarkmask = 0xFF00\n"));
  EXPECT_EQ(x.FindPartition(40), 1u);
  EXPECT_EQ(x.FindPartition(89), 1u);
  EXPECT_EQ(x.FindPartition(90), 16u);
  EXPECT_EQ(Phys(h, 40), (std::array<u32, 4>{100, 100, 100, 100}));
  // The second partition's data, image blocks 40 to 89, lands in its window.
  const auto dev = h.Program();
  EXPECT_EQ(dev[2].at({100, 0}), h.ImagePage(40, 0));
  EXPECT_EQ(dev[2].at({149, 3}), h.ImagePage(89, 3));
  EXPECT_EQ(dev[2].count({40, 0}), 0u);
  // Image blocks in no partition are deselected, each with its own BlockSelectDone.
  const auto& log = h.BlockSelectLog();
  EXPECT_EQ(log[0], "1:90:0");
  EXPECT_EQ(log[1], "done");
  EXPECT_EQ(x.BB_QueryStyle(), BadBlockMgr::BBMARK_DEFAULT);
  EXPECT_FALSE(x.BBMDisturbBlankCheck());
  // A block in no partition has no device block (the algorithm leaves it out, a read too).
  EXPECT_EQ(Phys(h, 95), (std::array<u32, 4>{~0u, ~0u, ~0u, ~0u}));
}

TEST(MixedStyle, EndAtTheDeviceSizePasses) {
  {
    SchemeHarness h(kGeo);
    Create(h, {{1000, 1024, 10, {}, 0xFFFF0001u}});
  }
  SchemeHarness h(kGeo);
  SetParts(h, {{1000, 1025, 10, {}, 0xFFFF0001u}});
  h.ExpectError([&] { h.Create(kId); }, 553, "Partition End Address exceeds device size.");
}

// A partition's walk keeps to its window, which without an End runs to the device's last
// block. On an 8-block device, {0, no End, 5} and {5, no End, 68} let socket 0's bad block 2
// push image block 4 onto block 5, which image block 5 programs again: windows that share a
// block are refused before anything is selected.
TEST(MixedStyle, WindowsSharingABlockAreRefused) {
  const bbmtest::Geometry g{.dev_blocks = 8, .img_blocks = 8, .pages_per_block = 2, .max_bad = 4};
  struct Case {
    const char* what;
    std::vector<Part> parts;
    const char* text;
  };
  const char* k2over1 =
      "QMP Partition 2 Start to QMP Partition 2 End overlaps QMP Partition 1 "
      "Start to QMP Partition 1 End";
  const std::vector<Case> cases = {
      {"no End below a longer one", {{0, {}, 5}, {5, {}, 68}}, k2over1},
      {"no End above a window", {{6, 7, 2}, {5, {}, 68}}, k2over1},
      {"both Ends given", {{0, 7, 5}, {5, 7, 3}}, k2over1},
      {"a later pair",
       {{0, 1, 2}, {2, 3, 2}, {3, 3, 1, {}, 0xFFFF0003u}},
       "QMP Partition 3 Start to QMP Partition 3 End overlaps QMP Partition 2 Start to QMP "
       "Partition 2 End"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(g);
    SetParts(h, c.parts);
    h.ExpectError([&] { h.Create(kId); }, 553, c.text);
    EXPECT_TRUE(h.BlockSelectLog().empty());
  }
  // Without an End the last partition still runs to the device end; a partition not used
  // (Length 0) holds no window.
  SchemeHarness h(g);
  Create(h, {{0, 4, 4}, {5, {}, 2}, {1, {}, 0}});
  ASSERT_FALSE(h.Scan({{{1}, {5}, {}, {}}}));
  const auto t = h.Translation(7);
  EXPECT_EQ(t[0], (std::vector<u32>{0, 2, 3, 4, ~0u, 5, 6}));
  EXPECT_EQ(t[1], (std::vector<u32>{0, 1, 2, 3, ~0u, 6, 7}));
  h.Program();  // the strict harness: no block programmed twice
}

TEST(MixedStyle, EachStylesTranslation) {
  SchemeHarness h(kGeo);
  auto& x = Create(h);
  EXPECT_EQ(x.BB_QueryStyle(), BadBlockMgr::BBMARK_TABLE);
  EXPECT_EQ(x.m_table_block, 1023);
  EXPECT_EQ(x.m_BBTablepagesPerBlock, 1u);
  EXPECT_EQ(x.m_BBTablepages, 2u);
  ASSERT_FALSE(h.Scan({{{1023, 3}, {5, 150}, {}, {1022}}}));
  struct Case {
    u32 block;
    std::array<u32, 4> phys;
  };
  const std::vector<Case> cases = {
      {2, {2, 2, 2, 2}},
      {3, {4, 3, 3, 3}},
      {5, {6, 6, 5, 5}},
      {89, {90, 90, 89, 89}},
      {150, {150, 150, 150, 150}},       // style 0: no remap
      {1023, {1022, 1023, 1023, 1023}},  // style 2: from the top
      {1022, {1021, 1022, 1022, 1021}},
  };
  for (const Case& c : cases) EXPECT_EQ(Phys(h, c.block), c.phys) << c.block;
  // Below the table's last Length blocks: in no partition, so no device block.
  EXPECT_EQ(Phys(h, 1000), (std::array<u32, 4>{~0u, ~0u, ~0u, ~0u}));
}

TEST(MixedStyle, PagesPerSocket) {
  SchemeHarness h(kGeo);
  Create(h);
  const SocketLists bad = {{{1023, 3}, {5, 150}, {}, {1022}}};
  ASSERT_FALSE(h.Scan(bad));
  const auto dev = h.Program();
  // Style 0: a bad block is not programmed on its socket.
  EXPECT_EQ(dev[1].count({150, 0}), 0u);
  EXPECT_EQ(dev[0].at({150, 0}), h.ImagePage(150, 0));
  // The table block on each socket: image block 1023, at its reverse-walk block.
  const u32 table_phys[4] = {1022, 1023, 1023, 1023};
  const u32 copy_phys[4] = {1021, 1022, 1022, 1021};
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    const auto want_last = mixedcases::TablePage(h.ImagePage(1023, 0), bad[s], 1024, 2048, 0, true);
    const auto want_copy =
        mixedcases::TablePage(h.ImagePage(1022, 0), bad[s], 1024, 2048, 0, false);
    EXPECT_EQ(dev[s].at({table_phys[s], 0}), want_last);
    EXPECT_EQ(dev[s].at({copy_phys[s], 0}), want_copy);
    // Pages past the table pages carry the image.
    EXPECT_EQ(dev[s].at({table_phys[s], 1}), h.ImagePage(1023, 1));
  }
  // Socket 0's table: blocks 3 and 1023 are bad: the last pair of bytes 0 and 255 is 00,
  // entries 1024-2047 stay 11 and sectors 1-3 hold no block.
  const auto& t = dev[0].at({1022, 0});
  EXPECT_EQ(t[0], 0x3F);
  EXPECT_EQ(t[255], 0x3F);
  EXPECT_EQ(t[256], 0xFF);
  EXPECT_EQ(t[528 + 512], 0x01);
}

TEST(MixedStyle, TwoBitEntries) {
  SchemeHarness h(kGeo);
  auto& x = Create(h);
  h.Report({{{0, 5}, {}, {}, {}}});
  const std::vector<u8> image(h.geometry().page_bytes(), 0x5A);
  x.BuildTablePage(0, 1000, 0, image.data());
  const u8* p = x.m_table_page_p[0].get();
  EXPECT_EQ(p[0], 0xFC);
  EXPECT_EQ(p[1], 0xF3);
  EXPECT_EQ(std::memcmp(p + 514, "1tbB", 4), 0);
  EXPECT_EQ(p[512], 0x5A);  // image bytes where the format leaves them
  EXPECT_EQ(std::vector<u8>(p, p + image.size()),
            mixedcases::TablePage(image, {0, 5}, 1024, 2048, 0, false));
}

TEST(MixedStyle, TableReadBackByTheNextPowerUp) {
  SchemeHarness h(kGeo);
  Create(h);
  const SocketLists bad = {{{3}, {5, 150}, {}, {1022}}};
  ASSERT_FALSE(h.Scan(bad));
  const auto dev = h.Program();
  // The next power-up reads the tables (the last two blocks) instead of the factory marks.
  h.host().set_param("bad block detection", 2);
  h.Destroy();
  Create(h);
  // Each scan starts with BB_InitialHandleBBMark, as the algorithm's does.
  const auto scan = [&](const bbmtest::Devices& d) {
    h.scheme().BB_InitialHandleBBMark();
    return h.TableScan(d);
  };
  EXPECT_EQ(scan(dev), (std::vector<bbmtest::TableRead>{{0, 1022, 0}, {1, 1023, 0}}));
  // Socket 3's block 1022 is bad and holds nothing: its other block's table suffices.
  EXPECT_EQ(h.BadBlockInfo(), std::optional<SocketLists>(bad));
  ASSERT_FALSE(h.PowerUp(dev));
  EXPECT_EQ(h.Program(), dev);
  // A table page whose parity no longer matches counts for nothing.
  bbmtest::Devices broken = dev;
  for (u32 b : {1022u, 1023u}) broken[1][{b, 0}][7] ^= 0x10;
  scan(broken);
  EXPECT_EQ(h.BadBlockInfo(), std::nullopt);
  // Erased table blocks: the factory marks decide.
  EXPECT_FALSE(h.PowerUp({}, {{{}, {4}, {}, {}}}));
  EXPECT_EQ(h.Translation(6)[1], (std::vector<u32>{0, 1, 2, 3, 5, 6}));
}

TEST(MixedStyle, ASectorRefusedFailsTheReadBack) {
  // 1024 + 32 byte pages: two sectors per table page; a device of 2100 blocks needs sector 1,
  // whose signature place carries image bytes.
  const bbmtest::Geometry g{.dev_blocks = 2100,
                            .img_blocks = 2100,
                            .pages_per_block = 2,
                            .max_bad = 16,
                            .main_words = 1024,
                            .spare_words = 32};
  SchemeHarness h(g);
  SetParts(h, {{0, 2089, 2080, {}, 0xFFFF0001u}, {2090, 2099, 2, {}, 0xFFFF0003u}});
  h.Create(kId);
  ASSERT_FALSE(h.Scan({{{2095}, {}, {}, {}}}));
  const auto dev = h.Program();
  EXPECT_EQ(dev[1].at({2090, 0})[528 + 512], 0x01);
  h.scheme().BB_InitialHandleBBMark();
  h.TableScan(dev);
  EXPECT_EQ(h.BadBlockInfo(), std::nullopt);
  // With the signature in sector 1 as well, the same pages are taken.
  bbmtest::Devices fixed = dev;
  for (u32 s = 0; s < 4; ++s)
    for (u32 b : {2090u, 2091u}) {
      auto& page = fixed[s][{b, 0}];
      std::memcpy(&page[528 + 514], "1tbB", 4);
    }
  h.scheme().BB_InitialHandleBBMark();
  h.TableScan(fixed);
  EXPECT_EQ(h.BadBlockInfo(), std::optional<SocketLists>({{{2095}, {}, {}, {}}}));
}

TEST(MixedStyle, TheTableBlockIsProgrammedFirst) {
  SchemeHarness h(kGeo);
  h.host().job_op = 3;
  Create(h);
  ASSERT_FALSE(h.Scan({{{1023}, {}, {}, {}}}));
  // Image block 0 is served as the table block and the other way round.
  EXPECT_EQ(Phys(h, 0), (std::array<u32, 4>{1022, 1023, 1023, 1023}));
  EXPECT_EQ(Phys(h, 1023), (std::array<u32, 4>{0, 0, 0, 0}));
  const auto dev = h.Program();
  EXPECT_EQ(dev[1].at({1023, 0}),
            mixedcases::TablePage(h.ImagePage(1023, 0), {}, 1024, 2048, 0, true));
  EXPECT_EQ(dev[1].at({1023, 2}), h.ImagePage(1023, 2));
  EXPECT_EQ(dev[1].at({0, 1}), h.ImagePage(0, 1));
}

// Image block 0 in no partition is not programmed: the table block is programmed in its own
// turn instead of being served in block 0's place, which would have left it out.
TEST(MixedStyle, TheTableBlockIsProgrammedWhenBlockZeroIsLeftOut) {
  SchemeHarness h(kGeo);
  h.host().job_op = 3;
  Create(h, {{10, 99, 80, {}, 0xFFFF0001u}, {1020, 1023, 2, {}, 0xFFFF0002u}});
  const SocketLists bad = {{{1023}, {}, {}, {}}};
  ASSERT_FALSE(h.Scan(bad));
  EXPECT_EQ(Phys(h, 0), (std::array<u32, 4>{~0u, ~0u, ~0u, ~0u}));
  EXPECT_EQ(Phys(h, 1023), (std::array<u32, 4>{1022, 1023, 1023, 1023}));
  const auto dev = h.Program();
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    EXPECT_EQ(dev[s].at({s == 0 ? 1022u : 1023u, 0}),
              mixedcases::TablePage(h.ImagePage(1023, 0), bad[s], 1024, 2048, 0, true));
    EXPECT_EQ(dev[s].count({0, 0}), 0u);
  }
}

TEST(MixedStyle, AllowancePerPartition) {
  SchemeHarness h(kGeo);
  Create(h);
  h.host().socket_fail_answer = false;
  // Eleven bad blocks in the skip partition (allowance 10) on socket 2.
  std::vector<u32> many;
  for (u32 b = 10; b < 21; ++b) many.push_back(b);
  EXPECT_TRUE(h.Scan({{{}, {}, many, {}}}));
  EXPECT_TRUE(h.host().log_contains(
      "There are too many bad blocks(11) in partition#0 on DUT2, only #10 BB allowed\n"));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_TABLE_STYLE, 0x4, 0, 1}}));
  // No limit: the allowance passes, but the window cannot hold the data: the socket fails as
  // short of blocks, and its last block has no place instead of landing in the next partition.
  SchemeHarness h2(kGeo);
  Create(h2, {{0, 99, 90, {}, 0xFFFF0001u, 0xFFFFFFFFu}, {100, 199, 100, {}, 0xFFFF0000u}});
  ASSERT_FALSE(h2.Scan({{{}, {}, many, {}}}));
  EXPECT_EQ(h2.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_TABLE_STYLE, 0x4, 0, 1}}));
  EXPECT_EQ(Phys(h2, 88)[2], 99u);
  EXPECT_EQ(Phys(h2, 89)[2], ~0u);
}

// A socket whose bad blocks, within the partition's allowance, leave its window fewer good
// blocks than the walk of the programmed blocks needs fails alone: its block that would leave
// the window has no place there, and the other sockets go on.
TEST(MixedStyle, ASocketShortOfGoodBlocksFailsAlone) {
  const auto range = [](u32 from, u32 to) {
    std::vector<u32> v;
    for (u32 b = from; b <= to; ++b) v.push_back(b);
    return v;
  };
  struct Case {
    const char* what;
    std::vector<Part> parts;
    SocketLists bad;
    u32 socket;  // the one that fails
    u32 block;   // its image block that has no place
    std::array<u32, 4> phys;
  };
  const u32 no = ~0u;
  const std::vector<Case> cases = {
      {"allowance above the spare blocks",
       {{10, 19, 4, {}, 0x000A0001u}},
       {{{}, {}, range(10, 16), {}}},
       2,
       13,
       {13, 13, no, 13}},
      {"no allowance",
       {{0, 99, 90, {}, 0xFFFF0001u, 0xFFFFFFFFu}},
       {{{5}, {}, range(10, 20), {}}},
       2,
       89,
       {90, 89, no, 89}},
      {"no End: the window runs to the device end",
       {{1000, {}, 20}},
       {{{}, range(1000, 1004), {}, {}}},
       1,
       1019,
       {1019, no, 1019, 1019}},
      {"table blocks walking down below Start",
       {{0, 99, 90, {}, 0xFFFF0001u}, {1020, 1023, 2, {}, 0x000A0002u}},
       {{{1023}, {}, {}, range(1020, 1022)}},
       3,
       1022,
       {1021, 1022, 1022, no}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(kGeo);
    Create(h, c.parts);
    ASSERT_FALSE(h.Scan(c.bad));
    EXPECT_EQ(h.host().socket_fails(),
              (std::vector<host::SocketFailRecord>{
                  {AlgorithmTypes::DEV_OP_TABLE_STYLE, 1u << c.socket, 0, 1}}));
    EXPECT_TRUE(h.host().log_contains("Not enough blocks in partition " +
                                      std::to_string(c.parts.size() - 1) + " on DUT" +
                                      std::to_string(c.socket) + " \n"));
    EXPECT_EQ(Phys(h, c.block), c.phys);
    h.Program();  // the strict harness: nothing programmed twice or past the device
  }
  // Bad blocks that the spare blocks hold pass; a host that answers stop stops the scan.
  SchemeHarness h(kGeo);
  Create(h, {{10, 19, 4, {}, 0x000A0001u}});
  ASSERT_FALSE(h.Scan({{range(10, 15), {}, {}, {}}}));
  EXPECT_TRUE(h.host().socket_fails().empty());
  EXPECT_EQ(Phys(h, 13)[0], 19u);
  SchemeHarness stop(kGeo);
  Create(stop, {{10, 19, 4, {}, 0x000A0001u}});
  stop.host().socket_fail_answer = false;
  EXPECT_TRUE(stop.Scan({{range(10, 16), {}, {}, {}}}));
}

// Data that lies outside its window on a device without bad blocks would land in blocks of
// another partition, or past the device, on every socket: the layout is refused. Blocks past
// the window that the image does not reach are not programmed and pass.
TEST(MixedStyle, DataOutsideItsWindowIsRefused) {
  struct Case {
    const char* what;
    std::vector<Part> parts;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"a Length above the window",
       {{10, 19, 11}},
       "QMP Partition 1 Length exceeds the 10 blocks "
       "of its partition"},
      {"End below Start", {{20, 10, 2}}, "QMP Partition 1 End lies below QMP Partition 1 Start"},
      {"a table at the device size, lowered into the image",
       {{0, 99, 40, {}, 0xFFFF0081u}, {1020, 1024, 2, {}, 0xFFFF0002u}},
       "Partition End Address exceeds device size."},
      {"data at the device size, lowered into the image",
       {{0, 99, 40, {}, 0xFFFF0081u}, {1000, 1024, 25, {}, 0xFFFF0001u}},
       "Partition End Address exceeds device size."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(kGeo);
    SetParts(h, c.parts);
    h.ExpectError([&] { h.Create(kId); }, 553, c.text);
  }
  bbmtest::Geometry g = kGeo;
  g.img_blocks = 20;
  SchemeHarness h(g);
  Create(h, {{10, 19, 11}});
  ASSERT_FALSE(h.Scan({}));
  EXPECT_EQ(h.Translation(20)[0][19], 19u);
  h.Program();
}

// A table partition above a partition without padding: its table blocks, the window's last
// Length blocks, come from the image blocks lowered by the spare blocks left out. A table
// partition without padding itself holds only its table blocks in the image, and the data of
// the partition above it follows them.
TEST(MixedStyle, TableBlocksBesidePartitionsWithoutPadding) {
  {
    SchemeHarness h(kGeo);
    auto& x = Create(h, {{0, 99, 40, {}, 0xFFFF0081u}, {1020, 1023, 2, {}, 0xFFFF0002u}});
    EXPECT_EQ(x.m_table_block, 963);
    const SocketLists bad = {{{1023}, {}, {}, {}}};
    ASSERT_FALSE(h.Scan(bad));
    EXPECT_EQ(Phys(h, 963), (std::array<u32, 4>{1022, 1023, 1023, 1023}));
    EXPECT_EQ(Phys(h, 962), (std::array<u32, 4>{1021, 1022, 1022, 1022}));
    EXPECT_EQ(x.FindPartition(1023), 16u);
    const auto dev = h.Program();
    // The table of image block 963 (device block 1023 before the walk) is the last block's.
    EXPECT_EQ(dev[0].at({1022, 0}),
              mixedcases::TablePage(h.ImagePage(963, 0), bad[0], 1024, 2048, 0, true));
    EXPECT_EQ(dev[1].at({1023, 0}),
              mixedcases::TablePage(h.ImagePage(963, 0), {}, 1024, 2048, 0, true));
    EXPECT_EQ(dev[1].at({1022, 1}), h.ImagePage(962, 1));
    // The next power-up finds the tables where they were written.
    h.scheme().BB_InitialHandleBBMark();
    h.TableScan(dev);
    EXPECT_EQ(h.BadBlockInfo(), std::optional<SocketLists>(bad));
  }
  SchemeHarness h(kGeo);
  auto& x = Create(h, {{0, 9, 2, {}, 0xFFFF0082u}, {10, 99, 50, {}, 0xFFFF0001u}});
  EXPECT_EQ(x.m_part_file_start[1], 2u);
  ASSERT_FALSE(h.Scan({}));
  const auto t = h.Translation(52);
  EXPECT_EQ(t[0][0], 8u);
  EXPECT_EQ(t[0][1], 9u);
  EXPECT_EQ(t[0][8], 16u);
  EXPECT_EQ(t[0][51], 59u);
  const auto dev = h.Program();
  EXPECT_EQ(dev[2].at({16, 0}), h.ImagePage(8, 0));
  EXPECT_EQ(dev[2].at({9, 0}), mixedcases::TablePage(h.ImagePage(1, 0), {}, 1024, 2048, 0, false));
}

TEST(MixedStyle, DisturbBlankCheckIsKeptPerObject) {
  SchemeHarness h(kGeo);
  EXPECT_TRUE(Create(h).BBMDisturbBlankCheck());
  h.Destroy();
  h.host().clear_params();
  EXPECT_FALSE(Create(h, {{0, 99, 90, {}, 0xFFFF0001u}}).BBMDisturbBlankCheck());
}

TEST(MixedStyle, SixteenBitTablesReadBack) {
  SchemeHarness h({.dev_blocks = 512,
                   .img_blocks = 512,
                   .pages_per_block = 4,
                   .max_bad = 16,
                   .main_words = 1024,
                   .spare_words = 32,
                   .bus_width = 16});
  SetParts(h, {{0, 499, 480, {}, 0xFFFF0001u}, {500, 511, 2, {}, 0xFFFF0003u}});
  h.Create(kId);
  EXPECT_TRUE(
      h.host().log_contains("Warning: Mixed style for 16bit device has not been implemented "
                            "yet. Only support remapping function under 16bit mode.\n"));
  const SocketLists bad = {{{7}, {}, {300, 301}, {}}};
  ASSERT_FALSE(h.Scan(bad));
  const auto dev = h.Program();
  h.scheme().BB_InitialHandleBBMark();
  h.TableScan(dev);
  EXPECT_EQ(h.BadBlockInfo(), std::optional<SocketLists>(bad));
}

}  // namespace
