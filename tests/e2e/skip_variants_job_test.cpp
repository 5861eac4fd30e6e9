// Whole jobs through the Segger skip schemes, the bad-block list scheme and the renamed
// schemes: four sockets with different factory bad blocks, every device holding exactly what the
// scheme harness says the scheme writes (the ECC-256 codes of block 0, each socket's list page,
// the i.MX35 table pages), the factory marks and nothing else.
#include <gtest/gtest.h>

#include <string>

#include "e2e/layout_check.h"

namespace {

struct SchemeCase {
  const char* name;
  u32 id;
  std::vector<nandprog::Param> params;
  u32 image_blocks = 80;  // the skip schemes' room: 96 blocks less the 16 a device may lose
};

void PrintTo(const SchemeCase& c, std::ostream* os) { *os << c.name; }

std::vector<nandprog::Param> Imx35Params() {
  // Data partitions 0-59 (50 blocks) and 60-91 (20), the table partition 92-95.
  const u32 none = 0xFFFFFFFFu;
  const u32 parts[3][3] = {{0, 59, 50}, {60, 91, 20}, {92, 95, 2}};
  std::vector<nandprog::Param> p = {{"BBT Enabled", 0, ""}, {"bad block detection", 2, ""}};
  for (u32 i = 0; i < 16; ++i) {
    const std::string n = "QMP Partition " + std::to_string(i + 1) + " ";
    p.push_back({n + "Start", i < 3 ? parts[i][0] : none, ""});
    p.push_back({n + "End", i < 3 ? parts[i][1] : none, ""});
    p.push_back({n + "Length", i < 3 ? parts[i][2] : 0, ""});
  }
  return p;
}

class SkipVariantJobTest : public ::testing::TestWithParam<SchemeCase> {};

TEST_P(SkipVariantJobTest, EveryDeviceHoldsTheSchemesLayout) {
  const nandprog::Geometry g = e2e::ShrinkDevice();
  const std::map<u32, std::set<u32>> bad = {
      {1, {}}, {2, {1, 2, 3, 17}}, {3, {40, 79, 94}}, {4, {5, 10, 15, 20, 25, 30, 62, 95}}};
  const nandprog::JobResult r = e2e::ExpectJobLayout(
      e2e::SchemeJob(GetParam().id, g, GetParam().image_blocks, bad, GetParam().params));
  for (u32 s = 1; s <= 4; ++s) {
    EXPECT_FALSE(r.sockets[s - 1].failed) << s;
    EXPECT_GT(r.sockets[s - 1].pages_programmed, 0u) << s;
  }
}

INSTANTIATE_TEST_SUITE_P(Schemes, SkipVariantJobTest,
                         ::testing::Values(SchemeCase{"SeggerStorageLayer", 0x136, {}},
                                           SchemeCase{"SeggerEmfile", 0x13d, {}},
                                           SchemeCase{"BadBlockList", 0x65, {}},
                                           SchemeCase{"EndianSwap", 0x159, {}},
                                           SchemeCase{"EndFreePages", 0x155, {}},
                                           SchemeCase{"Imx35Hlswap", 0x15f, Imx35Params(), 96}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
