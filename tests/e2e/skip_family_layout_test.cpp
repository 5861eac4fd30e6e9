// Whole jobs through the skip schemes without partitions and their neighbours: every device
// holds what the scheme harness says the scheme writes (the image by each socket's skip walk,
// mark blocks, partitions), the factory marks and nothing else.
#include <gtest/gtest.h>

#include "e2e/layout_check.h"

namespace {

struct SchemeCase {
  const char* name;
  u32 id;
  std::vector<nandprog::Param> params;
  u32 most_bad = 16;                 // socket 4's bad blocks
  const char* bad_target = nullptr;  // why the layout programs a bad block, when it does
};

void PrintTo(const SchemeCase& c, std::ostream* os) { *os << c.name; }

class SkipFamilyLayoutTest : public ::testing::TestWithParam<SchemeCase> {};

TEST_P(SkipFamilyLayoutTest, EveryDeviceHoldsTheSchemesLayout) {
  const nandprog::Geometry g = e2e::ShrinkDevice();
  std::set<u32> most;
  for (u32 i = 0; i < GetParam().most_bad; ++i) most.insert(2 + 5 * i);
  const std::map<u32, std::set<u32>> bad = {
      {1, {}}, {2, {1, 2, 3, 17}}, {3, {40, 79, 80, 95}}, {4, most}};
  const char* why = GetParam().bad_target;
  const nandprog::JobResult r =
      e2e::ExpectJobLayout(e2e::SchemeJob(GetParam().id, g, 60, bad, GetParam().params),
                           [why](bbmtest::SchemeHarness& h) {
                             if (why) h.AllowBadTarget(why);
                           });
  for (u32 s = 1; s <= 4; ++s) {
    EXPECT_FALSE(r.sockets[s - 1].failed) << s;
    EXPECT_GT(r.sockets[s - 1].pages_programmed, 0u) << s;
  }
}

constexpr u32 kBlockBytes = 2048 * 8;

INSTANTIATE_TEST_SUITE_P(
    Schemes, SkipFamilyLayoutTest,
    // The schemes that program one block more than the skip capacity run with one bad block
    // less than the allowance (the mark block's scheme keeps its last block for that block).
    ::testing::Values(
        SchemeCase{"AtmelLargepage", 181, {}}, SchemeCase{"MonahansEcc", 192, {}},
        SchemeCase{"Bch24", 251, {}}, SchemeCase{"ReedSolomon", 242, {}, 15},
        // The device's "BB: mark position" (0, repeated here for the harness) is also the
        // scheme's: its text pages carry their zero byte on the mark byte, which the image mark
        // check would refuse.
        SchemeCase{"Mtk6516",
                   238,
                   {{"BB: mark position", 0, ""}, {"Check BB Marker In DataFile", 0, ""}},
                   15,
                   "the mark block goes to the last block, bad or not"},
        SchemeCase{"PhoenixTwoPartitions", 203, {{"Phoenix FileSystem Partition Length", 60, ""}}},
        SchemeCase{"MtkMtd",
                   213,
                   {{"Partition 0 Physical Start", 0, ""},
                    {"Partition 0 Data Size", 30 * kBlockBytes, ""},
                    {"Partition 1 Physical Start", 40 * kBlockBytes, ""},
                    {"Partition 1 Data Size", 20 * kBlockBytes, ""}}}),
    [](const auto& info) { return std::string(info.param.name); });

// "PAN No Map Config style" on 2048-byte pages of 64 (a boot area of 512 blocks, the top 32 a
// reserve): each socket's bad blocks of the area replaced from its top down.
TEST(PanNoMapConfigJob, BootAreaWithReplacementsPerSocket) {
  const nandprog::Geometry g = e2e::ShrinkDevice(512, 64, 32);
  const std::map<u32, std::set<u32>> bad = {
      {1, {}}, {2, {1, 2, 511}}, {3, {7, 500, 510}}, {4, {3, 4, 5, 6, 19, 490}}};
  const nandprog::JobResult r = e2e::ExpectJobLayout(e2e::SchemeJob(169, g, 20, bad));
  for (u32 s = 1; s <= 4; ++s) {
    EXPECT_FALSE(r.sockets[s - 1].failed) << s;
    EXPECT_EQ(r.sockets[s - 1].pages_programmed, u64{480} * 64) << s;
  }
}

}  // namespace
