// The i.MX28 boot scheme: the checksummed DBBT and list pages at pages 0 and 4 of the DBBT
// blocks byte for byte (parity from the textbook code), the count up to the last DBBT
// partition, the boot partitions' maps and shortage tests, the chip-ID page from the text
// parameter, the read-back in its own layout, and the refused settings.
#include "bbm/schemes/BBMgr_GMPF_NFC_IMX28_BBT.h"

#include <gtest/gtest.h>

#include "bbm/ecc/ecc_reference.h"
#include "flash_bbt_cases.h"
#include "imx_cases.h"

namespace {

using bbmtest::SchemeHarness;
using bbmtest::SocketLists;
using imxdbbt::kGeo;
using imxdbbt::kParts;
using imxdbbt::Part;
using imxpages::Bytes;
using Scheme = BBMgr_GMPF_NFC_IMX28_BBT;

// Every chunk of a page in the BCH-8 layout is a codeword: zero syndromes at alpha^1 ..
// alpha^16 of GF(2^13) (x^13 + x^4 + x^3 + x + 1), the message and parity bits from bit 0 of
// each byte, chunk 0's message with the ten metadata bytes.
bool ChunksAreCodewords(const Bytes& page) {
  const ecc_ref::Field f{13, 0x201B};
  for (u32 j = 0; j < page.size() / 512 && 10 + 525 * (j + 1) <= page.size(); ++j) {
    ecc_ref::Bits word;
    const u32 from = j == 0 ? 0 : 10 + 525 * j;
    ecc_ref::append_lsb_first(word, &page[from], 10 + 525 * j + 525 - from);
    if (!ecc_ref::syndromes_zero(f, word, 8)) return false;
  }
  return true;
}

constexpr u32 kId = 281;
constexpr u32 kDbbtImagePage = 4 * 8;  // block 4 page 0: the first page after the FCB blocks

BadBlockMgr& Made(SchemeHarness& h, u32 create = 1, const std::vector<Part>& parts = kParts) {
  imxdbbt::SetParts(h, parts, false);
  h.host().set_param("iMX DBBT Create?", create);
  imxdbbt::PrepareImage(h, kDbbtImagePage);
  return h.Create(kId);
}

TEST(GmpfNfcImx28Bbt, DbbtAndListPagesOfEverySocket) {
  SchemeHarness h(kGeo);
  Made(h);
  const SocketLists bad = {{{20}, {}, {5}, {9, 10, 11}}};
  ASSERT_FALSE(h.Scan(bad));
  const bbmtest::Devices dev = h.Program();
  const Bytes image_dbbt = h.ImagePage(4, 0);
  for (u32 s = 0; s < 4; ++s) {
    const Bytes dbbt = imxpages::Dbbt6(image_dbbt, static_cast<u32>(bad[s].size()), false);
    const Bytes list = imxpages::List6(2112, 2048, bad[s], false);
    for (u32 b = 0; b < 8; ++b) {
      SCOPED_TRACE("socket " + std::to_string(s) + " block " + std::to_string(b));
      if (std::count(bad[s].begin(), bad[s].end(), b)) {
        // A bad block in the boot area keeps its number and gets no page at all.
        EXPECT_EQ(h.Translation()[s][b], b);
        for (u32 p = 0; p < 8; ++p) EXPECT_EQ(dev[s].count({b, p}), 0u);
        continue;
      }
      if (b < 4) {  // the FCB blocks carry the image
        EXPECT_EQ(dev[s].at({b, 0}), h.ImagePage(b, 0));
        continue;
      }
      EXPECT_EQ(dev[s].at({b, 0}), dbbt);
      EXPECT_EQ(dev[s].at({b, 4}), list);
      EXPECT_EQ(dev[s].at({b, 1}), h.ImagePage(b, 1));
    }
  }
  EXPECT_TRUE(ChunksAreCodewords(dev[3].at({4, 0})));
  EXPECT_TRUE(ChunksAreCodewords(dev[3].at({4, 4})));
  EXPECT_TRUE(
      h.host().log_contains("FCB  Blk:0 P:0 S:840 ECC-SED: recalculated & Verified with image."));
  // 600 entries announce (2400 / 2048) + 1 = 2 list pages.
  EXPECT_EQ(load_le32(&imxpages::Dbbt6(image_dbbt, 600, false)[26]), 2u);
}

TEST(GmpfNfcImx28Bbt, CountUpToTheLastDbbtPartition) {
  SchemeHarness h(kGeo);
  h.host().set_param("iMX DBBT last partition included in DBBT", 2);
  Made(h);
  // Three bad blocks, one above partition 2's End (31).
  ASSERT_FALSE(h.Scan({{{20, 25, 40}, {}, {}, {}}}));
  const bbmtest::Devices dev = h.Program();
  const Bytes& dbbt = dev[0].at({4, 0});
  EXPECT_EQ(flashbbt::Slice(dbbt, 22, 8), (Bytes{2, 0, 0, 0, 1, 0, 0, 0}));
  EXPECT_EQ(dbbt, imxpages::Dbbt6(h.ImagePage(4, 0), 2, false));
  EXPECT_EQ(dev[0].at({4, 4}), imxpages::List6(2112, 2048, {20, 25}, false));
}

TEST(GmpfNfcImx28Bbt, BootPartitionsAndShortage) {
  const struct {
    u32 create;
    std::vector<u32> bad;
    std::vector<std::pair<u32, u32>> map;  // logical, physical
    std::vector<std::string> lines;
  } kCases[] = {
      // Without DBBT pages the second partition skips its bad blocks like any later one.
      {0, {5, 17}, {{5, 5}, {17, 18}, {29, 30}}, {}},
      {1, {5, 17}, {{5, 5}, {17, 17}}, {}},
      // The second partition fails only when no good block is left; the third when its bad
      // blocks exceed its spare ones (32 - 28 = 4).
      {0,
       {16, 17, 18, 40, 41, 42, 43, 44},
       {{16, 19}},
       {"Not enough blocks in partition 2 on DUT4 \n"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.bad));
    SchemeHarness h(kGeo);
    Made(h, c.create);
    ASSERT_FALSE(h.Scan({{c.bad, {}, {}, {}}}));
    for (const auto& [l, p] : c.map) EXPECT_EQ(h.Translation()[0][l], p) << l;
    EXPECT_EQ(h.host().socket_fails().size(), c.lines.size());
    for (const std::string& line : c.lines) EXPECT_TRUE(h.host().log_contains(line));
    EXPECT_FALSE(h.host().log_contains("Not enough good blocks"));
  }
  std::vector<u32> all;
  for (u32 b = 16; b < 32; ++b) all.push_back(b);
  SchemeHarness h(kGeo);
  Made(h, 0);
  ASSERT_FALSE(h.Scan({{{}, all, {}, {}}}));
  EXPECT_TRUE(h.host().log_contains("Not enough good blocks in partition 1 on DUT3 \n"));
}

TEST(GmpfNfcImx28Bbt, ChipIdPageFromTheTextParameter) {
  std::array<u8, 32> sig;
  for (u32 i = 0; i < 32; ++i) sig[i] = static_cast<u8>(0xA0 + i);
  SchemeHarness h(kGeo);
  h.host().set_param("ChipID-Programming", 1);
  h.host().set_param("ChipID-Sector", 40);
  h.host().set_param_text("SIGNATURE", std::string(sig.begin(), sig.end()));
  Made(h, 0);
  EXPECT_EQ(h.as<Scheme>().m_imx.m_chipid_prog, 2u);
  EXPECT_TRUE(h.host().log_contains("BBMgr_CHIP_ID Signature found blk#: 40  a0 a1 a2...be"));
  ASSERT_FALSE(h.Scan({}));
  const bbmtest::Devices dev = h.Program();
  for (u32 s = 0; s < 4; ++s)
    EXPECT_EQ(dev[s].at({40, 0}), imxpages::ChipId(h.ImagePage(40, 0), sig, false)) << s;
  // An FCB whose checksum does not match: no parity check and no chip-ID page.
  SchemeHarness plain(kGeo);
  plain.host().set_param("ChipID-Programming", 1);
  plain.host().set_param("ChipID-Sector", 40);
  imxdbbt::SetParts(plain, kParts, false);
  plain.Create(kId);
  ASSERT_FALSE(plain.Scan({}));
  EXPECT_EQ(plain.Program()[0].at({40, 0}), plain.ImagePage(40, 0));
  EXPECT_FALSE(plain.host().log_contains("FCB  Blk:0"));
}

// A page of the read-back layout: "DBBT" at 14 and the count at 18 (header), or the count at 4
// and 16-bit block numbers at 8 + 4 i (list).
Bytes Header(u8 count) {
  Bytes p(2112, 0xFF);
  std::memcpy(&p[14], "DBBT", 4);
  p[18] = count;
  return p;
}
Bytes List(const std::vector<u32>& blocks) {
  Bytes p(2112, 0xFF);
  p[4] = static_cast<u8>(blocks.size());
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    p[8 + 4 * i] = static_cast<u8>(blocks[i]);
    p[9 + 4 * i] = static_cast<u8>(blocks[i] >> 8);
  }
  return p;
}

TEST(GmpfNfcImx28Bbt, TablesReadBackInTheirOwnLayout) {
  SchemeHarness h(kGeo);
  h.host().set_param("bad block detection", 2);
  BadBlockMgr& x = Made(h);
  int block = 0, page = 0;
  ASSERT_EQ(x.BB_TableQueryPage(4, block, page), 1);
  EXPECT_EQ(block, 5);
  EXPECT_EQ(page, 4);
  EXPECT_EQ(x.BB_TableQueryPage(25, block, page), 0);
  // Socket 0: header at (4, 0), list at (5, 4). Socket 1: a header of no bad blocks. Socket 2:
  // a header whose list is missing. Socket 3: a list naming a block past the device.
  bbmtest::Devices pages;
  pages[0][{4, 0}] = Header(2);
  pages[1][{4, 0}] = Header(0);
  pages[2][{4, 0}] = Header(1);
  pages[3][{4, 0}] = Header(1);
  pages[3][{5, 4}] = List({64});
  pages[0][{5, 4}] = List({9, 44});
  x.BB_InitialHandleBBMark();
  EXPECT_EQ(h.TableScan(pages).size(), 25u);
  EXPECT_EQ(h.BadBlockInfo(), (SocketLists{{{9, 44}, {}, {}, {}}}));
  EXPECT_TRUE(h.host().log_contains("DBBT-Table found in Dut: 4  indx: 4  BB Count: 2"));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 4, 0x4242, 1},
                                                 {AlgorithmTypes::DEV_OP_MISC, 8, 0x4242, 1}}));
  EXPECT_TRUE(h.host().log_contains("Fresh and Reprogram devices are mixed  skt:2 badDUT:4 3"));
  // No socket with a header: nothing to hand over.
  x.BB_InitialHandleBBMark();
  h.TableScan({});
  EXPECT_FALSE(h.BadBlockInfo());
}

TEST(GmpfNfcImx28Bbt, RefusedSettings) {
  SchemeHarness chip(kGeo);
  chip.host().set_param("ChipID-Programming", 1);
  chip.host().set_param("ChipID-Sector", 64);
  imxdbbt::SetParts(chip, kParts, false);
  chip.ExpectError([&] { chip.Create(kId); }, 553,
                   "ChipID-Sector = 64 lies beyond the 64 blocks of the device");
  SchemeHarness image(kGeo);
  imxdbbt::SetParts(image, kParts, false);
  image.host().set_param("iMX DBBT Create?", 1);
  image.image();  // the pattern image, without the fingerprint
  image.ExpectError([&] { image.Create(kId); }, 553, "Image: DBBT signature incorrect");
  SchemeHarness length(kGeo);
  length.ExpectError(
      [&] {
        Made(length, 1, {{0, 15, 17}});
      },
      553, "Partition length exceeds partition size.");
  EXPECT_TRUE(length.host().log_contains(
      "Partition Table Error: Partition length exceeds partition size 0  64 0 15"));
  // A list longer than the page holds in front of chunk 0's parity fails its socket.
  SchemeHarness many({.dev_blocks = 512,
                      .img_blocks = 512,
                      .pages_per_block = 8,
                      .max_bad = 200,
                      .main_words = 2048,
                      .spare_words = 64});
  imxdbbt::SetParts(many, {{0, 15, 16}, {16, 511, 300}}, false);
  many.host().set_param("iMX DBBT Create?", 1);
  imxdbbt::PrepareImage(many, kDbbtImagePage);
  many.Create(kId);
  std::vector<u32> bad;
  for (u32 b = 100; b < 227; ++b) bad.push_back(b);
  EXPECT_FALSE(many.Scan({{{}, bad, {}, {}}}));
  EXPECT_TRUE(
      many.host().log_contains("DBBT list of DUT3: 127 bad blocks, the list page holds 126"));
}

}  // namespace
