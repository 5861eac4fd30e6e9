// The PocketMory scheme: banks from the Option bits, the pads the host leaves out, the context
// record and plane flags byte for byte with their spare codes, the redirection of bad data
// blocks into the reserve, blank pages, and the failures.
#include "bbm/schemes/BBMgr_SAMSUNG_Pocketmory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <map>
#include <string>

#include "bbm/ecc/pocketmory_ecc.h"
#include "support/bbm/scheme_harness.h"

namespace {

using bbmtest::SchemeHarness;
using bbmtest::SocketLists;
using Pm = BBMgr_SAMSUNG_Pocketmory;

constexpr u32 kId = 111;
const bbmtest::Geometry kGeo{.dev_blocks = 64,
                             .img_blocks = 64,
                             .pages_per_block = 4,
                             .max_bad = 16,
                             .main_words = 2048,
                             .spare_words = 64};

struct Part {
  u32 start, end, length;
};
// In each bank of 32 blocks: 0-1, TOC 2-3, pairs 4-9, data 10-15, context 16-19, reserve 20-23,
// data 24-31.
const std::vector<Part> kParts = {{0, 1, 2},   {2, 3, 1},   {4, 9, 4},  {10, 15, 4},
                                  {16, 19, 1}, {20, 23, 0}, {24, 31, 6}};

void SetParams(SchemeHarness& h, u32 option, const std::vector<Part>& parts) {
  for (u32 i = 0; i < 7; ++i) {
    const std::string n = "PocketMory " + std::to_string(i + 1) + " ";
    h.host().set_param(n + "Start", parts[i].start);
    h.host().set_param(n + "End", parts[i].end);
    h.host().set_param(n + "Length", parts[i].length);
    h.host().set_param(n + "Option", i == 0 ? option : 0);
  }
}

Pm& Create(SchemeHarness& h, u32 option = 0x01000000u, const std::vector<Part>& parts = kParts) {
  SetParams(h, option, parts);
  // The reserve's image is blank (its blocks hold what the file system puts there).
  std::vector<u8> img = h.image();
  const std::size_t block = std::size_t{h.geometry().page_bytes()} * h.geometry().pages_per_block;
  for (u32 b : {20u, 21u, 22u, 23u, 52u, 53u, 54u, 55u}) std::memset(&img[b * block], 0xFF, block);
  h.SetImage(img);
  return static_cast<Pm&>(h.Create(kId));
}

// The record as the format lays it out: the fields given, every other byte as built.
struct Record {
  u32 bank;
  u32 planes = 1;
  std::map<u32, u16> list;        // entry -> value (others 0xFFFF)
  std::map<u32, u8> bitmap = {};  // byte -> value (others 0xFF)
  u8 flags[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  u32 count = 0;
  u32 selector = 3;
};
std::vector<u8> RecordBytes(const Record& r, u32 start6) {
  std::vector<u8> v(2012, 0xFF);
  store_le32(&v[0], r.bank);
  for (u32 k = 0; k < 10; ++k) store_le16(&v[4 + 2 * k], static_cast<u16>(start6 / r.planes + k));
  store_le16(&v[134], 0);
  store_le32(&v[136], 0xFFFFFFFFu);
  store_le32(&v[140], r.selector);
  store_le16(&v[144], static_cast<u16>(r.count));
  store_le16(&v[146], 0);
  store_le16(&v[148], 0);
  store_le16(&v[150], static_cast<u16>(r.planes == 2 ? r.count - r.count / 2 : r.count));
  for (auto [e, val] : r.list) store_le16(&v[152 + 2 * e], val);
  for (auto [b, val] : r.bitmap) v[1752 + b] = val;
  std::memcpy(&v[2008], r.flags, 4);
  return v;
}

// The spare of a built page: FF 00 FF FF, then for a 2048-byte main area the 512-byte work
// block W (0xFF, W[4] = 0 on the context page, each sector's code at 12 + 8j) from byte 4, the
// code of W at 48 and again at 56.
std::vector<u8> Spare(const u8* main, bool context) {
  std::vector<u8> w(512, 0xFF), sp(64, 0xFF);
  if (context) w[4] = 0;
  for (u32 j = 0; j < 4; ++j) {
    enc_reg(512, main + 512 * j, &w[12 + 8 * j]);
    w[19 + 8 * j] = 0;
  }
  sp[0] = 0xFF;
  sp[1] = 0x00;
  sp[2] = sp[3] = 0xFF;
  std::memcpy(&sp[4], w.data(), 44);
  enc_reg(512, w.data(), &sp[48]);
  sp[55] = 0;
  std::memcpy(&sp[56], &sp[48], 8);
  return sp;
}

std::vector<u8> ContextPage(const std::vector<u8>& record) {
  std::vector<u8> p(2048, 0x00);
  std::memcpy(p.data(), record.data(), record.size());
  const auto sp = Spare(p.data(), true);
  p.insert(p.end(), sp.begin(), sp.end());
  return p;
}

TEST(PocketMory, BanksFromTheOptionBits) {
  struct Case {
    u32 option, banks;
    std::array<u32, 4> starts;
  };
  const std::vector<Case> cases = {{0, 1, {0, 0, 0, 0}},
                                   {0x01000000u, 2, {0, 32, 0, 0}},
                                   {0x10000000u, 2, {0, 32, 0, 0}},
                                   {0x11000000u, 4, {0, 16, 32, 48}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    SchemeHarness h(kGeo);
    std::vector<Part> parts = kParts;
    if (c.banks == 4)  // banks of 16 blocks: the partitions shrink to fit
      parts = {{0, 0, 1}, {1, 1, 1}, {2, 5, 2}, {6, 7, 2}, {8, 9, 1}, {10, 11, 0}, {12, 15, 2}};
    auto& x = Create(h, c.option, parts);
    EXPECT_EQ(x.m_dwTotBankNum, c.banks);
    for (u32 b = 0; b < c.banks; ++b) {
      EXPECT_EQ(x.m_bank_start[b], c.starts[b]);
      EXPECT_EQ(x.m_bank_logical[b], b * (parts[6].end + 1));
    }
    EXPECT_EQ(x.NumBlocksProgGet(), 64u);
  }
}

TEST(PocketMory, PadsAreLeftOutAndTheContextBlocksSelected) {
  SchemeHarness h(kGeo);
  Create(h);
  std::vector<std::string> want;
  const auto pads = [&](std::vector<u32> blocks) {
    for (u32 bank : {0u, 32u}) {
      for (u32 b : blocks) want.push_back("1:" + std::to_string(bank + b) + ":0");
      want.push_back("1:" + std::to_string(bank + 16) + ":1");
    }
  };
  pads({30, 31});      // behind partition 7's data
  pads({17, 18, 19});  // below the reserve
  pads({14, 15});
  pads({8, 9});
  pads({3});
  pads({});
  pads({});
  want.push_back("1:0:1");
  want.push_back("done");
  EXPECT_EQ(h.BlockSelectLog(), want);
  EXPECT_EQ(h.as<Pm>().m_dwPad[6], 2u);
  EXPECT_EQ(h.as<Pm>().m_dwPad[0], 0u);
}

// Socket 0: bad blocks in both data partitions, one reserve block and bank 1's first data
// partition; socket 1: a pair of partition 3; socket 3: none.
const SocketLists kBad = {{{12, 21, 26, 44}, {5}, {}, {}}};

TEST(PocketMory, RecordsAndRedirection) {
  SchemeHarness h(kGeo);
  auto& x = Create(h);
  ASSERT_FALSE(h.Scan(kBad));
  // Socket 0, bank 0: reserve entry 1 is bad, so the data blocks 12, 26 and 44 take entries 0,
  // 2 and 3 (the bank lists every bad block from partition 7's start to the device end).
  Record r0{.bank = 0, .list = {{0, 12}, {1, 0xFFFF}, {2, 26}, {3, 44}}, .count = 4};
  r0.bitmap[0] = 0xAB;  // bits 6, 4 and 2: blocks 8-15, 24-31, 40-47
  r0.flags[0] = r0.flags[1] = 0;
  EXPECT_EQ(std::vector<u8>(x.Record(0, 0), x.Record(0, 0) + 2012), RecordBytes(r0, 24));
  Record r1{.bank = 1, .list = {{0, 12}, {1, 0}, {2, 0}, {3, 0}}, .count = 1};
  r1.bitmap[0] = 0xBF;
  r1.flags[0] = r1.flags[1] = 0;
  EXPECT_EQ(std::vector<u8>(x.Record(0, 1), x.Record(0, 1) + 2012), RecordBytes(r1, 24));
  Record clean{.bank = 0, .list = {{0, 0}, {1, 0}, {2, 0}, {3, 0}}};
  clean.flags[0] = clean.flags[1] = 0;
  EXPECT_EQ(std::vector<u8>(x.Record(3, 0), x.Record(3, 0) + 2012), RecordBytes(clean, 24));

  const auto map = h.Translation(64);
  struct Case {
    u32 block;
    std::array<u32, 4> phys;
  };
  const std::vector<Case> cases = {
      {2, {2, 2, 2, 2}},       // the TOC
      {4, {4, 6, 4, 4}},       // partition 3 in good pairs
      {7, {7, 9, 7, 7}},       // its last pair taken from the window's end
      {12, {20, 12, 12, 12}},  // reserve entry 0
      {26, {22, 26, 26, 26}},  // entry 2: entry 1's block is bad
      {44, {52, 44, 44, 44}},  // bank 1's reserve entry 0
      {16, {16, 16, 16, 16}},  // the context block
      {63, {63, 63, 63, 63}},
  };
  for (const Case& c : cases)
    for (u32 s = 0; s < 4; ++s) EXPECT_EQ(map[s][c.block], c.phys[s]) << c.block << " on " << s;
}

TEST(PocketMory, ContextPagesAndBlankPages) {
  SchemeHarness h(kGeo);
  auto& x = Create(h);
  ASSERT_FALSE(h.Scan(kBad));
  const auto dev = h.Program();
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    for (u32 b = 0; b < 2; ++b) {
      const std::vector<u8> rec(x.Record(s, b), x.Record(s, b) + 2012);
      EXPECT_EQ(dev[s].at({16 + 32 * b, 0}), ContextPage(rec));
    }
    // The reserve's blank image pages are programmed nowhere; data pages are the image's.
    EXPECT_EQ(dev[s].count({53, 0}), 0u);
    EXPECT_EQ(dev[s].at({16, 1}), h.ImagePage(16, 1));
  }
  EXPECT_EQ(dev[0].at({22, 3}), h.ImagePage(26, 3));
  EXPECT_EQ(dev[0].count({26, 3}), 0u);
}

TEST(PocketMory, PlaneFlagPageWithTwoPlanes) {
  // 128 pages per block: page 126 of each bank's first block carries the plane flags. Two
  // planes: the flags are those of blocks 16 and 18.
  SchemeHarness h({.dev_blocks = 64,
                   .img_blocks = 64,
                   .pages_per_block = 128,
                   .max_bad = 16,
                   .main_words = 2048,
                   .spare_words = 64});
  h.SetImage(std::vector<u8>(16, 0x11));  // page 0 of block 0 holds data, the rest is blank
  SetParams(h, 0x01010000u, kParts);
  h.Create(kId);
  ASSERT_FALSE(h.Scan({{{16}, {}, {}, {}}}));
  auto& x = h.as<Pm>();
  Record r{.bank = 0, .planes = 2, .list = {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, .count = 1};
  r.flags[0] = 1;
  r.flags[1] = 0;
  r.selector = 0;  // the first good flag is flag 1: (1 + 3) & 3
  EXPECT_EQ(std::vector<u8>(x.Record(0, 0), x.Record(0, 0) + 2012), RecordBytes(r, 24));
  // Socket 0's context goes to block 17, the other plane of the pair.
  EXPECT_EQ(h.Translation(17)[0][16], 17u);
  const auto dev = h.Program();
  std::vector<u8> flags(2048, 0xFF);
  flags[0] = 1;
  flags[1] = 0;
  const auto sp = Spare(flags.data(), false);
  flags.insert(flags.end(), sp.begin(), sp.end());
  EXPECT_EQ(dev[0].at({0, 126}), flags);
  EXPECT_EQ(dev[0].at({17, 0}), ContextPage(RecordBytes(r, 24)));
  EXPECT_EQ(dev[0].count({0, 5}), 0u);  // blank
  EXPECT_EQ(dev[0].count({0, 0}), 1u);
}

TEST(PocketMory, OneBankRedirectsTheUpperHalfToo) {
  SchemeHarness h(kGeo);
  std::vector<Part> parts = kParts;
  parts[6] = {24, 63, 38};
  Create(h, 0, parts);
  ASSERT_FALSE(h.Scan({{{50}, {}, {}, {}}}));
  EXPECT_EQ(h.Translation(64)[0][50], 20u);
}

// A place the rules leave as it is may be a bad block: the first partition's second block here
// (bad in socket 0, its image page not blank). That socket gets no block for it and nothing is
// programmed into the bad block; the other sockets keep it in place.
TEST(PocketMory, NoImageBlockGoesIntoABadBlock) {
  SchemeHarness h(kGeo);
  Create(h);
  ASSERT_FALSE(h.Scan({{{1}, {}, {}, {}}}));
  EXPECT_TRUE(h.host().socket_fails().empty());
  u32 phys[4] = {};
  h.scheme().BlockNumTranslate(1, phys);
  EXPECT_EQ(phys[0], 0xFFFFFFFFu);
  EXPECT_EQ(phys[1], 1u);
  const auto dev = h.Program();  // the harness fails a page programmed into a reported bad block
  EXPECT_EQ(dev[0].count({1, 0}), 0u);
  EXPECT_EQ(dev[1].at({1, 0}), h.ImagePage(1, 0));
}

// A data partition not given starts at all ones; with it the reserve runs to all ones, and a
// Length of billions (unchecked for a partition not given) would have the redirection walk
// billions of blocks past the device. Neither walk goes past the device: the map is made at
// once and the image programs cleanly.
TEST(PocketMory, APartitionNotGivenIsNotWalkedPastTheDevice) {
  for (const u32 length : {0u, 2717908992u}) {
    SCOPED_TRACE(length);
    SchemeHarness h(kGeo);
    std::vector<Part> parts = kParts;
    parts[6] = {0xFFFFFFFFu, 0, length};
    Create(h, 0x01000000u, parts);
    const auto begin = std::chrono::steady_clock::now();
    ASSERT_FALSE(h.Scan({{{12}, {}, {}, {}}}));
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(3));
    EXPECT_EQ(h.Translation(64)[0][12], 20u);  // the bad data block still goes into the reserve
    h.Program();
  }
}

TEST(PocketMory, SocketFailures) {
  struct Case {
    const char* what;
    SocketLists bad;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"bank 1's first block",
       {{{}, {32}, {}, {}}},
       "System block is bad, 32 bad block in socket 3 \n"},
      {"TOC", {{{2, 3}, {}, {}, {}}}, "Not enough blocks in TOC on DUT4 \n"},
      {"VFS reserve",
       {{{}, {}, {10, 11, 24, 25}, {}}},
       "Not enough blocks in VFS reserved area on DUT2 \n"},
      {"partition 3's pairs",
       {{{}, {}, {}, {4, 6, 8}}},
       "Not enough blocks in partition 3 on DUT1 \n"},
      {"context block", {{{17}, {}, {}, {}}}, "No good VFL context block on DUT4 \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(kGeo);
    Create(h);
    h.host().socket_fail_answer = false;
    EXPECT_TRUE(h.Scan(c.bad));
    EXPECT_TRUE(h.host().log_contains(c.text));
    ASSERT_EQ(h.host().socket_fails().size(), 1u);
    EXPECT_EQ(h.host().socket_fails()[0].op, AlgorithmTypes::DEV_OP_MISC);
  }
}

// Bad reserve blocks replace nothing: a socket whose bad data blocks outnumber the good reserve
// blocks fails alone, though the count alone stays within the reserve, and the other sockets
// are mapped.
TEST(PocketMory, BadReserveBlocksCountAgainstTheReserve) {
  SchemeHarness h(kGeo);
  Create(h);
  // Socket 0: three bad reserve blocks leave one entry for the bad data blocks 12 and 26.
  // Socket 3: the one entry goes to data block 12; the bad pad block 14 behind partition 4's
  // data gets none, and needs none.
  ASSERT_FALSE(h.Scan({{{12, 20, 21, 22, 26}, {}, {26}, {12, 14, 20, 21, 22}}}));
  EXPECT_TRUE(h.host().log_contains("Not enough blocks in VFS reserved area on DUT4 \n"));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x1, 0, 1}}));
  const auto map = h.Translation(64);
  EXPECT_EQ(map[2][26], 20u);
  EXPECT_EQ(map[3][12], 23u);
  h.Program();
}

// The bad block just behind the data of an odd Length, where the next partition begins, is not
// the partition's and has no list entry: it stays where the next partition's rules put it (here
// the context moved to the pair's other plane), and the socket passes.
TEST(PocketMory, ABadBlockBehindAnOddLengthIsNotRedirected) {
  SchemeHarness h(kGeo);
  std::vector<Part> parts = kParts;
  parts[3] = {10, 14, 5};
  parts[4] = {15, 19, 1};
  Create(h, 0x00010000u, parts);  // one bank, two planes
  ASSERT_FALSE(h.Scan({{{15}, {}, {}, {}}}));
  EXPECT_TRUE(h.host().socket_fails().empty());
  EXPECT_EQ(h.Translation(64)[0][15], 16u);
  h.Program();
}

// The list entries are 16 bits, 0xFFFF marking a bad reserve block: a bad data block numbered
// above 0xFFFE cannot be named. Cut to 16 bits it would name another block (65636 as 100, both
// sent to one reserve block); the socket fails instead, and a socket without such a block
// passes. The ten entries from partition 7's start on are 16 bits too: a Start they cannot
// hold is refused.
TEST(PocketMory, BlockNumbersTheEntriesCannotHold) {
  const bbmtest::Geometry big{.dev_blocks = 131072,
                              .img_blocks = 64,
                              .pages_per_block = 4,
                              .max_bad = 16,
                              .main_words = 2048,
                              .spare_words = 64};
  std::vector<Part> parts = {{0, 1, 2},
                             {2, 3, 1},
                             {4, 9, 4},
                             {10, 199, 100},
                             {200, 203, 1},
                             {204, 211, 0},
                             {212, 131071, 130000}};
  SchemeHarness h(big);
  auto& x = Create(h, 0, parts);
  // Socket 3's bad block 131071 lies behind partition 7's data: it is left out of the list.
  ASSERT_FALSE(h.Scan({{{100, 65636}, {100, 65534}, {65535}, {131071}}}));
  EXPECT_TRUE(
      h.host().log_contains("PocketMory context list cannot name the bad blocks of DUT4 \n"));
  EXPECT_TRUE(
      h.host().log_contains("PocketMory context list cannot name the bad blocks of DUT2 \n"));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x1, 0, 1},
                                                 {AlgorithmTypes::DEV_OP_MISC, 0x4, 0, 1}}));
  // Socket 1's blocks fit: entries 0 and 1, reserve blocks 204 and 205.
  EXPECT_EQ(load_le16(x.Record(1, 0) + Pm::kListAt), 100u);
  EXPECT_EQ(load_le16(x.Record(1, 0) + Pm::kListAt + 2), 65534u);
  for (const auto& [block, want] : std::vector<std::pair<u32, u32>>{{100, 204}, {65534, 205}}) {
    u32 phys[4] = {};
    h.scheme().BlockNumTranslate(block, phys);
    EXPECT_EQ(phys[1], want);
    EXPECT_EQ(phys[3], block);
  }
  // No record holds an entry cut to 16 bits.
  EXPECT_EQ(load_le16(x.Record(0, 0) + Pm::kListAt), 100u);
  EXPECT_EQ(load_le16(x.Record(0, 0) + Pm::kListAt + 2), 0u);
  EXPECT_EQ(load_le16(x.Record(3, 0) + Pm::kListAt), 0u);

  for (const auto& [option, refused] : {std::pair{0u, true}, std::pair{0x00010000u, false}}) {
    SCOPED_TRACE(option);
    SchemeHarness r(big);
    std::vector<Part> high = parts;
    high[5] = {204, 65529, 0};
    high[6] = {65530, 131071, 1000};
    SetParams(r, option, high);
    if (refused)
      r.ExpectError([&] { r.Create(kId); }, 553,
                    "the value of 'PocketMory 7 Start' is over range!");
    else
      r.Create(kId);  // two planes: the entries hold 65530 / 2 on
  }
}

TEST(PocketMory, Errors) {
  {
    SchemeHarness h({.dev_blocks = 64, .img_blocks = 64, .max_bad = 8});
    SetParams(h, 0x01000000u, kParts);
    h.ExpectError([&] { h.Create(kId); }, 553,
                  "PocketMory context page does not fit a page of 512 main and 16 spare bytes");
  }
  {
    SchemeHarness h(kGeo);
    std::vector<Part> parts = kParts;
    parts[6].end = 65;
    SetParams(h, 0, parts);
    h.ExpectError([&] { h.Create(kId); }, 553, "Partition End Address exceeds device size.");
  }
  // An End of all ones (no device end) or a Length past the partition's End is refused before
  // any walk over them.
  struct Bounds {
    u32 part, end, length;
    const char* text;
  };
  for (const Bounds& c :
       {Bounds{2, 0xFFFFFFFFu, 4, "the value of 'PocketMory 3 End' is over range!"},
        Bounds{3, 15, 7, "the value of 'PocketMory 4 Length' is over range!"},
        Bounds{6, 31, 0xFFFFFFFFu, "the value of 'PocketMory 7 Length' is over range!"}}) {
    SchemeHarness h(kGeo);
    std::vector<Part> parts = kParts;
    parts[c.part].end = c.end;
    parts[c.part].length = c.length;
    SetParams(h, 0, parts);
    h.ExpectError([&] { h.Create(kId); }, 553, c.text);
  }
}

}  // namespace
