// The boot-pointer scheme with its bad-block list table: the BCH-4 parity (long division and
// syndromes here), the boot pages and the two table copies per socket byte for byte, a list of
// more than 256 blocks, reading the tables back, and the devices and sockets it refuses.
#include "bbm/schemes/BBMgr_Skip_BBT_with_7ByteECC.h"

#include <gtest/gtest.h>

#include <numeric>

#include "bbm/ecc/ecc_reference.h"
#include "bbt7_cases.h"
#include "support/bbm/scheme_harness.h"

namespace {

using bbmtest::Devices;
using bbmtest::Geometry;
using bbmtest::SchemeHarness;
using bbmtest::SocketLists;
using Bytes = std::vector<u8>;

constexpr u32 kId = 305;
const Geometry kGeo{.dev_blocks = 1024,
                    .img_blocks = 1024,
                    .pages_per_block = 64,
                    .max_bad = 320,
                    .main_words = 2048,
                    .spare_words = 64};

using bbt7::Parity;

// An image of the first `n` blocks: the host programs only those.
void ImageOf(SchemeHarness& h, u32 n) {
  const Bytes& whole = h.image();
  h.SetImage(Bytes(whole.begin(), whole.begin() + n * 64 * kGeo.page_bytes()));
  for (u32 b = n; b < kGeo.dev_blocks; ++b) h.host().BlockSelect(1, b, 0);
  h.host().BlockSelectDone();
}

// The image with the product's markers: 0xC9 at byte 512 of the boot pages, BB FF at 512 of
// the table pages.
void MarkedImage(SchemeHarness& h) {
  Bytes image = h.image();
  const u32 pb = kGeo.page_bytes();
  for (u32 b = 0; b < 2; ++b)
    for (u32 p = 0; p < 64; ++p) image[(b * 64 + p) * pb + 512] = 0xC9;
  for (u32 b = 2; b < 4; ++b) image[b * 64 * pb + 512] = 0xBB, image[b * 64 * pb + 513] = 0xFF;
  h.SetImage(image);
}

using bbt7::BootPage;
using bbt7::TablePage;

TEST(SkipBbt7ByteEccScheme, ParityVectors) {
  u8 out[8];
  std::fill(out, out + 8, 0x5C);
  const Bytes ff(521, 0xFF);
  EXPECT_EQ(BBMgr_SkipWithBBT7ByteECC::ecc_caculator(ff.data(), 521, out), -1);
  EXPECT_EQ(out[0], 0x5C);
  for (u32 n : {520u, 512u, 29u}) {
    ASSERT_EQ(BBMgr_SkipWithBBT7ByteECC::ecc_caculator(ff.data(), n, out), 0);
    EXPECT_EQ(Bytes(out, out + 7), Parity(ff.data(), n)) << n;
    EXPECT_EQ(out[7], 0x5C);
  }
  BBMgr_SkipWithBBT7ByteECC::ecc_caculator(ff.data(), 520, out);
  EXPECT_EQ(Bytes(out, out + 7), (Bytes{0x64, 0x04, 0x19, 0xD8, 0xE1, 0x76, 0x30}));
  BBMgr_SkipWithBBT7ByteECC::ecc_caculator(ff.data(), 512, out);
  EXPECT_EQ(Bytes(out, out + 7), (Bytes{0xD7, 0xEC, 0x33, 0xC6, 0x69, 0x53, 0x80}));
  const Bytes zeros(300, 0);
  BBMgr_SkipWithBBT7ByteECC::ecc_caculator(zeros.data(), 300, out);
  EXPECT_EQ(Bytes(out, out + 7), Bytes(7, 0));
  const Bytes random = ecc_ref::random_bytes(520, 305);
  BBMgr_SkipWithBBT7ByteECC::ecc_caculator(random.data(), 520, out);
  EXPECT_EQ(Bytes(out, out + 7), Parity(random.data(), 520));
}

TEST(SkipBbt7ByteEccScheme, BootPagesAndTableCopiesPerSocket) {
  SchemeHarness h(kGeo);
  MarkedImage(h);
  ImageOf(h, 6);
  h.Create(kId);
  EXPECT_EQ(h.scheme().NumBlocksProgGet(), 1024u);
  h.SetActiveSockets(0x7);
  ASSERT_FALSE(h.Scan({{{}, {}, {1, 2, 3}, {7, 9, 11, 13, 15}}}));
  EXPECT_EQ(h.scheme().NumBlocksProgGet(), 1021u);  // the inactive socket does not count
  h.SetActiveSockets(0xF);
  // Socket 0: none; 1: block 5 (phys(1..3) = 1, 2, 3); 2: block 1 (2, 3, 4); 3: 7 and 300.
  const SocketLists bad{{{}, {5}, {1}, {7, 300}}};
  ASSERT_FALSE(h.Scan(bad));
  const auto dev = h.Program();
  const u32 phys[4][4] = {{0, 1, 2, 3}, {0, 1, 2, 3}, {0, 2, 3, 4}, {0, 1, 2, 3}};
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    const u32* p = phys[s];
    for (u32 l = 0; l < 2; ++l) {
      for (u32 page : {0u, 7u, 8u, 63u}) {
        EXPECT_EQ(dev[s].at({p[l], page}), BootPage(h.ImagePage(l, page), page, p[1], p[2], p[3]))
            << l << "/" << page;
      }
    }
    EXPECT_EQ(dev[s].at({p[2], 0}), TablePage(h.ImagePage(2, 0), p[3], bad[s]));
    EXPECT_EQ(dev[s].at({p[3], 0}), TablePage(h.ImagePage(3, 0), p[2], bad[s]));
    EXPECT_EQ(dev[s].at({p[2], 1}), h.ImagePage(2, 1));
  }
  EXPECT_EQ(Bytes(dev[1].at({0, 0}).begin() + 514, dev[1].at({0, 0}).begin() + 519),
            (Bytes{0x40, 0x00, 0x00, 0x02, 0x03}));
  EXPECT_EQ(Bytes(dev[3].at({2, 0}).begin(), dev[3].at({2, 0}).begin() + 4),
            (Bytes{0x07, 0x00, 0x2C, 0x01}));
}

TEST(SkipBbt7ByteEccScheme, PagesWhosePointersTheImageHoldsStayTheImages) {
  SchemeHarness h(kGeo);
  Bytes image = h.image();
  const u32 pb = kGeo.page_bytes();
  const u8 boot[] = {0x40, 0x00, 0x00, 0x02, 0x03};
  std::copy(boot, boot + 5, image.begin() + 514);              // block 0, page 0
  image[2 * 64 * pb + 514] = 3, image[2 * 64 * pb + 515] = 0;  // block 2's pointer to block 3
  h.SetImage(image);
  ImageOf(h, 4);
  h.Create(kId);
  ASSERT_FALSE(h.Scan({}));
  const auto dev = h.Program();
  EXPECT_EQ(dev[0].at({0, 0}), h.ImagePage(0, 0));
  EXPECT_EQ(dev[0].at({2, 0}), h.ImagePage(2, 0));
  EXPECT_NE(dev[0].at({3, 0}), h.ImagePage(3, 0));  // block 3's pointer (2) differs
}

TEST(SkipBbt7ByteEccScheme, ListsOfMoreThan256BlocksGoOnAtByte528) {
  SchemeHarness h(kGeo);
  MarkedImage(h);
  ImageOf(h, 4);
  h.Create(kId);
  std::vector<u32> bad(300);
  std::iota(bad.begin(), bad.end(), 400u);
  ASSERT_FALSE(h.Scan({{bad, {}, {}, {}}}));
  const auto dev = h.Program();
  const Bytes table = dev[0].at({2, 0});
  EXPECT_EQ(table, TablePage(h.ImagePage(2, 0), 3, bad));
  EXPECT_EQ(table[528], 0x90);  // block 656, the 257th
  EXPECT_EQ(table[529], 0x02);
  // Read back, the list gives all 300 blocks.
  h.TableScan(dev);
  EXPECT_EQ(h.BadBlockInfo(), (SocketLists{{bad, {}, {}, {}}}));
}

TEST(SkipBbt7ByteEccScheme, ReadingTheTablesBack) {
  SchemeHarness h(kGeo);
  MarkedImage(h);
  ImageOf(h, 4);
  BadBlockMgr& x = h.Create(kId);
  EXPECT_EQ(x.BB_QueryStyle(), BadBlockMgr::BBMARK_TABLE);
  const SocketLists bad{{{9}, {}, {1, 40}, {7, 300}}};
  ASSERT_FALSE(h.Scan(bad));
  Devices dev = h.Program();
  // Socket 2's table copy sits on block 3: its boot page says so.
  EXPECT_EQ(h.TableScan(dev), (std::vector<bbmtest::TableRead>{
                                  {0, 0, 0}, {1, 2, 0}, {2, 2, 0}, {3, 3, 0}, {4, 2, 0}}));
  EXPECT_EQ(h.BadBlockInfo(), bad);
  // A second read-back forgets the first one's blocks.
  ASSERT_FALSE(h.Scan(SocketLists{{{}, {}, {}, {8}}}));
  dev = h.Program();
  h.TableScan(dev);
  EXPECT_EQ(h.BadBlockInfo(), (SocketLists{{{}, {}, {}, {8}}}));
  // A boot page without the marker leaves the table block at 2.
  Devices plain = dev;
  plain[2][{0, 0}][512] = 0x00;
  EXPECT_EQ(h.TableScan(plain)[3], (bbmtest::TableRead{3, 2, 0}));
  // No device with a table: nothing; fresh and programmed devices together: error 553.
  h.TableScan({});
  EXPECT_FALSE(h.BadBlockInfo().has_value());
  Devices mixed = dev;
  mixed[1].clear();
  h.TableScan(mixed);
  h.ExpectError([&] { h.BadBlockInfo(); }, 553,
                "Can not put new device and programmed device together!\n");
  EXPECT_TRUE(h.host().log_contains("Can not put new device and programmed device together!\n"));
}

TEST(SkipBbt7ByteEccScheme, DevicesAndSocketsItRefuses) {
  struct Case {
    u8 width;
    u32 main_words, spare_words, pages;
    const char* text;
  };
  for (const Case& c :
       {Case{16, 1024, 32, 64, "Current only support 8 bit device."},
        Case{8, 4096, 128, 64, "Current only support 2048+64 8bit."},
        Case{8, 2048, 64, 32, "32 pages per block: the boot pages address blocks of 64 pages"}}) {
    SCOPED_TRACE(c.text);
    Geometry g = kGeo;
    g.bus_width = c.width, g.main_words = c.main_words, g.spare_words = c.spare_words;
    g.pages_per_block = c.pages;
    SchemeHarness h(g);
    h.ExpectError([&] { h.Create(kId); }, 553, c.text);
  }
  // An image of the whole device does not fit a socket with a bad block.
  {
    SchemeHarness full(kGeo);
    full.Create(kId);
    const host::HostError e = bbmtest::CatchHostError([&] { full.Scan({{{}, {}, {}, {600}}}); });
    EXPECT_EQ(e.number, 41u);
    EXPECT_EQ(e.file, kBadBlockMgrFile);
  }
  // Socket 1's third table block is 256: its number does not fit the boot page.
  SchemeHarness h(kGeo);
  ImageOf(h, 4);
  h.Create(kId);
  std::vector<u32> low(253);
  std::iota(low.begin(), low.end(), 3u);
  EXPECT_FALSE(h.Scan({{{}, low, {}, {}}}));
  EXPECT_TRUE(h.host().log_contains("Bad block table block beyond block 255 on DUT3 \n"));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x2, 0, 1}}));
  h.SetActiveSockets(0xF);
  h.host().socket_fail_answer = false;
  EXPECT_TRUE(h.Scan({{{}, low, {}, {}}}));
}

}  // namespace
