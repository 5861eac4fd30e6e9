// The sixteen-partition skip scheme with attributes: every partition skips whatever its
// attribute, the layout is the Qualcomm one without a mark list, page requests are bounded and
// page 0 of each block is asked for before its blank check.
#include "bbm/schemes/BBMgr_Skip_BCH4_7B.h"

#include <gtest/gtest.h>

#include "partition_cases.h"
#include "skip_partition_runs.h"

namespace {

using bbmtest::SchemeHarness;
using partcases::Part;

constexpr u32 kId = 0x15b;
constexpr u32 kQmpf = 26;
const bbmtest::Geometry kGeo{.dev_blocks = 64, .img_blocks = 64, .max_bad = 8};

void SetPartsWith(SchemeHarness& h, const std::vector<Part>& parts, u32 attr) {
  partcases::SetParts(h, parts, 16);
  for (u32 i = 1; i <= 16; ++i)
    h.host().set_param("QMP Partition " + std::to_string(i) + " Attribute", attr);
}

TEST(SkipMpfBch4_7B, EveryPartitionSkipsWhateverItsAttribute) {
  const std::vector<Part> parts = {{2, 20, 15}, {21, 40, 16}, {45, 63, 10}};
  const bbmtest::SocketLists bad = {{{}, {3, 4}, {22, 23, 24}, {40}}};
  const skipruns::Run want = skipruns::LayOut(
      kQmpf, kGeo, [&](SchemeHarness& h) { partcases::SetParts(h, parts, 16); }, bad);
  for (u32 attr : {0u, 1u, 2u, 7u}) {
    SCOPED_TRACE(attr);
    const skipruns::Run got = skipruns::LayOut(
        kId, kGeo, [&](SchemeHarness& h) { SetPartsWith(h, parts, attr); }, bad);
    EXPECT_EQ(got.selects, want.selects);
    EXPECT_EQ(got.map, want.map);
    EXPECT_EQ(got.dev, want.dev);
    EXPECT_FALSE(got.marks.has_value());
  }
}

TEST(SkipMpfBch4_7B, PageRequestsAreBoundedAndBlankChecksAskForPageZero) {
  SchemeHarness h(kGeo);
  SetPartsWith(h, {{0, 63, 60}}, 1);
  BadBlockMgr& x = h.Create(kId);
  EXPECT_TRUE(x.BBMDisturbBlankCheck());
  ASSERT_FALSE(h.Scan({}));
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::per_socket;
  u8* data[4] = {};
  ImagePageInfo info = h.Window();
  x.PageDataGet(63, 3, mode, data, info);
  EXPECT_EQ(mode, BadBlockMgr::common);
  ASSERT_NE(data[0], nullptr);
  EXPECT_EQ(std::vector<u8>(data[0], data[0] + kGeo.page_bytes()), h.ImagePage(63, 3));
  h.ExpectError([&] { x.PageDataGet(64, 0, mode, data, info); }, 40, "");
  h.ExpectError([&] { x.PageDataGet(0, 4, mode, data, info); }, 40, "");
  SchemeHarness e(kGeo);
  SetPartsWith(e, {{0, 63, 60}}, 1);
  e.host().clear_param("QMP Partition 2 Attribute");
  e.ExpectError([&] { e.Create(kId); }, 553, "Missing parameter: QMP Partition 2 Attribute");
}

}  // namespace
