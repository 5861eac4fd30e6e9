// Whole jobs through schemes other than plain Skip: every device holds what the scheme harness
// says the scheme writes (table pages, maps, per-socket pages), the factory marks and nothing
// else.
#include <gtest/gtest.h>

#include "e2e/layout_check.h"

namespace {

struct SchemeCase {
  const char* name;
  u32 id;
  std::vector<nandprog::Param> params;
  u32 most_bad = 16;  // socket 4's bad blocks
};

void PrintTo(const SchemeCase& c, std::ostream* os) { *os << c.name; }

class SchemeLayoutTest : public ::testing::TestWithParam<SchemeCase> {};

TEST_P(SchemeLayoutTest, EveryDeviceHoldsTheSchemesLayout) {
  const nandprog::Geometry g = e2e::ShrinkDevice();
  // Different bad blocks per socket: none; a run near the start; blocks near the top; many.
  std::set<u32> most;
  for (u32 i = 0; i < GetParam().most_bad; ++i) most.insert(2 + 5 * i);
  const std::map<u32, std::set<u32>> bad = {
      {1, {}}, {2, {1, 2, 3, 17}}, {3, {40, 79, 80, 95}}, {4, most}};
  const nandprog::JobResult r =
      e2e::ExpectJobLayout(e2e::SchemeJob(GetParam().id, g, 40, bad, GetParam().params));
  for (u32 s = 1; s <= 4; ++s) {
    EXPECT_FALSE(r.sockets[s - 1].failed) << s;
    EXPECT_GT(r.sockets[s - 1].pages_programmed, 0u) << s;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, SchemeLayoutTest,
    // Mode4 programs one block more than a device with the full allowance of bad blocks has
    // good blocks; it runs with one bad block less.
    ::testing::Values(SchemeCase{"Skip", 1, {}}, SchemeCase{"Mode4", 53, {}, 15},
                      SchemeCase{"Mode4Offset", 53, {{"device blocks offset", 2, ""}}, 15},
                      SchemeCase{"FileSystem", 11, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
