// The checksummed i.MX6 DBBT scheme: where its DBBT and list pages go ("iMX DBBT Starting Page #"
// in every boot block), what they hold (checksum, count, page count; the list always encoded),
// the FCB check of every FCB block, the read-back by the count in the DBBT page, and its lines.
#include "bbm/schemes/BBMgr_GMPF_NFC_IMX6_BBT.h"

#include <gtest/gtest.h>

#include "imx_cases.h"

namespace {

using bbmtest::Geometry;
using bbmtest::SchemeHarness;
using bbmtest::SocketLists;
using imxdbbt::kGeo;
using imxdbbt::kKeptInPlace;
using imxdbbt::kParts;
using imxdbbt::Part;
using imxpages::Bytes;
using Scheme = BBMgr_GMPF_NFC_IMX6_BBT;

constexpr u32 kId = 0x146;

// The scheme with DBBT pages at `start` (its image DBBT page is image page `start`).
BadBlockMgr& Made(SchemeHarness& h, u32 start) {
  imxdbbt::SetParts(h, kParts, false);
  h.host().set_param("iMX DBBT Create?", 1);
  h.host().set_param("iMX DBBT Starting Page #", start);
  imxdbbt::PrepareImage(h, start);
  return h.Create(kId);
}

// Pages `start` and `start` + 4 of every block below the firmware, FCB blocks included, carry
// the socket's pages; a block bad on a socket gets nothing there.
TEST(GmpfNfcImx6Bbt, PagesAtTheStartPageOfEveryBootBlock) {
  SchemeHarness h(kGeo);
  h.AllowBadTarget(kKeptInPlace);
  Made(h, 1);
  EXPECT_TRUE(h.host().log_contains("GMPF_NFC_IMX6_BBT: ctor\n"));
  const SocketLists bad = {{{20}, {}, {2}, {9, 10, 11}}};
  ASSERT_FALSE(h.Scan(bad));
  const bbmtest::Devices dev = h.Program();
  const Bytes image_dbbt = h.ImagePage(0, 1);
  for (u32 s = 0; s < 4; ++s) {
    const Bytes dbbt = imxpages::Dbbt6(image_dbbt, static_cast<u32>(bad[s].size()), false);
    const Bytes list = imxpages::List6(2112, 2048, bad[s], false);
    for (u32 b = 0; b < 8; ++b) {
      SCOPED_TRACE("socket " + std::to_string(s) + " block " + std::to_string(b));
      if (std::count(bad[s].begin(), bad[s].end(), b)) {
        EXPECT_EQ(dev[s].count({b, 1}), 0u);
        continue;
      }
      EXPECT_EQ(dev[s].at({b, 1}), dbbt);
      EXPECT_EQ(dev[s].at({b, 5}), list);
      EXPECT_EQ(dev[s].at({b, 0}), h.ImagePage(b, 0));
      EXPECT_EQ(dev[s].at({b, 4}), h.ImagePage(b, 4));
    }
  }
  // No bad blocks: count 0, one list page, and a list page of zeros behind its metadata.
  const Bytes& none = dev[1].at({3, 1});
  EXPECT_EQ(load_le32(&none[22]), 0u);
  EXPECT_EQ(load_le32(&none[26]), 1u);
  const Bytes& empty = dev[1].at({3, 5});
  EXPECT_EQ(empty[0], 0x00);
  EXPECT_EQ(Bytes(empty.begin() + 1, empty.begin() + 10), Bytes(9, 0xFF));
  EXPECT_EQ(Bytes(empty.begin() + 10, empty.begin() + 522), Bytes(512, 0x00));
  EXPECT_EQ(Bytes(empty.begin() + 522, empty.begin() + 535), imxpages::Parity(empty.data(), 522));
  EXPECT_TRUE(
      h.host().log_contains("FCB  Blk:0 P:0 S:840 ECC-SED: recalculated & Verified with image."));
}

// The default start page 256 lies beyond a block of 8 pages: no DBBT page is written, and the
// event log says so at Initialize.
TEST(GmpfNfcImx6Bbt, AStartPageBeyondTheBlockWritesNothing) {
  SchemeHarness h(kGeo);
  imxdbbt::SetParts(h, kParts, false);
  h.host().set_param("iMX DBBT Create?", 1);
  imxdbbt::PrepareImage(h, 256);
  h.Create(kId);
  EXPECT_TRUE(h.host().log_contains(
      "iMX DBBT Starting Page # = 256: the DBBT page (256) or its list page (260) lies beyond the "
      "8 pages of a block and is not written"));
  ASSERT_FALSE(h.Scan({}));
  const bbmtest::Devices dev = h.Program();
  for (u32 b = 0; b < 8; ++b)
    for (u32 p = 0; p < 8; ++p) EXPECT_EQ(dev[0].at({b, p}), h.ImagePage(b, p));
}

// Every FCB block's page 0 is checked: one whose checksum does not match passes unreported,
// one whose checksum matches with a wrong parity byte stops the run.
TEST(GmpfNfcImx6Bbt, TheFcbOfEveryFcbBlock) {
  SchemeHarness h(kGeo);
  BadBlockMgr& x = Made(h, 1);
  ImagePageInfo info = h.Window();
  BadBlockMgr::DATA_MODE_E mode;
  u8* data[4];
  h.host().clear_log();
  x.PageDataGet(1, 0, mode, data, info);
  EXPECT_FALSE(h.host().log_contains("FCB"));
  std::vector<u8>& img = h.image();
  const std::size_t at = std::size_t{2} * 8 * 2112;  // block 2 page 0
  Bytes fcb(img.begin() + static_cast<long>(at), img.begin() + static_cast<long>(at + 2112));
  imxpages::MakeFcb(fcb);
  fcb[524] ^= 0x10;
  std::copy(fcb.begin(), fcb.end(), img.begin() + static_cast<long>(at));
  h.ExpectError([&] { x.PageDataGet(2, 0, mode, data, info); }, 552, "FCB ECC error in Image!");
  EXPECT_TRUE(h.host().log_contains("FCB  Blk:2 P:0 S:840 ChkSum32: "));
}

// The read-back takes the count from the DBBT page: with the start page 0 the list page (page 4)
// is among the pages searched; with start page 1 it is not, so only sockets without bad blocks
// are recognised and the others are failed as fresh.
TEST(GmpfNfcImx6Bbt, ReadsItsTablesBackByTheCountInTheDbbtPage) {
  const SocketLists bad = {{{20}, {}, {5}, {9, 33}}};
  for (u32 start : {0u, 1u}) {
    SCOPED_TRACE("start page " + std::to_string(start));
    SchemeHarness h(kGeo);
    h.AllowBadTarget(kKeptInPlace);
    h.host().set_param("bad block detection", 2);
    BadBlockMgr& x = Made(h, start);
    ASSERT_FALSE(h.Scan(bad));
    const bbmtest::Devices dev = h.Program();
    h.host().clear_socket_fails();
    ASSERT_FALSE(h.PowerUp(dev, bad));
    const auto& search = h.as<Scheme>().m_imx.m_search;
    EXPECT_TRUE(search.recognised(1));
    if (start == 0) {
      EXPECT_TRUE(h.host().socket_fails().empty());
      imxdbbt::ExpectLists(x, bad);
    } else {
      EXPECT_FALSE(search.recognised(0));
      EXPECT_EQ(h.host().socket_fails().size(), 3u);  // sockets 0, 2 and 3
      EXPECT_EQ(h.host().socket_fails()[0],
                (host::SocketFailRecord{AlgorithmTypes::DEV_OP_MISC, 0x1, 0x4242, 1}));
    }
  }
}

// The page-list line of the search appears from trace level 3 on, the entry lines from 2.
TEST(GmpfNfcImx6Bbt, SearchLinesByTraceLevel) {
  for (u32 level : {1u, 2u, 3u}) {
    SchemeHarness h(kGeo);
    h.AllowBadTarget(kKeptInPlace);
    h.host().set_param("Debug Messages in Eventlog", level);
    Made(h, 0);
    const SocketLists bad = {{{20}, {}, {}, {}}};
    ASSERT_FALSE(h.Scan(bad));
    const bbmtest::Devices dev = h.Program();
    h.TableScan(dev);
    EXPECT_EQ(h.host().log_contains("TableQuery  pI, bchkI, pchkI  0 4 0"), level >= 3);
    EXPECT_EQ(h.host().log_contains("  Tables here: DUT:  4 0 BB-cnt 1   BB-Blk#: 20 20"),
              level >= 2);
    EXPECT_TRUE(h.host().log_contains("DBBT-Table found in Dut: 4  indx: 4  BB Count: 1"));
  }
}

TEST(GmpfNfcImx6Bbt, NoAttributesAndItsDestructorLine) {
  SchemeHarness h(kGeo);
  imxdbbt::SetParts(h, kParts, false);  // no "QMP Partition %d Attribute" at all
  h.Create(kId);
  EXPECT_EQ(h.host().params_asked().count("QMP Partition 1 Attribute"), 0u);
  h.Destroy();
  EXPECT_EQ(h.host().log().back(), "IMX6 dtor 65");
}

}  // namespace
