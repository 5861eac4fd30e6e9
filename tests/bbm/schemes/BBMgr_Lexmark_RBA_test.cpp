// "Lexmark RBA style": replacements from the top of the reserved area, the reserved area's
// flags, the header and entry fields in each data swap mode, both table pages with their codes
// on 512- and 2048-byte pages, the read-back through the table scan (a blank device included),
// the error-bit allowances and the refusals.
#include "bbm/schemes/BBMgr_Lexmark_RBA.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bbm/ecc/lexmark_ecc.h"
#include "support/bbm/scheme_harness.h"

namespace {

using bbmtest::Devices;
using bbmtest::Geometry;
using bbmtest::SchemeHarness;
using bbmtest::SocketLists;
using Bytes = std::vector<u8>;
constexpr u32 kId = 222;

const Geometry kLarge{.dev_blocks = 1024,
                      .img_blocks = 1024,
                      .pages_per_block = 64,
                      .max_bad = 24,
                      .main_words = 2048,
                      .spare_words = 64};
const Geometry kSmall{.dev_blocks = 1024, .img_blocks = 1024, .pages_per_block = 32, .max_bad = 24};

void Configure(SchemeHarness& h, u32 reserved = 24, std::optional<u32> mode = std::nullopt) {
  h.host().set_param("Lex: Manufactory ID", 0xEC);
  h.host().set_param("Lex: Device ID", 0xDA);
  h.host().set_param("Lex: Number of Reserved blocks", reserved);
  if (mode) h.host().set_param("Lex: Data Swap Mode", *mode);
}

BBMgrLexmarkRBA& X(SchemeHarness& h) { return h.as<BBMgrLexmarkRBA>(); }

TEST(LexmarkRbaScheme, ReplacementsFromTheTopAndTheirChains) {
  SchemeHarness h(kSmall);
  Configure(h);
  h.Create(kId);
  std::vector<std::string> flags;
  for (u32 b = 1000; b < 1024; ++b) flags.push_back("1:" + std::to_string(b) + ":0");
  flags.push_back("done");
  EXPECT_EQ(h.BlockSelectLog(), flags);
  EXPECT_EQ(h.scheme().NumBlocksProgGet(), 1000u);
  ASSERT_FALSE(h.Scan({{{10, 500}, {10, 1023}, {}, {}}}));
  u32 phys[4] = {};
  h.scheme().BlockNumTranslate(10, phys);
  EXPECT_EQ(phys[0], 1023u);
  EXPECT_EQ(phys[1], 1022u);  // 1023 is listed itself: replaced again
  EXPECT_EQ(phys[2], 10u);
  h.scheme().BlockNumTranslate(500, phys);
  EXPECT_EQ(phys[0], 1022u);
  const u8* h0 = X(h).m_rbaHeaderBuf[0].get();
  EXPECT_EQ(Bytes(h0 + 176, h0 + 184), (Bytes{0xFF, 0x03, 0x0A, 0x00, 0xFE, 0x03, 0xF4, 0x01}));
  EXPECT_EQ(h0[184], 0xFF);
  // The harness's strict checks: no page lands in a bad block or twice.
  h.Program();
}

TEST(LexmarkRbaScheme, HeaderFieldsInEachSwapMode) {
  struct Case {
    u32 mode;
    Bytes at72;
  } cases[] = {{2, {0x00, 0x00, 0x02, 0x00}},
               {1, {0x02, 0x00, 0x00, 0x00}},
               {0, {0x00, 0x02, 0x00, 0x00}},
               {7, {0x00, 0x02, 0x00, 0x00}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    SchemeHarness h(kLarge);
    Configure(h, 24, c.mode);
    h.Create(kId);
    ASSERT_FALSE(h.Scan({{{10}, {}, {}, {}}}));
    const u8* p = X(h).m_rbaHeaderBuf[0].get();
    EXPECT_EQ(Bytes(p + 72, p + 76), c.at72);
    if (c.mode == 2) {
      EXPECT_EQ(Bytes(p + 68, p + 72), (Bytes{0xEC, 0xDA, 0x00, 0x00}));
      EXPECT_EQ(Bytes(p + 76, p + 80), (Bytes{0x00, 0x00, 0x00, 0x08}));
      EXPECT_EQ(Bytes(p + 104, p + 108), (Bytes{0x18, 0x00, 0x00, 0x00}));
      EXPECT_EQ(Bytes(p + 108, p + 112), (Bytes{0x00, 0xFC, 0x01, 0x00}));
      EXPECT_EQ(Bytes(p + 132, p + 136), (Bytes{0x00, 0x08, 0x00, 0x00}));
      EXPECT_EQ(p[80], 0xFF);
    }
    // Entry (10, 1023): modes other than 2 keep the replacement in bytes 2-3.
    const Bytes entry = c.mode == 2   ? Bytes{0xFF, 0x03, 0x0A, 0x00}
                        : c.mode == 1 ? Bytes{0x0A, 0x00, 0xFF, 0x03}
                                      : Bytes{0x00, 0x0A, 0x03, 0xFF};
    EXPECT_EQ(Bytes(p + 176, p + 180), entry);
  }
}

// The table page as the format lays it over the image page.
Bytes ExpectedTablePage(Bytes page, const u8* header, u32 entries, bool pageZero, u32 main) {
  u32 from = 0, spare = 0;
  if (pageZero) {
    for (auto [at, n] : {std::pair{68u, 12u}, {104u, 8u}, {132u, 4u}})
      std::copy_n(header + at, n, page.begin() + at);
  } else {
    from = main == 512 ? 0 : 1024;
    spare = main == 512 ? 0 : 32;
    // The 64 entry slots the read-back covers: the entries, then erased slots.
    std::fill_n(page.begin() + from, 256, 0xFF);
    std::copy_n(header + 176, 4 * entries, page.begin() + from);
  }
  Bytes input(512);
  for (u32 i = 0; i < 512; ++i) input[i] = page[from + (i & ~3u) + 3 - (i & 3)];
  u32 w = 0;
  u8 crc = 0;
  GenerateECCandCRC_512(input.data(), &w, &crc);
  Bytes code = {0x00, crc, crc, crc};
  for (int k = 0; k < 3; ++k)
    for (int b = 0; b < 4; ++b) code.push_back(static_cast<u8>(w >> (8 * b)));
  std::copy(code.begin(), code.end(), page.begin() + main + spare);
  return page;
}

// Socket s's table pages as PageDataGet hands them out.
Bytes Served(SchemeHarness& h, u32 page, u32 s) {
  ImagePageInfo info = h.Window();
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::common;
  u8* data[4] = {};
  h.scheme().PageDataGet(0, page, mode, data, info);
  EXPECT_EQ(mode, BadBlockMgr::per_socket);
  return Bytes(data[s], data[s] + h.geometry().page_bytes());
}

TEST(LexmarkRbaScheme, TablePagesByteForByteAndTheirReadBack) {
  // Socket 3 lists 50 blocks: on small pages its entries run past byte 176, where the header
  // image keeps them.
  std::vector<u32> many;
  for (u32 b = 600; b < 700; b += 2) many.push_back(b);
  for (Geometry g : {kSmall, kLarge}) {
    g.max_bad = 60;
    const u32 main = g.main_words;
    const u32 table = main == 512 ? 30 : 63;
    for (u32 mode : {0u, 1u, 2u}) {
      SCOPED_TRACE(testing::Message() << main << " mode " << mode);
      const SocketLists bad = {{{}, {10, 500}, {3, 4, 5, 1001}, many}};
      Devices dev;
      {
        SchemeHarness h(g);
        Configure(h, 60, mode);
        h.Create(kId);
        ASSERT_FALSE(h.Scan(bad));
        if (main == 512) {
          const u8* p = X(h).m_rbaHeaderBuf[1].get();
          EXPECT_EQ(Bytes(p + 108, p + 112), mode == 2   ? (Bytes{0x00, 0x3C, 0x00, 0x00})
                                             : mode == 1 ? (Bytes{0x00, 0x00, 0x00, 0x3C})
                                                         : (Bytes{0x00, 0x00, 0x3C, 0x00}));
        }
        for (u32 s = 0; s < 4; ++s) {
          const u8* header = X(h).m_rbaHeaderBuf[s].get();
          const u32 n = static_cast<u32>(bad[s].size());
          const Bytes p0 = Served(h, 0, s), pt = Served(h, table, s);
          EXPECT_EQ(p0, ExpectedTablePage(h.ImagePage(0, 0), header, n, true, main)) << s;
          EXPECT_EQ(pt, ExpectedTablePage(h.ImagePage(0, table), header, n, false, main)) << s;
          dev[s][{0, table}] = pt;
        }
      }
      // The table scan reads the entries back in the order they were written.
      SchemeHarness r(g);
      Configure(r, 60, mode);
      r.Create(kId);
      r.scheme().BB_InitialHandleBBMark();
      EXPECT_EQ(r.TableScan(dev),
                (std::vector<bbmtest::TableRead>{{0, 0, static_cast<int>(table)}}));
      EXPECT_EQ(r.BadBlockInfo(), std::optional<SocketLists>(bad));
    }
  }
}

TEST(LexmarkRbaScheme, ReadBackOfBlankAndForeignPages) {
  // A blank device: no table on any socket, so the scan reads the factory marks.
  SchemeHarness h(kLarge);
  h.host().set_param("bad block detection", 2);
  Configure(h);
  h.Create(kId);
  ASSERT_FALSE(h.PowerUp({}, {{{7}, {}, {9, 11}, {}}}));
  u32 phys[4] = {};
  h.scheme().BlockNumTranslate(7, phys);
  EXPECT_EQ(phys[0], 1023u);
  h.scheme().BlockNumTranslate(11, phys);
  EXPECT_EQ(phys[2], 1022u);
  EXPECT_EQ(h.BadBlockInfo(), std::nullopt);

  // Entries naming blocks past the device, and erased ones between them, are passed over.
  SchemeHarness r(kLarge);
  Configure(r);
  r.Create(kId);
  Devices dev;
  Bytes page(kLarge.page_bytes(), 0xFF);
  const Bytes entries = {0xFF, 0x03, 0x0A, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,
                         0xFE, 0x03, 0xD0, 0x07, 0xFD, 0x03, 0x14, 0x00};
  std::copy(entries.begin(), entries.end(), page.begin() + 1024);
  for (u32 s = 0; s < 4; ++s) dev[s][{0, 63}] = page;
  r.scheme().BB_InitialHandleBBMark();
  r.TableScan(dev);
  EXPECT_EQ(r.BadBlockInfo(), std::optional<SocketLists>(bbmtest::Same({10, 20})));
  // One socket without a table page: no answer for any.
  dev[2].clear();
  r.scheme().BB_InitialHandleBBMark();
  r.TableScan(dev);
  EXPECT_EQ(r.BadBlockInfo(), std::nullopt);
}

TEST(LexmarkRbaScheme, ErrorBitAllowances) {
  SchemeHarness h(kLarge);
  Configure(h);
  h.host().set_param("Max Error Bits Per Block", 12);
  h.host().set_param("No Error Bits Area: Start Block", 5);
  h.host().set_param("No Error Bits Area: Num Blocks", 3);
  h.Create(kId);
  EXPECT_TRUE(h.host().log_contains("Only #12 error-bits allowed at maximum per block\n"));
  EXPECT_TRUE(h.host().log_contains("#3 Block(s) from #5 DO NOT allow error-bits\n"));
  for (auto [block, want] : {std::pair{4, 0xFFFFFFFFu}, {5, 0u}, {7, 0u}, {8, 0xFFFFFFFFu}})
    EXPECT_EQ(h.scheme().ErrorBitsAllowedPerSector(block), want) << block;
  EXPECT_EQ(h.scheme().TotallyErrorBitsAllowedInBlock(3), 12u);
}

TEST(LexmarkRbaScheme, SocketFailuresAndRefusals) {
  // More listed blocks than reserved ones, or than the table holds.
  Geometry roomy = kLarge;
  roomy.max_bad = 100;
  SchemeHarness h(roomy);
  Configure(h, 80);
  h.Create(kId);
  std::vector<u32> some;
  for (u32 b = 1; b <= 65; ++b) some.push_back(2 * b);
  std::vector<u32> most = some;
  for (u32 b = 66; b <= 81; ++b) most.push_back(2 * b);
  ASSERT_FALSE(h.Scan({{{}, most, some, {}}}));
  EXPECT_TRUE(
      h.host().log_contains("Found too many bad blocks: 81, on DUT3, max allowed is 80 \n"));
  EXPECT_TRUE(h.host().log_contains("The replacement table holds 64 blocks; DUT2 lists 65 \n"));
  EXPECT_EQ(h.host().socket_fails().back().mask, 4u);
  // The failed sockets place nothing of their listed blocks; the others go on.
  u32 phys[4] = {};
  h.scheme().BlockNumTranslate(2, phys);
  EXPECT_EQ(phys[0], 2u);
  EXPECT_EQ(phys[1], 0xFFFFFFFFu);
  EXPECT_EQ(phys[2], 0xFFFFFFFFu);
  h.scheme().BlockNumTranslate(1, phys);
  EXPECT_EQ(phys[1], 1u);

  struct Case {
    std::string clear;
    u32 reserved;
    std::optional<u32> next;
    Geometry g;
    std::string text;
  } cases[] = {
      {"Lex: Manufactory ID", 24, {}, kLarge, "Missed Special Feature 'Lex: Manufactory ID'"},
      {"Lex: Device ID", 24, {}, kLarge, "Missed Special Feature 'Lex: Device ID'"},
      {"Lex: Number of Reserved blocks",
       24,
       {},
       kLarge,
       "Missed Special Feature 'Lex: Number of Reserved blocks'"},
      {"", 1025, {}, kLarge, "the value of 'Lex: Number of Reserved blocks' is over range!"},
      {"", 24, 1000, kLarge,
       "Lex: Next Block of Reserved Area = 1000 puts the 24 replacement blocks outside blocks "
       "1000 to 1023"},
      {"", 24, 1025, kLarge,
       "Lex: Next Block of Reserved Area = 1025 puts the 24 replacement blocks outside blocks "
       "1000 to 1023"},
      {"",
       24,
       {},
       {.dev_blocks = 1024, .img_blocks = 1024, .main_words = 4096, .spare_words = 128},
       "The replacement table has no page on pages of 4096 data bytes (512 or 2048)"},
      // Blocks without the table page (its page number is fixed by the page size).
      {"",
       24,
       {},
       {.dev_blocks = 1024, .img_blocks = 1024, .pages_per_block = 30},
       "The replacement table page 30 lies past the 30 pages of a block"},
      {"",
       24,
       {},
       {.dev_blocks = 1024,
        .img_blocks = 1024,
        .pages_per_block = 32,
        .main_words = 2048,
        .spare_words = 64},
       "The replacement table page 63 lies past the 32 pages of a block"},
      // A device of 4 GiB: its size does not fit the header's 32-bit field.
      {"",
       24,
       {},
       {.dev_blocks = 32768,
        .img_blocks = 16,
        .pages_per_block = 64,
        .main_words = 2048,
        .spare_words = 64},
       "The replacement table cannot give the size of a device of 32768 blocks of 64 pages"},
      // Every replacement block above 65535: no entry could name it.
      {"",
       24,
       {},
       {.dev_blocks = 131072, .img_blocks = 16, .pages_per_block = 32},
       "Lex: Next Block of Reserved Area = 131072 puts replacement blocks past block 65535, "
       "which the table's 16-bit entries cannot name"},
      {"",
       24,
       65537,
       {.dev_blocks = 131072, .img_blocks = 16, .pages_per_block = 32},
       "Lex: Next Block of Reserved Area = 65537 puts replacement blocks past block 65535, "
       "which the table's 16-bit entries cannot name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SchemeHarness x(c.g);
    Configure(x, c.reserved);
    if (!c.clear.empty()) x.host().clear_param(c.clear);
    if (c.next) x.host().set_param("Lex: Next Block of Reserved Area", *c.next);
    x.ExpectError([&] { x.Create(kId); }, 553, c.text);
  }
  // A moved reserved area above the image works.
  SchemeHarness m({.dev_blocks = 1024,
                   .img_blocks = 900,
                   .pages_per_block = 64,
                   .max_bad = 24,
                   .main_words = 2048,
                   .spare_words = 64});
  Configure(m);
  m.host().set_param("Lex: Next Block of Reserved Area", 950);
  m.Create(kId);
  ASSERT_FALSE(m.Scan({{{10}, {}, {}, {}}}));
  m.scheme().BlockNumTranslate(10, phys);
  EXPECT_EQ(phys[0], 949u);
}

TEST(LexmarkRbaScheme, BlocksPastTheSixteenBitEntriesFailTheirSocket) {
  // A large device with the reserved area moved below block 65536: replacements 65535 down.
  const Geometry g{.dev_blocks = 131072, .img_blocks = 64, .pages_per_block = 32, .max_bad = 24};
  SchemeHarness h(g);
  Configure(h);
  h.host().set_param("Lex: Next Block of Reserved Area", 65536);
  h.Create(kId);
  // Socket 3 lists 65535, which the read-back would take for an erased slot.
  ASSERT_FALSE(h.Scan({{{10}, {10, 70000}, {10, 65534}, {65535}}}));
  EXPECT_TRUE(h.host().log_contains(
      "Block 70000 of DUT3 does not fit the 16-bit block numbers of the bad block table"));
  EXPECT_TRUE(h.host().log_contains(
      "Block 65535 of DUT1 does not fit the 16-bit block numbers of the bad block table"));
  std::vector<u32> masks;
  for (const auto& f : h.host().socket_fails()) masks.push_back(f.mask);
  EXPECT_EQ(masks, (std::vector<u32>{2, 8}));
  // The passing sockets' entries name their blocks whole; the failed ones place no listed block.
  const u8* e0 = X(h).m_rbaHeaderBuf[0].get() + 176;
  EXPECT_EQ(Bytes(e0, e0 + 4), (Bytes{0xFF, 0xFF, 0x0A, 0x00}));
  const u8* e2 = X(h).m_rbaHeaderBuf[2].get() + 176;
  EXPECT_EQ(Bytes(e2, e2 + 8), (Bytes{0xFF, 0xFF, 0x0A, 0x00, 0xFE, 0xFF, 0xFE, 0xFF}));
  u32 phys[4] = {};
  h.scheme().BlockNumTranslate(10, phys);
  EXPECT_EQ(phys[0], 65535u);
  EXPECT_EQ(phys[1], 0xFFFFFFFFu);
  EXPECT_EQ(phys[2], 65535u);
  EXPECT_EQ(phys[3], 10u);
}

}  // namespace
