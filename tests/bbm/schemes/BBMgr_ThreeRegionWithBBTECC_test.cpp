// The three-region scheme: boot blocks in place (bad ones not written), program blocks replaced
// from the top of the device with every chain link in the record, the table blocks, the table
// pages byte for byte against the independent record and BCH-16 reference, the socket checks
// with the host's answers, a second scan, and the errors.
#include "bbm/schemes/BBMgr_ThreeRegionWithBBTECC.h"

#include <gtest/gtest.h>

#include <map>

#include "bbm/ecc/bch16_info_reference.h"
#include "support/bbm/scheme_harness.h"

namespace {

using bbmtest::Layout;
using bbmtest::SchemeHarness;
using bbmtest::SocketLists;
using Bytes = std::vector<u8>;

constexpr u32 kId = 0x150;
constexpr u32 kNone = 0xFFFFFFFFu;
const bbmtest::Geometry kGeo{.dev_blocks = 1024,
                             .img_blocks = 1024,
                             .pages_per_block = 3,
                             .max_bad = 20,
                             .main_words = 2048,
                             .spare_words = 128};

// The 1004 programmed blocks of a socket: each on itself except `moved`.
std::vector<u32> Map(const std::map<u32, u32>& moved) {
  std::vector<u32> m(1004);
  for (u32 j = 0; j < m.size(); ++j) m[j] = j;
  for (const auto& [j, p] : moved) m[j] = p;
  return m;
}

// Socket 0: the stated example (boot block 3, program block 40); socket 1: a chain through a
// bad reserve block; socket 2: the first table block bad; socket 3: no bad block.
const SocketLists kBad = {{{3, 40}, {40, 1023}, {1002}, {}}};
const std::array<info_ref::Links, 4> kLinks = {{{{40, 1023}}, {{40, 1023}, {1023, 1022}}, {}, {}}};
const std::array<std::vector<u32>, 4> kBadBoot = {{{3}, {}, {}, {}}};
const std::array<std::array<u32, 2>, 4> kTables = {
    {{1002, 1003}, {1002, 1003}, {1003, 1004}, {1002, 1003}}};

TEST(ThreeRegion, Layouts) {
  const std::vector<Layout> cases = {
      {kBad, {Map({{40, 1023}}), Map({{40, 1022}}), Map({{1002, 1003}, {1003, 1004}}), Map({})}},
      // Two chains through two bad reserve blocks; a bad gap block (on itself, never written);
      // bad boot block 31 and program block 32; bad reserve blocks not reached.
      {{{{3, 40, 500, 1022, 1023}, {990}, {31, 32, 1003}, {33, 1004, 1005, 1006, 1007}}},
       {Map({{40, 1021}, {500, 1020}}), Map({}), Map({{32, 1023}, {1003, 1004}}),
        Map({{33, 1023}})}},
  };
  for (const Layout& c : cases) {
    SchemeHarness h(kGeo);
    h.Create(kId);
    h.ExpectLayout(c);
  }
}

TEST(ThreeRegion, DevicesHoldTheBootProgramAndTablePages) {
  SchemeHarness h(kGeo);
  h.Create(kId);
  EXPECT_EQ(h.BlockSelectLog(), (std::vector<std::string>{"1:1002:1", "1:1003:1", "done"}));
  ASSERT_FALSE(h.Scan(kBad));
  const bbmtest::Devices dev = h.Program();
  for (u32 s = 0; s < 4; ++s) {
    const Bytes want = info_ref::RawPage(info_ref::Record(kLinks[s], kBadBoot[s]), 2176);
    for (u32 t : kTables[s]) {
      for (u32 p = 0; p < 2; ++p) {
        ASSERT_TRUE(dev[s].count({t, p})) << s << " " << t;
        EXPECT_EQ(dev[s].at({t, p}), want) << s << " " << t << " " << p;
      }
      EXPECT_FALSE(dev[s].count({t, 2})) << s;
    }
    // Boot block 3: not written where it is bad, the image elsewhere.
    EXPECT_EQ(dev[s].count({3, 0}), s == 0 ? 0u : 1u) << s;
    if (s != 0) {
      EXPECT_EQ(dev[s].at({3, 1}), h.ImagePage(3, 1));
    }
    // Program blocks, the replacement carrying the image block; the gap is empty.
    EXPECT_EQ(dev[s].at({kLinks[s].empty() ? 40u : kLinks[s].back().second, 2}),
              h.ImagePage(40, 2));
    for (u32 b = 975; b < 1002; ++b) EXPECT_FALSE(dev[s].count({b, 0})) << s << " " << b;
  }
  // The stated bytes of socket 0's page and of socket 3's (no bad block) parity.
  const Bytes& p0 = dev[0].at({1002, 0});
  EXPECT_EQ(
      Bytes(p0.begin() + 16, p0.begin() + 36),
      (Bytes{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x50, 0xA4, 0x00, 0x00, 0xFE, 0xAB}));
  EXPECT_EQ(Bytes(p0.begin() + 200, p0.begin() + 204), (Bytes{0xAD, 0xDB, 0xBA, 0x00}));
  EXPECT_EQ(Bytes(p0.begin() + 1024, p0.begin() + 1028), (Bytes{0x34, 0x9C, 0x96, 0xD6}));
  EXPECT_EQ(Bytes(p0.begin() + 1048, p0.begin() + 1052), (Bytes{0xBB, 0x96, 0xDA, 0x1F}));
  const Bytes& p3 = dev[3].at({1003, 1});
  EXPECT_EQ(
      Bytes(p3.begin() + 1024, p3.begin() + 1052),
      (Bytes{0xEF, 0x0A, 0xDA, 0xDF, 0x86, 0xE8, 0x5F, 0x82, 0xCA, 0xB2, 0xDA, 0xFF, 0x9C, 0x79,
             0x11, 0x8A, 0xB0, 0xB1, 0x70, 0x68, 0x2F, 0xCB, 0x26, 0xAE, 0x32, 0x20, 0xB7, 0x31}));
  EXPECT_EQ(Bytes(p3.begin() + 2084, p3.begin() + 2088), (Bytes{0xFB, 0xF8, 0x5F, 0xEB}));
}

// A smaller program region: blocks behind it get no data and their bad blocks no replacement.
TEST(ThreeRegion, ProgramRegionSizeAndASecondScan) {
  SchemeHarness h(kGeo);
  h.host().set_param(BBMgr_ThreeRegionWithBBTECC::kProgBlocksParam, 10);
  h.Create(kId);
  ASSERT_FALSE(h.Scan(bbmtest::Same({41, 42})));
  const bbmtest::Devices dev = h.Program();
  EXPECT_EQ(h.Translation()[0][41], 1023u);
  EXPECT_EQ(h.Translation()[0][42], 42u);
  EXPECT_FALSE(dev[0].count({43, 0}));
  EXPECT_EQ(dev[0].at({1002, 0}), info_ref::RawPage(info_ref::Record({{41, 1023}}, {}), 2176));

  // The next set of devices starts from the reset: the pool full, the parity cleared.
  ASSERT_FALSE(h.Scan(bbmtest::Same({33})));
  const bbmtest::Devices again = h.Program();
  EXPECT_EQ(h.Translation()[2][33], 1023u);
  EXPECT_EQ(h.Translation()[2][41], 41u);
  EXPECT_EQ(again[2].at({1003, 1}), info_ref::RawPage(info_ref::Record({{33, 1023}}, {}), 2176));
}

TEST(ThreeRegion, SocketChecksAndTheHostsAnswer) {
  std::vector<u32> many;
  for (u32 b = 100; b < 121; ++b) many.push_back(b);
  const auto run = [](u32 lo, u32 hi) {
    std::vector<u32> v;
    for (u32 b = lo; b <= hi; ++b) v.push_back(b);
    return v;
  };
  struct Case {
    SocketLists bad;
    u32 failedMask;
    std::vector<std::string> log;
  };
  const std::vector<Case> cases = {
      {{{{}, many, {}, {}}}, 0x2, {"Too many bad blocks on Skt3, need:22 blocks"}},
      {{{run(8, 15), {}, {}, run(4, 11)}},
       0x9,
       {"BOOT region haven't got 1 or more normal block in each 8 blocks on Skt4",
        "BOOT region haven't got 1 or more normal block in each 8 blocks on Skt1"}},
      {{{run(5, 11), run(20, 26), run(31, 38), {}}}, 0, {}},  // runs of seven only
  };
  for (bool goOn : {true, false}) {
    for (const Case& c : cases) {
      SchemeHarness h(kGeo);
      h.Create(kId);
      h.host().socket_fail_answer = goOn;
      EXPECT_EQ(h.Scan(c.bad), !goOn && c.failedMask != 0);
      std::vector<std::string> log;
      for (const std::string& l : h.host().log())
        if (l.find("Skt") != std::string::npos && l.find("bad blocks=") == std::string::npos)
          log.push_back(l);
      EXPECT_EQ(log, c.log);
      u32 mask = 0;
      for (const auto& f : h.host().socket_fails()) {
        EXPECT_EQ(f.op, AlgorithmTypes::DEV_OP_MISC);
        EXPECT_EQ(f.data, 1u);
        mask |= f.mask;
      }
      EXPECT_EQ(mask, c.failedMask);
      // A failed socket keeps its reset state: no block, the record with swap_count erased and
      // no parity; with the host's stop nothing is mapped at all.
      auto& x = h.as<BBMgr_ThreeRegionWithBBTECC>();
      for (u32 s = 0; s < 4; ++s) {
        const bool unmapped = (c.failedMask >> s & 1) || (!goOn && c.failedMask);
        u32 phys[4];
        x.BlockNumTranslate(40, phys);
        EXPECT_EQ(phys[s], unmapped ? kNone : 40u) << s;
        const u8* page = x.m_bbt_page[s].get();
        EXPECT_EQ(page[16] == 0xFF, unmapped) << s;  // swap_count erased
        EXPECT_EQ(page[1024] == 0 && page[1025] == 0, unmapped) << s;
      }
    }
  }
}

TEST(ThreeRegion, Errors) {
  const std::string geometry = "Current only support 2048+128 8bit.";
  struct Case {
    bbmtest::Geometry geo;
    std::optional<u32> prog;
    std::string text;
  };
  bbmtest::Geometry page64 = kGeo;
  page64.spare_words = 64;
  bbmtest::Geometry big = kGeo;
  big.dev_blocks = big.img_blocks = 2048;
  bbmtest::Geometry bad24 = kGeo;
  bad24.max_bad = 24;
  const std::string prog = "The Number Of Block in Program Region = ";
  const std::vector<Case> cases = {
      {page64, std::nullopt, geometry},
      {big, std::nullopt, geometry},
      {bad24, std::nullopt, geometry},
      {kGeo, 971u, prog + "971: the program region from block 32 reaches the table block 1002"},
      {kGeo, 0xFFFFFFFFu,
       prog + "4294967295: the program region from block 32 reaches the table block 1002"},
  };
  for (const Case& c : cases) {
    SchemeHarness h(c.geo);
    if (c.prog) h.host().set_param(BBMgr_ThreeRegionWithBBTECC::kProgBlocksParam, *c.prog);
    h.ExpectError([&] { h.Create(kId); }, 553, c.text);
  }
  // The largest program region ends at block 1001; no parameter: 943.
  for (std::optional<u32> n : {std::optional<u32>(970), std::optional<u32>()}) {
    SchemeHarness h(kGeo);
    if (n) h.host().set_param(BBMgr_ThreeRegionWithBBTECC::kProgBlocksParam, *n);
    h.Create(kId);
    EXPECT_EQ(h.as<BBMgr_ThreeRegionWithBBTECC>().m_prog_blocks, n.value_or(943u));
  }
  // Host memory refused at Initialize.
  SchemeHarness h(kGeo);
  h.Construct(kId);
  h.host().fail_alloc_at_least(2176);
  h.ExpectError([&] { h.scheme().Initialize(); }, 553, "Malloc is not successful.");
}

}  // namespace
