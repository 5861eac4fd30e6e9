// The sixteen-partition skip scheme that never takes block 0 as bad: the Qualcomm layout without
// a mark list, the dropped block-0 reports, its own list checks and texts, and the page sizes.
#include "bbm/schemes/BBMgr_SkipMPFXMM7160.h"

#include <gtest/gtest.h>

#include "no_partition_cases.h"
#include "partition_cases.h"
#include "skip_partition_runs.h"

namespace {

using bbmtest::SchemeHarness;
using partcases::Part;

constexpr u32 kId = 0x154;
constexpr u32 kQmpf = 26;
const bbmtest::Geometry kGeo{.dev_blocks = 64, .img_blocks = 64, .max_bad = 8};

TEST(SkipMpfXmm7160, LaysDevicesOutAsTheQualcommPartitionScheme) {
  const std::vector<Part> parts = {{2, 20, 15}, {21, 40, 16}, {45, 63, 10}};
  const auto setup = [&](SchemeHarness& h) { partcases::SetParts(h, parts, 16); };
  const bbmtest::SocketLists bad = {{{}, {3, 4}, {22, 23, 24}, {40}}};
  const skipruns::Run want = skipruns::LayOut(kQmpf, kGeo, setup, bad);
  const skipruns::Run got = skipruns::LayOut(kId, kGeo, setup, bad);
  EXPECT_EQ(got.selects, want.selects);
  EXPECT_EQ(got.map, want.map);
  EXPECT_EQ(got.dev, want.dev);
  EXPECT_FALSE(got.marks.has_value());
}

TEST(SkipMpfXmm7160, NoBlockStaysSelectedWhenNoPartitionHoldsData) {
  nopart::ExpectNoBlockSelectedWithoutData(kId);
}

TEST(SkipMpfXmm7160, BlockZeroIsNeverBad) {
  SchemeHarness h(kGeo);
  partcases::SetParts(h, {{0, 31, 30}, {32, 63, 30}}, 16);
  auto& x = static_cast<BBMgr_SkipMPFXMM7160&>(h.Create(kId));
  h.AllowBadTarget("block 0 is programmed on every socket whatever the scan found");
  ASSERT_FALSE(h.Scan({{{}, {}, {0, 5}, {}}}));
  EXPECT_EQ(x.m_bb_count[2], 1u);
  EXPECT_EQ(x.m_bb_found[2], 1u);
  EXPECT_EQ(h.Translation()[2][0], 0u);
  EXPECT_EQ(h.Translation()[2][5], 6u);
  std::vector<u8> info = {0x4, 0x0, 0x1};
  EXPECT_EQ(x.ReportBackBadBlock(info.data()), 0);
  EXPECT_EQ(info, (std::vector<u8>{0x0, 0x0, 0x1}));
  // A report before Initialize is ignored.
  SchemeHarness early(kGeo);
  BadBlockMgr::BB_SCHEME_PARAMS p = early.Params();
  BadBlockMgr* fresh = BBMgr_SkipMPFXMM7160::Construct(&p);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->ReportBadBlock(0x1, 7), 0);
  delete fresh;
}

TEST(SkipMpfXmm7160, ListChecksAndTexts) {
  {
    // Nine listed with room for eight: the count shown is one more than listed.
    SchemeHarness h(kGeo);
    partcases::SetParts(h, {{0, 63, 40}}, 16);
    auto& x = static_cast<BBMgr_SkipMPFXMM7160&>(h.Create(kId));
    EXPECT_FALSE(h.Scan({{{1, 2, 3, 4, 5, 6, 7, 8, 9}, {}, {}, {}}}));
    EXPECT_EQ(h.host().log().back(), "To many bad blocks on\tSkt4, need:10 blocks");
    EXPECT_EQ(x.m_bb_count[0], 8u);
  }
  {
    SchemeHarness h(kGeo);
    partcases::SetParts(h, {{0, 9, 8}, {10, 63, 40}}, 16);
    h.Create(kId);
    EXPECT_FALSE(h.Scan({{{}, {1, 2, 3}, {}, {}}}));
    EXPECT_EQ(h.host().log().back(), "Not enough\tblocks in partition\t0 on SKT 3 \n");
    h.host().socket_fail_policy = [](const host::SocketFailRecord&) { return false; };
    EXPECT_TRUE(h.Scan({{{}, {1, 2, 3}, {}, {}}}));
  }
  struct Case {
    bbmtest::Geometry geo;
    bool ok;
  };
  for (const Case& c : std::vector<Case>{
           {{.dev_blocks = 64, .img_blocks = 64, .main_words = 2048, .spare_words = 64}, true},
           {{.dev_blocks = 64, .img_blocks = 64}, true},
           {{.dev_blocks = 64,
           .img_blocks = 64,
           .main_words = 1024,
           .spare_words = 32,
           .bus_width = 16},
            true},
           {{.dev_blocks = 64, .img_blocks = 64, .main_words = 1024}, false}}) {
    SchemeHarness h(c.geo);
    partcases::SetParts(h, {{0, 63, 40}}, 16);
    if (c.ok)
      h.Create(kId);
    else
      h.ExpectError([&] { h.Create(kId); }, 553, "Page Size is not supported");
  }
}

}  // namespace
