// The sixteen-partition skip scheme without boot tables: the host told what lies outside the
// partitions' data, each window skipping its socket's bad blocks, the shortage report, the
// layout checks, and the image pages passed on as they are.
#include "bbm/schemes/BBMgr_Skip_BCH8_iMX6.h"

#include <gtest/gtest.h>

#include "partition_cases.h"

namespace {

using bbmtest::Layout;
using bbmtest::SchemeHarness;
using partcases::kNone;
using partcases::Part;

constexpr u32 kId = 0x162;
const bbmtest::Geometry kGeo{.dev_blocks = 1024, .img_blocks = 1024, .pages_per_block = 1};
const std::vector<Part> kParts = {{0, 99, 50}, {100, 199, 100}};
// The same with 10 blocks to spare in partition 2.
const std::vector<Part> kSpare = {{0, 99, 50}, {100, 199, 90}};

std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> v;
  for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
  return v;
}

TEST(SkipBch8Imx6, DeselectsWhatLiesOutsideThePartitionsData) {
  SchemeHarness h(kGeo);
  partcases::SetParts(h, kParts, 16);
  BadBlockMgr& x = h.Create(kId);
  // Index 15 down to 0, one BlockSelectDone each: behind partition 2 for index 2, partition 1's
  // tail for index 1.
  EXPECT_EQ(h.BlockSelectLog(), Concat({std::vector<std::string>(13, "done"),
                                        partcases::DeselectedDown(1023, 200),
                                        {"done"},
                                        partcases::DeselectedDown(99, 50),
                                        {"done", "done"}}));
  EXPECT_FALSE(x.HasSpecialBBmark());
  EXPECT_EQ(x.GetSpecialBBmark(), nullptr);
  EXPECT_EQ(x.NumBlocksProgGet(), 1024u);
  EXPECT_EQ(x.NumBlocksReadGet(), 1024u);
  EXPECT_EQ(x.BB_QueryStyle(), 0);
  EXPECT_FALSE(x.BBMDisturbBlankCheck());
  const auto& s = h.as<BBMgr_Skip_BCH8_iMX6>();
  EXPECT_TRUE(s.IsPartitionUsed(1));
  EXPECT_FALSE(s.IsPartitionUsed(2));
  EXPECT_EQ(s.m_dwPad[2], 824u);
}

// Each window skips only its own socket's bad blocks; a partition starts afresh at its Start.
TEST(SkipBch8Imx6, EachWindowSkipsItsSocketsBadBlocks) {
  SchemeHarness h(kGeo);
  partcases::SetParts(h, kSpare, 16);
  h.Create(kId);
  for (const bbmtest::SocketLists& bad : std::vector<bbmtest::SocketLists>{
           {}, {{{10}, {}, {}, {}}}, {{{10, 11}, {99}, {100, 150}, {49, 50, 51}}}}) {
    h.ExpectLayout({bad, partcases::ExpectedMaps(1024, kSpare, bad)});
  }
  EXPECT_TRUE(h.host().socket_fails().empty());
  ASSERT_FALSE(h.Scan({{{10}, {}, {}, {}}}));
  const bbmtest::SocketLists t = h.Translation();
  EXPECT_EQ(t[0][9], 9u);
  EXPECT_EQ(t[0][10], 11u);
  EXPECT_EQ(t[0][99], 100u);
  EXPECT_EQ(t[0][100], 100u);
  EXPECT_EQ(t[1][10], 10u);
  EXPECT_EQ(t[0][200], kNone);
  ASSERT_FALSE(h.Scan({{{10, 11}, {}, {}, {}}}));
  EXPECT_EQ(h.Translation()[0][10], 12u);
  // The pages are the image's.
  const bbmtest::Devices dev = h.Program();
  EXPECT_EQ(dev[0].at({12, 0}), h.ImagePage(10, 0));
}

TEST(SkipBch8Imx6, AWindowShortOfSpareBlocksFailsItsSocket) {
  SchemeHarness h(kGeo);
  partcases::SetParts(h, {{0, 99, 98}, {100, 199, 100}}, 16);
  h.Create(kId);
  const bbmtest::SocketLists bad = {{{}, {5, 6, 7}, {}, {}}};
  EXPECT_FALSE(h.Scan(bad));
  EXPECT_EQ(h.host().log().back(), "Not enough blocks in partition 0 on SKT 3 \n");
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x2, 0, 1}}));
  EXPECT_EQ(h.Translation(), partcases::ExpectedMaps(1024, {{0, 99, 98}, {100, 199, 100}}, bad));
  h.host().socket_fail_policy = [](const host::SocketFailRecord&) { return false; };
  EXPECT_TRUE(h.Scan(bad));
}

TEST(SkipBch8Imx6, LayoutErrors) {
  struct Case {
    std::vector<Part> parts;
    std::string text;
  };
  const std::vector<Case> cases = {
      {{{0, 99, 50}, {100, 1025, 10}}, "Partition End Address exceeds device size."},
      // Layouts the selection and the walks cannot hold.
      {{{0, 99, 50}, {kNone, 0, 0}, {200, 299, 10}},
       "QMP Partition 3 Start is used, but QMP Partition 2 Start marks its partition not used"},
      {{{0, 99, 50}, {100, 90, 10}}, "QMP Partition 2 End lies below QMP Partition 2 Start"},
      {{{0, 99, 150}}, "QMP Partition 1 Length exceeds the 100 blocks of its partition"},
      {{{0, 99, 50}, {99, 199, 10}},
       "QMP Partition 2 Start does not lie above QMP Partition 1 End"},
  };
  for (const Case& c : cases) {
    SchemeHarness h(kGeo);
    partcases::SetParts(h, c.parts, 16);
    h.ExpectError([&] { h.Create(kId); }, 553, c.text);
  }
  {
    SchemeHarness h(kGeo);
    partcases::SetParts(h, kParts, 16);
    h.host().clear_param("QMP Partition 7 Length");
    h.ExpectError([&] { h.Create(kId); }, 553, "Missing parameter: QMP Partition 7 Length");
  }
  {
    SchemeHarness h(kGeo);
    partcases::SetParts(h, kParts, 16);
    h.host().fail_alloc_at_least(1024 * 4);
    h.ExpectError([&] { h.Create(kId); }, 553, "Malloc\tis not successful.");
  }
  // End at the device's end or all ones: passed at Initialize, stopped by the walk.
  for (const std::vector<Part>& parts : {std::vector<Part>{{0, 99, 50}, {100, 1024, 10}},
                                         std::vector<Part>{{0, 99, 50}, {100, kNone, 10}}}) {
    SchemeHarness h(kGeo);
    partcases::SetParts(h, parts, 16);
    h.Create(kId);
    h.ExpectError([&] { h.Scan({}); }, 32, "assert failed: endPart<m_dev_blocks");
  }
}

}  // namespace
