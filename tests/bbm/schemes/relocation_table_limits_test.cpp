// The relocation table's 16-bit words on devices of more than 65536 blocks, for every scheme that
// writes it: a socket whose listed block or replacement the words cannot hold fails alone, and
// a reserved area wholly past them is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "relocation_cases.h"

namespace {

using bbmtest::Geometry;
using bbmtest::SchemeHarness;
using relocation::Bytes;

// 131072 blocks of 2 pages of 2048 + 64 bytes; an image of eight blocks.
Geometry Large() {
  Geometry g = relocation::kGeo;
  g.dev_blocks = 131072;
  g.pages_per_block = 2;
  return g;
}

struct Scheme {
  u32 id;
  const char* reserve;  // the reserve count's parameter
  // The parameter and value that put the area at 65520 .. 65535.
  const char* move;
  u32 moveTo;
  // Initialize's refusal with the area at the device's top.
  std::string refusal;
};

const std::vector<Scheme>& Schemes() {
  static const std::vector<Scheme> kSchemes = [] {
    const std::string mon =
        "'MON: Next Block of Reserved Area' puts the replacement blocks past block 65535, which "
        "the table's 16-bit words cannot name";
    std::vector<Scheme> v;
    for (u32 id : {108u, 201u, 230u, 233u, 248u})
      v.push_back(
          {id, "MON: Number of Reserved blocks", "MON: Next Block of Reserved Area", 65536, mon});
    v.push_back({286, "MON: Number of Reserved blocks", "MON: Next Block of Reserved Area", 65536,
                 "Device of 131072 blocks: the relocation table holds block numbers up to 65535"});
    v.push_back({225, "RBA area: Number of blocks", "RBA area: Start block", 65520,
                 "'Reserved block direction' puts the replacement blocks past block 65535, which "
                 "the table's 16-bit words cannot name"});
    return v;
  }();
  return kSchemes;
}

TEST(RelocationTableLimits, AreaPastSixteenBitsIsRefused) {
  for (const Scheme& c : Schemes()) {
    SCOPED_TRACE(c.id);
    SchemeHarness h(Large());
    h.host().set_param(c.reserve, 16);
    h.ExpectError([&] { h.Create(c.id); }, 553, c.refusal);
  }
}

TEST(RelocationTableLimits, UnfitBlocksFailTheirSocketAlone) {
  struct Case {
    u32 above;  // the reserved area's top block + 1
    bbmtest::SocketLists bad;
    std::vector<u32> failed;  // SocketFail masks
    std::vector<std::string> logs;
    relocation::Entries socket0;  // socket 0's table entries
  };
  const std::vector<Case> cases = {
      // Socket 0: 65535 is listed, so block 5 takes 65534; socket 1: block 5 takes 65535 (the
      // top word); socket 2 lists block 70000.
      {65536,
       {{{5, 65535}, {5}, {70000}, {}}},
       {0x4},
       {"Block 70000 of DUT2 does not fit the 16-bit block numbers of the bad block table"},
       {{5, 65534}, {65535, 0xFFFF}}},
      // The area's top block 65536 is past the words: block 5 of socket 1 would take it.
      {65537,
       {{{}, {5}, {}, {}}},
       {0x2},
       {"Block 65536 of DUT3 does not fit the 16-bit block numbers of the bad block table"},
       {}},
  };
  for (const Scheme& c : Schemes()) {
    if (c.id == 286) continue;  // refuses devices of more than 65536 blocks
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << c.id << " " << k.above);
      const Geometry g = Large();
      SchemeHarness h(g);
      h.host().set_param(c.reserve, 16);
      h.host().set_param(c.move, c.moveTo + k.above - 65536);
      h.Create(c.id);
      ASSERT_FALSE(h.Scan(k.bad));
      std::vector<u32> masks;
      for (const auto& f : h.host().socket_fails()) masks.push_back(f.mask);
      EXPECT_EQ(masks, k.failed);
      for (const std::string& line : k.logs) EXPECT_TRUE(h.host().log_contains(line)) << line;
      // A failed socket has no table: nothing replaced.
      u32 phys[4] = {};
      h.scheme().BlockNumTranslate(5, phys);
      if (k.above == 65536) {
        EXPECT_EQ(phys[0], 65534u);
        EXPECT_EQ(phys[1], 65535u);
      } else {
        EXPECT_EQ(phys[1], 5u);
      }
      // Socket 0's table names its blocks whole.
      const auto dev = h.Program();
      const u32 last = g.pages_per_block - 1;
      const Bytes want = relocation::TablePage(g, h.ImagePage(0, last), 16, k.socket0);
      const Bytes& got = dev[0].at({0, last});
      EXPECT_EQ(Bytes(got.begin(), got.begin() + 68), Bytes(want.begin(), want.begin() + 68));
    }
  }
}

}  // namespace
