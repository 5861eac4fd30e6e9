// The table style's page query: the scheme names a physical block and a page of it, in that
// order, and the algorithm reads exactly that page of that block from every socket.
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "bbm/kit/bus_words.h"
#include "rir_edur_probe_scheme.h"
#include "support/alg/rir_fixture.h"

namespace {

using probe::Probe;
using probe::UseProbeScheme;
using testing_support::RirRig;

// Table pages at (block 5, page 3), then on page 0 of the last four blocks (as the i.MX table
// schemes keep them). The swapped reading, (block 3, page 5), holds other bytes, and the
// swapped last blocks name pages the block does not have, so either slip shows.
TEST(RirEdurTableQuery, TheSchemesBlockAndPageAreReadAsNamed) {
  RirRig rig;
  UseProbeScheme(rig.host);
  rig.host.set_param("bad block detection", 1);
  ASSERT_NE(rig.Create(), nullptr);
  const u32 blocks = rig.alg().m_DevBlocks;
  const u32 words = rig.alg().m_PageSize;
  std::vector<std::pair<int, int>> named = {{5, 3}};
  for (u32 i = 0; i < 4; ++i) named.push_back({static_cast<int>(blocks - 4 + i), 0});

  Probe().style = BadBlockMgr::BBMARK_TABLE;
  Probe().tablePages = static_cast<int>(named.size());
  Probe().tableQuery = [&](int index, int& block, int& page) {
    block = named[index].first;
    page = named[index].second;
    return 1;
  };
  std::map<std::pair<int, int>, std::vector<u8>> seen;  // (index, socket) -> bytes
  Probe().tableAnalyze = [&](int index, u16** pages) {
    for (int s = 0; s < 4; ++s) {
      std::vector<u8>& v = seen[std::pair(index, s)];
      for (u32 w = 0; w < words; ++w) v.push_back(bbm::kit::BusByte(pages[s], w));
    }
    return true;
  };
  Probe().badBlockInfo = [](u8*) { return true; };
  for (int s = 0; s < 4; ++s) {
    for (std::size_t i = 0; i < named.size(); ++i)
      rig.dut(s).poke(static_cast<u32>(named[i].first), static_cast<u32>(named[i].second),
                      static_cast<u32>(7 + i), static_cast<u16>(0x40 + 8 * s + i));
    rig.dut(s).poke(3, 5, 7, 0xEE);
  }

  ASSERT_TRUE(rig.Initialize().ok());
  ASSERT_EQ(rig.PowerUp().code, 0);
  ASSERT_EQ(seen.size(), 4 * named.size());
  const auto got = [&](std::size_t index, int s) { return seen[std::pair(int(index), s)]; };
  for (std::size_t i = 0; i < named.size(); ++i) {
    const u32 block = static_cast<u32>(named[i].first);
    const u32 page = static_cast<u32>(named[i].second);
    for (int s = 0; s < 4; ++s)
      EXPECT_EQ(got(i, s), rig.dut(s).page(block, page)) << "table page " << i << " socket " << s;
  }
  EXPECT_NE(got(0, 0), rig.dut(0).page(3, 5));
}

}  // namespace
