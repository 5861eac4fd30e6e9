// The 12-byte-metadata i.MX6 DBBT scheme: its DBBT and list pages byte for byte (fields two bytes
// further on, BCH-8 raw layout without a tail), the erased tail of the last partition, the last
// partition laid out as far as the device goes, the read-back of its tables, its defaults, and
// its destructor line.
#include "bbm/schemes/BBMgr_Skip_DBBT_MPF_iMX6_D3.h"

#include <gtest/gtest.h>

#include "imx_cases.h"

namespace {

using bbmtest::SchemeHarness;
using bbmtest::SocketLists;
using imxdbbt::kGeo;
using imxdbbt::kGeo16;
using imxdbbt::kKeptInPlace;
using imxdbbt::kNone;
using imxdbbt::kParts;
using imxdbbt::Part;
using imxpages::Bytes;
using Scheme = BBMgr_Skip_DBBT_MPF_iMX6_D3;

constexpr u32 kId = 0x156;
constexpr u32 kDbbtImagePage = 8 * 8;  // the default FCB copies: block 8 page 0

BadBlockMgr& Made(SchemeHarness& h, const std::vector<Part>& parts, u32 dbbt) {
  imxdbbt::SetParts(h, parts, false);
  h.host().set_param("iMX DBBT Create?", dbbt);
  if (dbbt) imxdbbt::PrepareImage(h, kDbbtImagePage, 16);
  return h.Create(kId);
}

// The DBBT page: the image's with ceil(4n / 2048) at 28..31; the list page with the count at
// 16 and the blocks from 20; both in the 12-byte-metadata layout; blocks 8..15 (the defaults).
TEST(SkipDbbtMpfImx6D3, DbbtAndListPages) {
  for (const bbmtest::Geometry& g : {kGeo, kGeo16}) {
    SCOPED_TRACE(g.bus_width);
    const bool x16 = g.bus_width == 16;
    SchemeHarness h(g);
    h.AllowBadTarget(kKeptInPlace);
    Made(h, kParts, 1);
    EXPECT_EQ(h.as<Scheme>().m_imx.m_fw_start_block, 16u);
    EXPECT_EQ(h.as<Scheme>().m_imx.m_fcb_copies, 8u);
    const SocketLists bad = {{{20, 40}, {}, {9}, {12, 33, 50}}};
    ASSERT_FALSE(h.Scan(bad));
    const bbmtest::Devices dev = h.Program();
    for (u32 s = 0; s < 4; ++s) {
      SCOPED_TRACE("socket " + std::to_string(s));
      const u32 n = static_cast<u32>(bad[s].size());
      Bytes dbbt = h.ImagePage(8, 0);
      imxpages::PutLe32(dbbt, 28, (4 * n + 2047) / 2048);
      imxpages::EncodeRaw(dbbt, imxpages::kRawMeta12);
      if (x16) imxpages::Swap16(dbbt);
      const Bytes list = imxpages::List28(2112, g.main_words, bad[s], x16, &imxpages::kRawMeta12);
      for (u32 b = 8; b < 16; ++b) {
        if (std::count(bad[s].begin(), bad[s].end(), b)) {
          EXPECT_EQ(dev[s].count({b, 0}), 0u);
          continue;
        }
        EXPECT_EQ(dev[s].at({b, 0}), dbbt) << "block " << b;
        EXPECT_EQ(dev[s].at({b, 4}), list) << "block " << b;
      }
      // Partition 2 keeps its place with DBBT pages: its bad block 20 gets nothing there.
      EXPECT_EQ(dev[s].count({20, 0}), s == 0 ? 0u : 1u);
    }
    // No known-answer check and no line of it.
    EXPECT_TRUE(std::none_of(h.host().log().begin(), h.host().log().end(),
                             [](const std::string& l) { return l.rfind("DBBT\tPage:", 0) == 0; }));
  }
}

// The erased tail of the last partition (blocks 32..63): which pages of its blocks are given
// out.
TEST(SkipDbbtMpfImx6D3, TheErasedTailOfTheLastPartition) {
  struct Case {
    const char* what;
    u32 start, scan;      // the two parameters (kNone: not given)
    u32 marker_block;     // image block whose page 0 is the marker page (kNone: none)
    bool spoiled_marker;  // the marker page with one byte changed
    u32 erased_from;      // first block given only its page 0 (kNone: none)
  };
  const std::vector<Case> cases = {
      {"start given", 40, kNone, kNone, false, 40},
      {"nothing given, no marker", kNone, kNone, kNone, false, kNone},
      {"marker in the third block", kNone, kNone, 34, false, 34},
      {"a spoiled marker is data", kNone, kNone, 34, true, kNone},
      {"scan block", kNone, 45, 34, false, 45},
      {"scan block beyond the device", kNone, 64, 34, false, 34},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(kGeo);
    if (c.start != kNone) h.host().set_param("iMX ETFS Partition - Erased Block Start #", c.start);
    if (c.scan != kNone) h.host().set_param("iMX ETFS Partition - Scan", c.scan);
    if (c.marker_block != kNone) {
      Bytes marker(2112, 0xFF);
      std::memcpy(&marker[8], "iwlufmbp", 8);
      if (c.spoiled_marker) marker[2000] = 0xFE;
      std::copy(marker.begin(), marker.end(),
                h.image().begin() + static_cast<long>(c.marker_block * 8 * 2112));
    }
    Made(h, kParts, 0);
    ASSERT_FALSE(h.Scan({}));
    const bbmtest::Devices dev = h.Program();
    for (u32 b = 32; b < 64; ++b)
      for (u32 p = 0; p < 8; ++p) {
        const bool given = c.erased_from == kNone || b < c.erased_from || p == 0;
        ASSERT_EQ(dev[0].count({b, p}), given ? 1u : 0u) << "block " << b << " page " << p;
        if (given) {
          ASSERT_EQ(dev[3].at({b, p}), h.ImagePage(b, p));
        }
      }
    EXPECT_EQ(h.as<Scheme>().m_imx.m_ETFS_Erased_Block_Start, c.erased_from);
  }
}

// Bad blocks pushing the last partition past the device's end: those logical blocks get no
// block and no data on that socket. Nothing is reported while they would receive nothing (erased
// in the image, or past the erased tail's start with page 0 erased); a socket that would lose
// image data there fails with the shortage line. A partition before the last is still checked.
// Every bad block the walk meets gets its line.
TEST(SkipDbbtMpfImx6D3, TheLastPartitionRunsAsFarAsTheDevice) {
  const std::vector<Part> parts = {{0, 15, 16}, {16, 31, 16}, {32, 47, 14}, {48, 63, 16}};
  enum class Lost { kErased, kData, kPagesPastTheTail, kPageZeroPastTheTail };
  struct Case {
    const char* what;
    Lost lost;           // what image blocks 62 and 63 (pushed off the device) hold
    u32 start;           // "iMX ETFS Partition - Erased Block Start #" (kNone: not given)
    u32 marker_block;    // image block whose page 0 is the marker page (kNone: none)
    bool socket0_fails;  // for its lost data
  };
  const std::vector<Case> cases = {
      {"erased", Lost::kErased, kNone, kNone, false},
      {"data", Lost::kData, kNone, kNone, true},
      {"data past a marker: only page 0 counts", Lost::kPagesPastTheTail, kNone, 60, false},
      {"data past the given start", Lost::kPagesPastTheTail, 62, kNone, false},
      {"page 0 past the given start", Lost::kPageZeroPastTheTail, 62, kNone, true},
      {"a marker in the lost block is data", Lost::kErased, kNone, 62, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(kGeo);
    const u32 pb = kGeo.page_bytes();
    std::vector<u8>& img = h.image();  // the pattern image, read by the scheme after the scan
    for (u32 b = 62; b < 64; ++b)
      for (u32 p = 0; p < 8; ++p) {
        const bool keep = c.lost == Lost::kData || (c.lost == Lost::kPagesPastTheTail && p != 0) ||
                          (c.lost == Lost::kPageZeroPastTheTail && p == 0);
        if (!keep) std::fill_n(img.begin() + static_cast<long>((b * 8 + p) * pb), pb, u8{0xFF});
      }
    if (c.marker_block != kNone) {
      Bytes marker(pb, 0xFF);
      std::memcpy(&marker[8], "iwlufmbp", 8);
      std::copy(marker.begin(), marker.end(),
                img.begin() + static_cast<long>(c.marker_block * 8 * pb));
    }
    if (c.start != kNone) h.host().set_param("iMX ETFS Partition - Erased Block Start #", c.start);
    BadBlockMgr& x = Made(h, parts, 0);
    const SocketLists bad = {{{50, 60}, {33, 34, 35}, {}, {}}};
    ASSERT_FALSE(h.Scan(bad));
    std::vector<host::SocketFailRecord> fails = {{AlgorithmTypes::DEV_OP_MISC, 0x2, 0, 1}};
    if (c.socket0_fails) fails.push_back({AlgorithmTypes::DEV_OP_MISC, 0x1, 0, 1});
    EXPECT_EQ(h.host().socket_fails(), fails);
    EXPECT_TRUE(h.host().log_contains("Not\tenough blocks in partition 2 on DUT3 \n"));
    EXPECT_EQ(h.host().log_contains("Not\tenough blocks in partition 3 on DUT4 \n"),
              c.socket0_fails);
    EXPECT_TRUE(h.host().log_contains(
        "BB found, Skt=4 PartitionStart=3, i=1, LogBlk=50, Map2block=51 PartitionEnd=63"));
    u32 phys[4];
    x.BlockNumTranslate(61, phys);
    EXPECT_EQ(phys[0], 63u);
    x.BlockNumTranslate(62, phys);
    EXPECT_EQ(phys[0], kNone);
    EXPECT_EQ(phys[2], 62u);
    const bbmtest::Devices dev = h.Program();
    if (!c.socket0_fails) {
      EXPECT_EQ(dev[0].at({63, 0}), h.ImagePage(61, 0));
    }
    EXPECT_EQ(dev[2].at({63, 0}), h.ImagePage(63, 0));
  }
}

// The first partition is kept in place; when it is the last one too, its erased-tail pages
// still go nowhere near a block the socket reported bad.
TEST(SkipDbbtMpfImx6D3, ALastPartitionKeptInPlaceGetsNothingInItsBadBlocks) {
  SchemeHarness h(kGeo);
  BadBlockMgr& x = Made(h, {{32, 63, 24}}, 0);
  ASSERT_FALSE(h.Scan({{{}, {40}, {}, {}}}));
  u32 phys[4];
  x.BlockNumTranslate(40, phys);
  EXPECT_EQ(phys[1], 40u);
  const bbmtest::Devices dev = h.Program();  // the strict checks: nothing into a bad block
  for (u32 p = 0; p < 8; ++p) EXPECT_EQ(dev[1].count({40, p}), 0u) << p;
  EXPECT_EQ(dev[0].at({40, 0}), h.ImagePage(40, 0));
}

TEST(SkipDbbtMpfImx6D3, ReadsItsOwnTablesBack) {
  SchemeHarness h(kGeo);
  h.AllowBadTarget(kKeptInPlace);
  h.host().set_param("bad block detection", 2);
  BadBlockMgr& x = Made(h, kParts, 1);
  // The search reads the DBBT page of block 9 and the list pages of blocks 8 and 10 (the pages
  // it walks), so block 9 is good here.
  const SocketLists bad = {{{20, 40}, {}, {12}, {11, 33, 50}}};
  ASSERT_FALSE(h.Scan(bad));
  bbmtest::Devices dev = h.Program();
  ASSERT_FALSE(h.PowerUp(dev, bad));
  imxdbbt::ExpectLists(x, bad);
  EXPECT_TRUE(h.host().socket_fails().empty());
}

TEST(SkipDbbtMpfImx6D3, FingerprintOfTheImageAndTheDestructorLine) {
  {
    SchemeHarness h(kGeo);
    imxdbbt::SetParts(h, kParts, false);
    h.host().set_param("iMX DBBT Create?", 1);
    imxdbbt::PrepareImage(h, kDbbtImagePage, 14);  // where the 10-byte layout has it
    h.ExpectError([&] { h.Create(kId); }, 553, "Image:\tDBBT signature incorrect");
  }
  SchemeHarness h(kGeo);
  Made(h, kParts, 1);
  ASSERT_FALSE(h.Scan({}));
  h.Destroy();
  EXPECT_EQ(h.host().log().back(), "IMX6 dtor 0");
  EXPECT_EQ(h.host().outstanding_allocations(), 0u);
}

}  // namespace
