// The BCH-16 i.MX6 DBBT scheme: its DBBT, list and chip-ID pages byte for byte in the BCH-16 raw
// layout (parity from the textbook code), its tab-spelled parameter names, the partition table
// read before it is checked, the geometry its pages need, the read-back of its own tables, and
// its destructor line.
#include "bbm/schemes/BBMgr_Skip_DBBT_MPF_BCH16_iMX6.h"

#include <gtest/gtest.h>

#include "imx_cases.h"

namespace {

using bbmtest::Geometry;
using bbmtest::SchemeHarness;
using bbmtest::SocketLists;
using imxdbbt::kKeptInPlace;
using imxdbbt::kNone;
using imxdbbt::kParts;
using imxdbbt::Part;
using imxpages::Bytes;
using Scheme = BBMgr_Skip_DBBT_MPF_BCH16_iMX6;

constexpr u32 kId = 0x14D;
constexpr u32 kDbbtImagePage = 4 * 8;

// 64 blocks of 8 pages of 4096 + 224 bytes, on an 8- and a 16-bit bus.
const Geometry kGeo{.dev_blocks = 64,
                    .img_blocks = 64,
                    .pages_per_block = 8,
                    .max_bad = 16,
                    .main_words = 4096,
                    .spare_words = 224};
const Geometry kGeo16{.dev_blocks = 64,
                      .img_blocks = 64,
                      .pages_per_block = 8,
                      .max_bad = 16,
                      .main_words = 2048,
                      .spare_words = 112,
                      .bus_width = 16};

BadBlockMgr& Made(SchemeHarness& h, const std::vector<Part>& parts, u32 dbbt) {
  imxdbbt::SetParts(h, parts, false);
  h.host().set_param("iMX DBBT Create?", dbbt);
  if (dbbt) imxdbbt::PrepareImage(h, kDbbtImagePage);
  return h.Create(kId);
}

TEST(SkipDbbtMpfBch16Imx6, DbbtListAndChipIdPagesInTheBch16Layout) {
  std::array<u8, 32> sig;
  for (u32 i = 0; i < 32; ++i) sig[i] = static_cast<u8>(0x30 + i);
  for (const Geometry& g : {kGeo, kGeo16}) {
    SCOPED_TRACE(g.bus_width);
    const bool x16 = g.bus_width == 16;
    SchemeHarness h(g);
    h.AllowBadTarget(kKeptInPlace);
    h.host().set_param("ChipID-Programming", 1);
    h.host().set_param("ChipID-Sector", 50);
    h.host().set_param_data("SIGNATURE", Bytes(sig.begin(), sig.end()));
    Made(h, kParts, 1);
    const SocketLists bad = {{{20, 40}, {}, {5}, {9, 33}}};
    ASSERT_FALSE(h.Scan(bad));
    const bbmtest::Devices dev = h.Program();
    for (u32 s = 0; s < 4; ++s) {
      SCOPED_TRACE("socket " + std::to_string(s));
      const u32 n = static_cast<u32>(bad[s].size());
      const Bytes dbbt = imxpages::Dbbt28(h.ImagePage(4, 0), n, 4096, x16, &imxpages::kRawBch16);
      const Bytes list = imxpages::List28(4320, g.main_words, bad[s], x16, &imxpages::kRawBch16);
      for (u32 b = 4; b < 8; ++b) {
        if (std::count(bad[s].begin(), bad[s].end(), b)) continue;
        EXPECT_EQ(dev[s].at({b, 0}), dbbt) << "block " << b;
        EXPECT_EQ(dev[s].at({b, 4}), list) << "block " << b;
      }
      // Partition 3 skips the socket's bad blocks: logical 50 lands behind those below it.
      const u32 chip = s == 3 ? 51 : s == 0 ? 51 : 50;
      EXPECT_EQ(dev[s].at({chip, 0}),
                imxpages::ChipId(h.ImagePage(50, 0), sig, x16, &imxpages::kRawBch16));
    }
    EXPECT_TRUE(h.host().log_contains("iMX28\t- Enabled CHIP_ID Block: 50"));
  }
}

// The trace and firmware parameters are asked for with a tab; the same names with a space are
// other parameters.
TEST(SkipDbbtMpfBch16Imx6, ParameterNamesCarryTabs) {
  {
    SchemeHarness h(kGeo);
    h.host().set_param("Debug Messages in Eventlog", 0);
    h.host().set_param("iMX FW Starting Block #", 12);
    Made(h, kParts, 0);
    EXPECT_EQ(h.as<Scheme>().m_imx.m_trace_level, 1u);
    EXPECT_EQ(h.as<Scheme>().m_imx.m_fw_start_block, 8u);
  }
  SchemeHarness h(kGeo);
  h.host().set_param("Debug Messages\tin Eventlog", 0);
  h.host().set_param("iMX FW\tStarting Block #", 12);
  h.host().set_param("Special BB Mark Valid", 1);
  h.host().set_param("Bad Block\tMarker Offset", 63);
  imxdbbt::SetParts(h, kParts, false);
  h.ExpectError([&] { h.Create(kId); }, 553,
                "Bad Block\tMarker Offset gives entry 63, outside the special bad block mark list "
                "of 64 entries");
  EXPECT_EQ(h.as<Scheme>().m_imx.m_trace_level, 0u);
  EXPECT_EQ(h.as<Scheme>().m_imx.m_fw_start_block, 12u);
}

TEST(SkipDbbtMpfBch16Imx6, TableAndGeometryErrors) {
  struct Case {
    const char* what;
    std::vector<Part> parts;
    std::string text;
    std::string line;  // the event-log line before the error, if any
  };
  const std::vector<Case> cases = {
      // Reading comes first: partition 3's End is met before partition 1's Start is checked.
      {"end beyond the device",
       {{20, 15, 16}, {24, 30, 5}, {32, 70, 10}},
       "Partition End Address exceeds device size.",
       ""},
      {"start above end",
       {{0, 15, 16}, {20, 16, 1}},
       "Partition Start\taddress\texceeds\tend\taddress.",
       "Partition Table Error:\tPartition Start\taddress\texceeds\tend\taddress\t1\t64 20 16"},
      {"length above size",
       {{0, 15, 17}},
       "Partition length exceeds partition size.",
       "Partition\tTable Error: Partition length exceeds partition\tsize 0\t 64\t0 15"},
      {"a free slot below a used one",
       {{0, 15, 16}, {kNone, kNone, 0}, {20, 30, 5}},
       "Partition\toverlap.",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(kGeo);
    imxdbbt::SetParts(h, c.parts, false);
    h.host().clear_log();
    h.ExpectError([&] { h.Create(kId); }, 553, c.text);
    if (c.line.empty())
      EXPECT_FALSE(h.host().log_contains("Partition Table Error")) << h.host().log().back();
    else
      EXPECT_EQ(h.host().log().back(), c.line);
  }
  // The BCH-16 layout needs 16 + 538 bytes per chunk of the page: not on 2048 + 64 bytes, and
  // only when the scheme encodes pages.
  const Geometry small = imxdbbt::kGeo;
  {
    SchemeHarness h(small);
    Made(h, kParts, 0);
  }
  SchemeHarness h(small);
  imxdbbt::SetParts(h, kParts, false);
  h.host().set_param("iMX DBBT Create?", 1);
  h.ExpectError([&] { h.Create(kId); }, 553,
                "A page of 2112 bytes cannot hold the BCH page layout of 4 chunks (2168 bytes, "
                "pages up to 8192 bytes)");
}

// A second power-up takes each socket's bad blocks from the tables in the BCH-16 layout.
TEST(SkipDbbtMpfBch16Imx6, ReadsItsOwnTablesBack) {
  SchemeHarness h(kGeo);
  h.AllowBadTarget(kKeptInPlace);
  h.host().set_param("bad block detection", 2);
  BadBlockMgr& x = Made(h, kParts, 1);
  const SocketLists bad = {{{20, 40}, {}, {5}, {9, 33}}};
  ASSERT_FALSE(h.Scan(bad));
  bbmtest::Devices dev = h.Program();
  ASSERT_FALSE(h.PowerUp(dev, bad));
  imxdbbt::ExpectLists(x, bad);
  for (u32 s = 0; s < 4; ++s) EXPECT_TRUE(h.as<Scheme>().m_imx.m_search.recognised(s)) << s;
  EXPECT_TRUE(h.host().log_contains("DBBT-Table found in\tDut: 1\t indx: 4  BB Count: 2"));
}

// The codec is the scheme's own; no chunk encoder is set up, so the line shows no buffers.
TEST(SkipDbbtMpfBch16Imx6, TheDestructorLine) {
  SchemeHarness h(kGeo);
  Made(h, kParts, 1);
  ASSERT_FALSE(h.Scan({}));
  h.Program();
  h.Destroy();
  EXPECT_EQ(h.host().log().back(), "IMX6 dtor 0");
  EXPECT_EQ(h.host().outstanding_allocations(), 0u);
}

}  // namespace
