// The BCH-8 twin of the BCH-16 i.MX6 DBBT scheme: its pages are the reference scheme's pages
// (same positions and code, from the shared codec) with two 0xFF bytes after the last parity,
// and its trace and firmware parameters are spelled with spaces.
#include "bbm/schemes/BBMgr_Skip_DBBT_MPF_BCH8_iMX6_B.h"

#include <gtest/gtest.h>

#include "imx_cases.h"

namespace {

using bbmtest::SchemeHarness;
using bbmtest::SocketLists;
using imxdbbt::kGeo;
using imxdbbt::kGeo16;
using imxdbbt::kKeptInPlace;
using imxdbbt::kParts;
using imxpages::Bytes;
using Scheme = BBMgr_Skip_DBBT_MPF_BCH8_iMX6_B;

constexpr u32 kId = 0x15D;

TEST(SkipDbbtMpfBch8Imx6B, PagesAreTheReferencePagesWithTheirTail) {
  for (const bbmtest::Geometry& g : {kGeo, kGeo16}) {
    SCOPED_TRACE(g.bus_width);
    const bool x16 = g.bus_width == 16;
    SchemeHarness h(g);
    h.AllowBadTarget(kKeptInPlace);
    imxdbbt::SetParts(h, kParts, false);
    h.host().set_param("iMX DBBT Create?", 1);
    imxdbbt::PrepareImage(h, 4 * 8);
    h.Create(kId);
    const SocketLists bad = {{{20, 40}, {}, {5}, {9, 33}}};
    ASSERT_FALSE(h.Scan(bad));
    const bbmtest::Devices dev = h.Program();
    for (u32 s = 0; s < 4; ++s) {
      const u32 n = static_cast<u32>(bad[s].size());
      // The reference scheme's pages (BCH-8 chunk layout), then FF FF at 2110.
      Bytes dbbt = imxpages::Dbbt28(h.ImagePage(4, 0), n, 2048, false);
      Bytes list = imxpages::List28(2112, g.main_words, bad[s], false);
      dbbt[2110] = dbbt[2111] = 0xFF;
      if (n) list[2110] = list[2111] = 0xFF;
      if (x16) {
        imxpages::Swap16(dbbt);
        imxpages::Swap16(list);
      }
      for (u32 b = 4; b < 8; ++b) {
        if (std::count(bad[s].begin(), bad[s].end(), b)) continue;
        EXPECT_EQ(dev[s].at({b, 0}), dbbt) << s << " block " << b;
        EXPECT_EQ(dev[s].at({b, 4}), list) << s << " block " << b;
      }
    }
  }
}

// The twin asks for the trace and firmware parameters with a space, the mark parameters with a
// tab, and writes the same destructor line as its BCH-16 sibling.
TEST(SkipDbbtMpfBch8Imx6B, ParameterNamesAndDestructorLine) {
  SchemeHarness h(kGeo);
  h.host().set_param("Debug Messages in Eventlog", 0);
  h.host().set_param("iMX FW Starting Block #", 12);
  h.host().set_param("Special BB Mark Valid", 1);
  h.host().set_param("Bad Block Marker Offset", 63);  // not this scheme's name: no effect
  imxdbbt::SetParts(h, kParts, false);
  h.Create(kId);
  EXPECT_EQ(h.as<Scheme>().m_imx.m_trace_level, 0u);
  EXPECT_EQ(h.as<Scheme>().m_imx.m_fw_start_block, 12u);
  const std::string tail = " - FW Blk:12 FCB:4\tDBBT:4\t0 0 4096 dbg:0";
  EXPECT_TRUE(std::any_of(h.host().log().begin(), h.host().log().end(), [&](const std::string& l) {
    return l.rfind("BBMgr_IMX28_BBT built\ton ", 0) == 0 && l.size() > tail.size() &&
           l.compare(l.size() - tail.size(), tail.size(), tail) == 0;
  }));
  h.Destroy();
  EXPECT_EQ(h.host().log().back(), "IMX6 dtor 0");
  EXPECT_EQ(h.host().outstanding_allocations(), 0u);
}

}  // namespace
