// Skip with mixed ECC: the QMP partition template and the two on-chip ECC regions.
#include "bbm/schemes/BBMgr_Skip_MixedECC.h"

#include <gtest/gtest.h>

#include "qmp_cases.h"

namespace {

using bbmtest::Geometry;
using bbmtest::SchemeHarness;
using qmpcases::kNone;

constexpr u32 kId = 259;
// The geometry for the cases that do not depend on device size: 64 blocks with a bad block
// allowance of 8.
const Geometry kGeo{.dev_blocks = 64, .img_blocks = 64, .max_bad = 8};

// The partition checks live in the shared helper; this scheme supplies its id, its 16 entries and
// the prefix of their parameter names.
TEST(SkipMixedEccScheme, TheTemplate) {
  qmpcases::ExpectTemplateBehaviour(kId, 16, "QMP Partition", kGeo);
}

TEST(SkipMixedEccScheme, TwoEccRegionsAndTheGaps) {
  {
    SchemeHarness h({.dev_blocks = 1024, .img_blocks = 1024, .pages_per_block = 1});
    qmpcases::SetQmp(h, {{0, 99, 40}, {100, 199, 60}});
    BadBlockMgr& x = h.Create(kId);
    // The state follows the partition's window, not its data: block 99 lies past the 40 data
    // blocks of partition 1 and still reports 0, and from the start of partition 2 up to the
    // device's last block the answer is 15.
    for (int b : {0, 99}) EXPECT_EQ(x.QueryExpOnChipECCState(b), 0u) << b;
    for (int b : {100, 1023}) EXPECT_EQ(x.QueryExpOnChipECCState(b), 15u) << b;
    const auto& pad = h.as<BBMgr_Skip_MixedECC>().m_dwPad;
    // A pad is the distance from the end of the previous data to the next start. Partition 1
    // starts at 0, so pad 0 is 0; its data ends before block 40, so pad 1 is 100 - 40 = 60; the
    // data of partition 2 ends before block 160, so pad 2 is 1024 - 160 = 864.
    EXPECT_EQ(pad[0], 0u);
    EXPECT_EQ(pad[1], 60u);
    EXPECT_EQ(pad[2], 864u);
    EXPECT_EQ(pad[3], 0u);
    EXPECT_EQ(x.NumBlocksProgGet(), 1024u);
    EXPECT_EQ(x.NumBlocksReadGet(), 1024u);
    EXPECT_FALSE(x.HasSpecialBBmark());
    EXPECT_EQ(x.BB_QueryStyle(), BadBlockMgr::BBMARK_DEFAULT);
  }

  // Partition 2 not used: no block asks for the on-chip ECC.
  SchemeHarness one({.dev_blocks = 1024, .img_blocks = 1024});
  qmpcases::SetQmp(one, {{0, 99, 40}});
  EXPECT_EQ(one.Create(kId).QueryExpOnChipECCState(1023), 0u);
}

TEST(SkipMixedEccScheme, PagesAndBlocksOutsideThePartitions) {
  SchemeHarness h(kGeo);
  qmpcases::SetQmp(h, {{2, 20, 15}});
  BadBlockMgr& x = h.Create(kId);
  ASSERT_FALSE(h.Scan({{{5}, {}, {}, {}}}));
  u32 phys[4] = {};
  // Partition 1 covers blocks 2 to 20, so 0 and 21 lie on either side of it, 63 is the device's
  // last block, and 64 and 0xFFFFFFFF are beyond the device.
  for (u32 b : {0u, 21u, 63u, 64u, 0xFFFFFFFFu}) {
    x.BlockNumTranslate(b, phys);
    EXPECT_EQ(phys[0], kNone) << b;
    EXPECT_EQ(phys[3], kNone) << b;
  }
  ImagePageInfo info = h.Window();
  // Starts as the opposite of the expected answer, so the check fails unless PageDataGet sets the
  // mode itself.
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::per_socket;
  u8* data[4] = {};
  x.PageDataGet(3, 1, mode, data, info);
  EXPECT_EQ(mode, BadBlockMgr::common);
  EXPECT_EQ(std::vector<u8>(data[0], data[0] + h.geometry().page_bytes()), h.ImagePage(3, 1));
}

TEST(SkipMixedEccScheme, ErrorsAndTheOneWidthCheck) {
  {
    SchemeHarness h({.dev_blocks = 64, .img_blocks = 64, .bus_width = 32});
    qmpcases::SetQmp(h, {});
    h.ExpectError([&] { h.Create(kId); }, 553, "device data width specified niether 16 nor 8!?");
    // Checked on the first Initialize only.
    h.scheme().Initialize();
  }
  {
    SchemeHarness h(kGeo);
    qmpcases::SetQmp(h, {});
    // No partition is in use here, yet the missing length of the last entry still stops Create.
    h.host().clear_param("QMP Partition 16 Length");
    h.ExpectError([&] { h.Create(kId); }, 553, "Missing parameter: QMP Partition 16 Length");
  }
  {
    SchemeHarness h({.dev_blocks = 1024, .img_blocks = 1024});
    qmpcases::SetQmp(h, {});
    // 4096 bytes are four for each of the 1024 blocks. The limit is set after the parameters, so
    // it takes effect for Create.
    h.host().fail_alloc_at_least(4096);
    h.ExpectError([&] { h.Create(kId); }, 553, "Malloc is not successful.");
  }
}

// Entries that are not numbered from 1 without holes or not in ascending order: the gaps the
// template computes from them never take another partition's data out of the selection.
TEST(SkipMixedEccScheme, HolesAndDescendingEntriesKeepEveryPartitionsData) {
  struct Case {
    const char* what;
    std::vector<qmpcases::Part> parts;
    std::vector<u32> selected;
  };
  // Only the first length blocks of each window are selected: 10 blocks from 0 and 10 from 30.
  std::vector<u32> hole = partcases::Range(0, 9);
  for (u32 b : partcases::Range(30, 39)) hole.push_back(b);
  std::vector<u32> down = partcases::Range(0, 4);
  for (u32 b : partcases::Range(30, 39)) down.push_back(b);
  const std::vector<Case> cases = {
      {"a hole", {{0, 19, 10}, {kNone, kNone, 0}, {30, 49, 10}}, hole},
      {"descending", {{30, 49, 10}, {0, 19, 5}}, down},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(kGeo);
    qmpcases::SetQmp(h, c.parts);
    h.Create(kId);
    EXPECT_EQ(partcases::Selected(h, 64), c.selected);
    // Blocks 31 and 3 are data in both cases, so each bad block moves its image block up by one
    // within its own partition: 31 to 32 on socket 1, 3 to 4 on socket 2.
    const bbmtest::SocketLists bad = {{{}, {31}, {3}, {}}};
    ASSERT_FALSE(h.Scan(bad));
    const auto dev = h.Program();
    EXPECT_EQ(dev[1].at({32, 0}), h.ImagePage(31, 0));
    EXPECT_EQ(dev[2].at({4, 0}), h.ImagePage(3, 0));
  }
}

}  // namespace
