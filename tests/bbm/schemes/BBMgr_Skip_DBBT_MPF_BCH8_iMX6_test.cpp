// The i.MX6 DBBT multi-partition scheme: the partition rule per socket, the partition table's
// checks, the special mark codes, the FCB check, the DBBT, list and chip-ID pages byte for byte
// (parity from the textbook BCH code), and the read-back of the tables it writes.
#include "bbm/schemes/BBMgr_Skip_DBBT_MPF_BCH8_iMX6.h"

#include <gtest/gtest.h>

#include <set>

#include "hostif/format.h"
#include "imx_cases.h"

namespace {

using bbmtest::Geometry;
using bbmtest::SchemeHarness;
using bbmtest::SocketLists;
using imxdbbt::kGeo;
using imxdbbt::kGeo16;
using imxdbbt::kKeptInPlace;
using imxdbbt::kNone;
using imxdbbt::kParts;
using imxdbbt::Part;
using imxpages::Bytes;
using Scheme = BBMgr_Skip_DBBT_MPF_BCH8_iMX6;

constexpr u32 kId = 0x145;
constexpr u32 kDbbtImagePage = 4 * 8;  // block 4 page 0

BadBlockMgr& Made(SchemeHarness& h, const std::vector<Part>& parts, u32 dbbt) {
  imxdbbt::SetParts(h, parts, true);
  h.host().set_param("iMX DBBT Create?", dbbt);
  if (dbbt) imxdbbt::PrepareImage(h, kDbbtImagePage);
  return h.Create(kId);
}

// Socket s's map by the rule: everything in place, then each partition from `oneToOne` on
// skipping the socket's bad blocks inside its window, nothing past its End.
std::vector<u32> RuleMap(u32 dev, const std::vector<Part>& parts, const std::vector<u32>& bad,
                         u32 oneToOne) {
  const std::set<u32> is_bad(bad.begin(), bad.end());
  std::vector<u32> map(dev);
  for (u32 l = 0; l < dev; ++l) map[l] = l;
  for (u32 j = oneToOne; j < parts.size(); ++j) {
    u32 phys = parts[j].start;
    for (u32 l = parts[j].start; l <= parts[j].end; ++l) {
      while (is_bad.count(phys)) ++phys;
      map[l] = phys <= parts[j].end ? phys : kNone;
      ++phys;
    }
  }
  return map;
}

SocketLists RuleMaps(u32 dev, const std::vector<Part>& parts, const SocketLists& bad,
                     u32 oneToOne) {
  SocketLists maps;
  for (u32 s = 0; s < 4; ++s) maps[s] = RuleMap(dev, parts, bad[s], oneToOne);
  return maps;
}

// The example of three partitions: the first one to one; the second one to one only with DBBT
// pages; a skipping partition never reaches into the next (its tail gets no block).
TEST(SkipDbbtMpfBch8Imx6, PartitionsMapByTheirRule) {
  const std::vector<Part> parts = {{0, 99, 100}, {100, 199, 100}, {200, 299, 90}};
  for (u32 dbbt : {0u, 1u}) {
    SCOPED_TRACE("iMX DBBT Create? " + std::to_string(dbbt));
    Geometry g = kGeo;
    g.dev_blocks = g.img_blocks = 320;
    SchemeHarness h(g);
    Made(h, parts, dbbt);
    ASSERT_FALSE(h.Scan({{{5, 150, 210}, {}, {}, {}}}));
    const SocketLists t = h.Translation();
    EXPECT_EQ(t, RuleMaps(320, parts, {{{5, 150, 210}, {}, {}, {}}}, dbbt ? 2 : 1));
    EXPECT_EQ(t[0][5], 5u);
    EXPECT_EQ(t[0][150], dbbt ? 150u : 151u);
    EXPECT_EQ(t[0][199], dbbt ? 199u : kNone);
    EXPECT_EQ(t[0][210], 211u);
    EXPECT_EQ(t[0][299], kNone);
    EXPECT_EQ(t[0][300], 300u);  // outside every partition
    EXPECT_EQ(t[1][199], 199u);
  }
}

// What a program writes: bad blocks of the boot blocks get nothing on their socket, later bad
// blocks of the one-to-one partitions are programmed (the boot ROM skips them by the table),
// skipping partitions move on.
TEST(SkipDbbtMpfBch8Imx6, ProgramsTheLayoutOfEachSocket) {
  SchemeHarness h(kGeo);
  h.AllowBadTarget(kKeptInPlace);
  Made(h, kParts, 0);
  const std::vector<SocketLists> cases = {
      {},
      {{{3, 10, 20, 40, 41}, {}, {16}, {63}}},
      {{{31}, {6, 7}, {32, 33}, {17, 18}}},
  };
  for (const SocketLists& bad : cases) h.ExpectLayout({bad, RuleMaps(64, kParts, bad, 1)});
  ASSERT_FALSE(h.Scan(cases[1]));
  const bbmtest::Devices dev = h.Program();
  EXPECT_EQ(dev[0].count({3, 0}), 0u);  // a boot block bad on this socket
  EXPECT_EQ(dev[1].at({3, 0}), h.ImagePage(3, 0));
  // Kept in place past the boot area: a bad block there is not programmed either; its
  // neighbour is.
  EXPECT_EQ(dev[0].count({10, 2}), 0u);
  EXPECT_EQ(dev[0].at({11, 2}), h.ImagePage(11, 2));
  EXPECT_EQ(dev[0].at({21, 0}), h.ImagePage(20, 0));  // partition 2 skips
  EXPECT_EQ(dev[0].at({42, 1}), h.ImagePage(40, 1));
  EXPECT_TRUE(h.host().socket_fails().empty());
}

TEST(SkipDbbtMpfBch8Imx6, APartitionShortOfGoodBlocksFailsItsSocket) {
  const std::vector<Part> parts = {{2, 9, 8}, {10, 19, 8}, {20, 63, 40}};
  struct Case {
    u32 dbbt;
    SocketLists bad;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      // Partition 1 wholly bad; partition 3 one past its 4 spare blocks; 4 spare pass; partition
      // 2 skips without DBBT pages and gets the skip check too.
      {0,
       {{{2, 3, 4, 5, 6, 7, 8, 9}, {20, 21, 22, 23, 24}, {20, 21, 22, 23}, {10, 11, 12}}},
       {"Not enough good blocks in partition 0 on DUT4 \n",
        "Not enough blocks in partition 2 on DUT3 \n",
        "Not enough blocks in partition 1 on DUT1 \n"}},
      // With DBBT pages partition 2 is one to one: it fails only when wholly bad.
      {1, {{{}, {}, {}, {10, 11, 12}}}, {}},
      {1,
       {{{}, {}, {}, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19}}},
       {"Not enough good blocks in partition 1 on DUT1 \n"}},
  };
  for (const Case& c : cases) {
    SchemeHarness h(kGeo);
    Made(h, parts, c.dbbt);
    h.host().clear_log();
    EXPECT_FALSE(h.Scan(c.bad));
    std::vector<std::string> got;
    for (const std::string& l : h.host().log())
      if (l.rfind("Not enough", 0) == 0) got.push_back(l);
    EXPECT_EQ(got, c.lines);
    EXPECT_EQ(h.host().socket_fails().size(), c.lines.size());
    // The maps are built all the same.
    EXPECT_EQ(h.Translation(), RuleMaps(64, parts, c.bad, c.dbbt ? 2 : 1));
  }
  // The host's answer "stop" ends the power-up.
  SchemeHarness h(kGeo);
  Made(h, parts, 0);
  h.host().socket_fail_policy = [](const host::SocketFailRecord&) { return false; };
  EXPECT_TRUE(h.Scan({{{20, 21, 22, 23, 24}, {}, {}, {}}}));
}

TEST(SkipDbbtMpfBch8Imx6, TableAndParameterErrors) {
  struct Case {
    const char* what;
    std::vector<Part> parts;
    std::vector<std::pair<std::string, u32>> params;
    std::string text;
    std::string line;  // the event-log line before the error, if any
  };
  const std::vector<Case> cases = {
      {"end beyond the device",
       {{0, 15, 16}, {16, 70, 10}},
       {},
       "Partition End Address exceeds device size.",
       "Partition Table Error: Partition End Address exceeds device size 1  64 70 "},
      {"start above end",
       {{0, 15, 16}, {20, 16, 1}},
       {},
       "Partition Start address exceeds end address.",
       "Partition Table Error: Partition Start address exceeds end address 1  64 20 16"},
      {"length above size",
       {{0, 15, 17}},
       {},
       "Partition length exceeds partition size.",
       "Partition Table Error: Partition length exceeds partition size 0  64 0 15"},
      {"overlap", {{0, 15, 16}, {15, 20, 2}}, {}, "Partition overlap.", ""},
      {"a free slot below a used one",
       {{0, 15, 16}, {kNone, kNone, 0}, {20, 30, 5}},
       {},
       "Partition overlap.",
       ""},
      {"last DBBT partition beyond the table",
       kParts,
       {{"iMX DBBT last partition included in DBBT", 17}},
       "iMX DBBT last partition included in DBBT = 17 lies beyond the 16 partitions",
       ""},
      {"mark offset on the end code",
       kParts,
       {{"Special BB Mark Valid", 1}, {"Bad Block Marker Offset", 63}},
       "Bad Block Marker Offset gives entry 63, outside the special bad block mark list of 64 "
       "entries",
       ""},
      {"chip-ID block beyond the device",
       kParts,
       {{"ChipID-Programming", 1}, {"ChipID-Sector", 64}},
       "ChipID-Sector = 64 lies beyond the 64 blocks of the device",
       ""},
      {"DBBT page without its fingerprint",
       kParts,
       {{"iMX DBBT Create?", 1}},
       "Image: DBBT signature incorrect",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(kGeo);
    imxdbbt::SetParts(h, c.parts, true);
    for (const auto& [name, v] : c.params) h.host().set_param(name, v);
    h.image();
    h.ExpectError([&] { h.Create(kId); }, 553, c.text);
    if (!c.line.empty()) {
      EXPECT_EQ(h.host().log().back(), c.line);
    }
  }

  {
    SchemeHarness h(kGeo);
    imxdbbt::SetParts(h, kParts, true);
    h.host().clear_param("QMP Partition 3 Attribute");
    h.ExpectError([&] { h.Create(kId); }, 553, "Missing parameter: QMP Partition 3 Attribute");
  }
  {  // A chip ID shorter than 32 bytes.
    SchemeHarness h(kGeo);
    imxdbbt::SetParts(h, kParts, true);
    h.host().set_param_data("SIGNATURE", Bytes(31, 0x12));
    h.ExpectError([&] { h.Create(kId); }, 553, "SIGNATURE holds 31 bytes; the chip ID takes 32");
    EXPECT_EQ(h.host().outstanding_allocations(), 0u);
  }
  {  // The DBBT page lies beyond the image.
    Geometry g = kGeo;
    g.img_blocks = 4;
    SchemeHarness h(g);
    imxdbbt::SetParts(h, kParts, true);
    h.host().set_param("iMX DBBT Create?", 1);
    h.ExpectError([&] { h.Create(kId); }, 553, "ImageBufGet failed");
  }
  {  // Pages that cannot hold the layout, when the scheme encodes pages.
    SchemeHarness h({.dev_blocks = 64, .img_blocks = 64, .pages_per_block = 8});
    imxdbbt::SetParts(h, kParts, true);
    h.host().set_param("iMX DBBT Create?", 1);
    h.ExpectError([&] { h.Create(kId); }, 553,
                  "A page of 528 bytes cannot hold the BCH-8 layout of 1 chunks (535 bytes)");
  }
  // An End at the device's end, or an End all ones with a Start: passed by the table, stopped
  // by the walk.
  for (const std::vector<Part>& parts : {std::vector<Part>{{0, 15, 16}, {16, 64, 10}},
                                         std::vector<Part>{{0, 15, 16}, {16, kNone, 1}}}) {
    SchemeHarness h(kGeo);
    Made(h, parts, 0);
    h.ExpectError([&] { h.Scan({}); }, 32, "assert failed: endPart<m_dev_blocks");
  }
  SchemeHarness h(kGeo);
  BadBlockMgr& x = Made(h, kParts, 0);
  u32 phys[4];
  h.ExpectError([&] { x.BlockNumTranslate(64, phys); }, 552, "Wrong Block # Passed In");
}

// Every buffer is checked: whichever allocation the host refuses, Initialize stops with 553 and
// a text naming it, and nothing is left behind.
TEST(SkipDbbtMpfBch8Imx6, EveryBufferTheHostRefusesStopsInitialize) {
  const auto prepared = [](SchemeHarness& h) {
    imxdbbt::SetParts(h, kParts, true);
    h.host().set_param("iMX DBBT Create?", 1);
    imxdbbt::PrepareImage(h, kDbbtImagePage);
  };
  u32 total = 0;
  {
    SchemeHarness h(kGeo);
    prepared(h);
    const u32 before = h.host().mem_alloc_calls();
    h.Create(kId);
    total = h.host().mem_alloc_calls() - before;
  }
  std::set<std::string> texts;
  for (u32 n = 1; n <= total; ++n) {
    SchemeHarness h(kGeo);
    prepared(h);
    h.host().fail_alloc_after(n);
    const host::HostError e = bbmtest::CatchHostError([&] { h.Create(kId); });
    EXPECT_EQ(e.number, 553u) << n;
    texts.insert(e.text);
  }
  EXPECT_TRUE(texts.count("Malloc is not successful."));
  EXPECT_TRUE(texts.count("Malloc for TGR is not successful."));
  EXPECT_TRUE(texts.count("Malloc for dataP[j] is not successful."));
}

TEST(SkipDbbtMpfBch8Imx6, SpecialMarkCodesByBusAndParameters) {
  struct Case {
    const char* what;
    u32 main_words, spare_words;
    u8 bus;
    u32 valid, offset, masks;
    std::vector<std::pair<u32, u16>> marks;
  };
  const std::vector<Case> cases = {
      {"x8 2048", 2048, 64, 8, 0, 9, 0, {{0, 3}}},
      {"x8 512: entry 5 alone", 512, 16, 8, 0, 9, 0, {{5, 3}}},
      {"x8 2048 offset 9", 2048, 64, 8, 1, 9, 2, {{0, 3}, {9, 3}}},
      {"x16 1024", 1024, 32, 16, 0, 9, 0, {{0, 1}}},
      {"x16 256", 256, 8, 16, 0, 9, 1, {{0, 1}, {5, 1}}},
      {"x16 256 masks 1", 256, 8, 16, 1, 9, 1, {{0, 3}, {5, 3}, {9, 3}}},
      {"x16 256 masks 2", 256, 8, 16, 1, 9, 2, {{0, 5}, {5, 5}, {9, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h({.dev_blocks = 64,
                     .img_blocks = 64,
                     .main_words = c.main_words,
                     .spare_words = c.spare_words,
                     .bus_width = c.bus});
    imxdbbt::SetParts(h, kParts, true);
    h.host().set_param("Special BB Mark Valid", c.valid);
    h.host().set_param("Bad Block Marker Offset", c.offset);
    h.host().set_param("Bad Block Mark Masks", c.masks);
    BadBlockMgr& x = h.Create(kId);
    ASSERT_TRUE(x.HasSpecialBBmark());
    std::vector<u16> want(64, 0);
    for (auto [pos, code] : c.marks) want[pos] = code;
    want[63] = 15;
    EXPECT_EQ(std::vector<u16>(x.GetSpecialBBmark(), x.GetSpecialBBmark() + 64), want);
  }
}

// Block 0 page 0 is checked as an FCB page whenever it is fetched; only a matching checksum
// leads to the parity check, and only a parity mismatch stops the run.
TEST(SkipDbbtMpfBch8Imx6, TheImagesFcbPage) {
  SchemeHarness h(kGeo);
  BadBlockMgr& x = Made(h, kParts, 0);
  ImagePageInfo info = h.Window();
  BadBlockMgr::DATA_MODE_E mode;
  u8* data[4];
  const auto fetch = [&] { x.PageDataGet(0, 0, mode, data, info); };
  fetch();  // the pattern is no FCB page
  EXPECT_FALSE(h.host().log_contains("FCB  Blk"));
  EXPECT_EQ(h.as<Scheme>().m_imx.m_fcb_verified, 0u);

  imxdbbt::PrepareImage(h, kDbbtImagePage);
  const Bytes fcb = h.ImagePage(0, 0);
  fetch();
  const std::string sum = hostif::Format("%X%X%X%X", fcb[12], fcb[13], fcb[14], fcb[15]);
  EXPECT_TRUE(h.host().log_contains("FCB  Blk:0 P:0 S:840 ChkSum32: " + sum +
                                    " recalculated & matched image."));
  EXPECT_EQ(h.host().log().back(),
            "FCB  Blk:0 P:0 S:840 ECC-SED: recalculated & Verified with image.");
  EXPECT_EQ(h.as<Scheme>().m_imx.m_fcb_verified, 1u);
  EXPECT_EQ(Bytes(data[0], data[0] + 2112), fcb);  // passed on unchanged

  h.image()[524 + 100] ^= 0x01;
  h.ExpectError(fetch, 552, "FCB ECC error in Image!");
  EXPECT_EQ(h.host().log().back(),
            hostif::Format("FCB  Blk:0 P:0 S:840 ECC: %X <-> %X does not match image!",
                           fcb[624] ^ 1, fcb[624]));
}

// The DBBT page (a copy of the image's with its fields set) and the list page at pages 0 and 4
// of blocks 4..7 of every socket, byte for byte, on 8- and 16-bit devices; a DBBT block bad on
// a socket gets nothing there.
TEST(SkipDbbtMpfBch8Imx6, DbbtAndListPagesOfEachSocket) {
  for (const Geometry& g : {kGeo, kGeo16}) {
    SCOPED_TRACE(g.bus_width);
    const bool x16 = g.bus_width == 16;
    for (u32 last : {0u, 1u}) {
      SCOPED_TRACE("last partition in the DBBT " + std::to_string(last));
      SchemeHarness h(g);
      h.AllowBadTarget(kKeptInPlace);
      h.host().set_param("iMX DBBT last partition included in DBBT", last);
      Made(h, kParts, 1);
      const SocketLists bad = {{{20, 40}, {}, {5}, {9, 33}}};
      ASSERT_FALSE(h.Scan(bad));
      const bbmtest::Devices dev = h.Program();
      const Bytes image_dbbt = h.ImagePage(4, 0);
      for (u32 s = 0; s < 4; ++s) {
        std::vector<u32> listed;
        for (u32 b : bad[s])
          if (last == 0 || b <= 15) listed.push_back(b);
        const u32 n = static_cast<u32>(listed.size());
        const Bytes dbbt = imxpages::Dbbt28(image_dbbt, n, 2048, x16);
        const Bytes list = imxpages::List28(2112, g.main_words, listed, x16);
        for (u32 b = 4; b < 8; ++b) {
          SCOPED_TRACE("socket " + std::to_string(s) + " block " + std::to_string(b));
          if (std::count(bad[s].begin(), bad[s].end(), b)) {
            EXPECT_EQ(dev[s].count({b, 0}) + dev[s].count({b, 4}) + dev[s].count({b, 1}), 0u);
            continue;
          }
          EXPECT_EQ(dev[s].at({b, 0}), dbbt);
          EXPECT_EQ(dev[s].at({b, 4}), list);
          EXPECT_EQ(dev[s].at({b, 1}), h.ImagePage(b, 1));
        }
        EXPECT_EQ(dev[s].at({8, 0}), h.ImagePage(8, 0));
      }
      // The once-only line names the last chunk's parity of the first socket's page.
      u32 lines = 0;
      for (const std::string& l : h.host().log())
        lines += l.rfind("DBBT Page:0 Added CRC:  0  0  0  0,  ECC: ", 0) == 0;
      EXPECT_EQ(lines, 1u);
    }
  }
}

// A list that would reach the parity of chunk 0 (127 blocks or more) fails its socket instead.
TEST(SkipDbbtMpfBch8Imx6, AListTheFirstChunkCannotHoldFailsItsSocket) {
  Geometry g = kGeo;
  g.dev_blocks = g.img_blocks = 256;
  g.max_bad = 140;
  SchemeHarness h(g);
  Made(h, {{0, 255, 256}}, 1);
  std::vector<u32> many;
  for (u32 b = 100; b < 227; ++b) many.push_back(b);
  EXPECT_FALSE(h.Scan({{{}, many, {}, {}}}));
  EXPECT_TRUE(h.host().log_contains("DBBT list of DUT3: 127 bad blocks, the list page holds 126"));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x2, 0, 1}}));
}

TEST(SkipDbbtMpfBch8Imx6, TheChipIdPage) {
  std::array<u8, 32> sig;
  for (u32 i = 0; i < 32; ++i) sig[i] = static_cast<u8>(0xA0 + i);
  struct Case {
    const char* what;
    bool signature, fcb;
  };
  for (const Case& c : {Case{"signature", true, true}, Case{"host page", false, true},
                        Case{"FCB not verified", true, false}}) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(kGeo);
    imxdbbt::SetParts(h, kParts, true);
    h.host().set_param("ChipID-Programming", 1);
    h.host().set_param("ChipID-Sector", 40);
    if (c.signature) h.host().set_param_data("SIGNATURE", Bytes(sig.begin(), sig.end()));
    if (c.fcb) imxdbbt::PrepareImage(h, kDbbtImagePage);
    auto& x = h.Create(kId);
    EXPECT_EQ(h.as<Scheme>().m_imx.m_chipid_prog, c.signature ? 2u : 1u);
    if (c.signature) {
      EXPECT_TRUE(h.host().log_contains("BBMgr_CHIP_ID Signature found blk#: 40  a0 a1 a2...be"));
    }
    EXPECT_TRUE(h.host().log_contains("iMX28 - Enabled CHIP_ID Block: 40"));
    EXPECT_NE(std::find(h.BlockSelectLog().begin(), h.BlockSelectLog().end(), "1:40:1"),
              h.BlockSelectLog().end());
    EXPECT_EQ(x.NumBlocksProgGet(), 64u);
    ASSERT_FALSE(h.Scan({}));
    const bbmtest::Devices dev = h.Program();
    std::array<u8, 32> used = sig;
    if (!c.signature) used.fill(0xFF);
    const Bytes want =
        c.fcb ? imxpages::ChipId(h.ImagePage(40, 0), used, false) : h.ImagePage(40, 0);
    for (u32 s = 0; s < 4; ++s) EXPECT_EQ(dev[s].at({40, 0}), want) << s;
    EXPECT_EQ(dev[0].at({40, 1}), h.ImagePage(40, 1));
  }
  // A one-page description of the block must be exactly that: one block.
  SchemeHarness h(kGeo);
  imxdbbt::SetParts(h, kParts, true);
  h.host().set_param("ChipID-Sector", 40);
  BadBlockMgr& x = h.Create(kId);
  Bytes page = h.ImagePage(40, 0);
  ImagePageInfo one;
  one.SetWindow(page.data(), page.size());
  one.blockCount = 2;
  BadBlockMgr::DATA_MODE_E mode;
  u8* data[4];
  h.ExpectError([&] { x.PageDataGet(40, 0, mode, data, one); }, 32,
                "assert failed: img_page_info.num_sectors == 1");
  one.blockCount = 1;
  x.PageDataGet(40, 0, mode, data, one);
  EXPECT_EQ(data[0], page.data());
}

// A second power-up on the devices the scheme wrote takes each socket's bad blocks from its
// tables; a socket that holds none (a fresh device among programmed ones) is failed.
TEST(SkipDbbtMpfBch8Imx6, ReadsItsOwnTablesBack) {
  for (const Geometry& g : {kGeo, kGeo16}) {
    SCOPED_TRACE(g.bus_width);
    SchemeHarness h(g);
    h.AllowBadTarget(kKeptInPlace);
    h.host().set_param("bad block detection", 2);
    BadBlockMgr& x = Made(h, kParts, 1);
    // Socket 2's block 5 is a DBBT block: its list page there reads erased, which its DBBT page
    // (one list page) does not agree with, so the next copy counts.
    const SocketLists bad = {{{20, 40}, {}, {5}, {9, 33}}};
    ASSERT_FALSE(h.Scan(bad));
    bbmtest::Devices dev = h.Program();
    const auto reads = h.TableScan(dev);
    ASSERT_EQ(reads.size(), 25u);
    EXPECT_EQ(reads[4], (bbmtest::TableRead{4, 5, 4}));
    ASSERT_FALSE(h.PowerUp(dev, bad));
    imxdbbt::ExpectLists(x, bad);
    EXPECT_TRUE(h.host().socket_fails().empty());
    const auto& search = h.as<Scheme>().m_imx.m_search;
    EXPECT_TRUE(search.recognised(1));  // no bad blocks: an all-0xFF list page
    EXPECT_EQ(search.count(3), 2u);

    // Socket 4 (index 0) fresh among programmed devices.
    dev[0].clear();
    h.host().clear_socket_fails();
    EXPECT_FALSE(h.PowerUp(dev, bad));
    EXPECT_TRUE(h.host().log_contains("Fresh and Reprogram devices are mixed  skt:4 badDUT:1 "));
    EXPECT_EQ(h.host().socket_fails(),
              (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x1, 0x4242, 1}}));
    // No table anywhere: the factory marks decide.
    h.PowerUp({}, bad);
    EXPECT_EQ(search.found(), -1);
  }
}

TEST(SkipDbbtMpfBch8Imx6, TheDestructorLineNamesTheEncoderBuffers) {
  SchemeHarness h(kGeo);
  Made(h, kParts, 0);
  h.Destroy();
  EXPECT_EQ(h.host().log().back(), "IMX28 dtor 65");
  EXPECT_EQ(h.host().outstanding_allocations(), 0u);
}

}  // namespace
