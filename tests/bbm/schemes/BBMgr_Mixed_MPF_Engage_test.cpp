// The mixed ignore-or-skip scheme: SKIP windows move on past each socket's bad blocks, IGNORE
// windows keep every block in place and leave a socket's bad block unprogrammed there (per-socket
// pages), the selection of what lies outside the data (256 BlockSelectDone), and the errors.
#include "bbm/schemes/BBMgr_Mixed_MPF_Engage.h"

#include <gtest/gtest.h>

#include <set>

#include "partition_cases.h"

namespace {

using bbmtest::SchemeHarness;
using partcases::kNone;
using partcases::Part;

constexpr u32 kId = 0x153;
constexpr u32 kIgnore = 1, kSkip = 2;
const bbmtest::Geometry kGeo{.dev_blocks = 256, .img_blocks = 256, .pages_per_block = 1};

void SetPartsWith(SchemeHarness& h, const std::vector<Part>& parts, const std::vector<u32>& attrs) {
  partcases::SetParts(h, parts, 256);
  for (u32 i = 0; i < 256; ++i)
    h.host().set_param("QMP Partition " + std::to_string(i + 1) + " Attribute",
                       i < attrs.size() ? attrs[i] : kNone);
}

// One socket's map: SKIP windows by the skip walk, IGNORE windows on their own blocks with the
// socket's bad ones on none.
std::vector<u32> MixedMap(const std::vector<Part>& parts, const std::vector<u32>& attrs,
                          const std::vector<u32>& bad) {
  std::vector<u32> map = partcases::ExpectedMap(256, parts, bad);
  const std::set<u32> is_bad(bad.begin(), bad.end());
  for (u32 j = 0; j < parts.size(); ++j)
    if (attrs[j] == kIgnore)
      for (u32 k = parts[j].start; k <= parts[j].end; ++k) map[k] = is_bad.count(k) ? kNone : k;
  return map;
}

TEST(MixedMpfEngage, SkipAndIgnoreWindowsPerSocket) {
  const std::vector<Part> parts = {{0, 99, 50}, {100, 199, 90}};
  const std::vector<u32> attrs = {kSkip, kIgnore};
  SchemeHarness h(kGeo);
  SetPartsWith(h, parts, attrs);
  BadBlockMgr& x = h.Create(kId);
  EXPECT_TRUE(x.BBMDisturbBlankCheck());
  EXPECT_FALSE(x.HasSpecialBBmark());
  // Indexes 255 down to 0: everything behind partition 2's data for index 2, partition 1's
  // tail for index 1.
  std::vector<std::string> selects(253, "done");
  for (const auto& v :
       {partcases::DeselectedDown(255, 190), std::vector<std::string>{"done"},
        partcases::DeselectedDown(99, 50), std::vector<std::string>{"done", "done"}})
    selects.insert(selects.end(), v.begin(), v.end());
  EXPECT_EQ(h.BlockSelectLog(), selects);
  // Bad blocks in the SKIP window, in the IGNORE window, a run, a block listed twice.
  for (const bbmtest::SocketLists& bad :
       {bbmtest::SocketLists{}, bbmtest::SocketLists{{{10}, {150}, {10, 11}, {120, 120, 121}}}}) {
    bbmtest::SocketLists want;
    for (u32 s = 0; s < 4; ++s) want[s] = MixedMap(parts, attrs, bad[s]);
    h.ExpectLayout({bad, want});
  }
  EXPECT_EQ(h.Translation()[0][10], 11u);
  EXPECT_EQ(h.Translation()[1][150], kNone);
  EXPECT_EQ(h.Translation()[1][151], 151u);
  EXPECT_EQ(h.Translation()[2][10], 12u);
  EXPECT_EQ(h.Translation()[3][122], 122u);
  // An IGNORE block's page goes per socket, none where the block is bad; a SKIP block's to all.
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::common;
  u8* data[4] = {};
  ImagePageInfo info = h.Window();
  x.PageDataGet(150, 0, mode, data, info);
  EXPECT_EQ(mode, BadBlockMgr::per_socket);
  EXPECT_EQ(data[1], nullptr);
  for (u32 s : {0u, 2u, 3u}) {
    ASSERT_NE(data[s], nullptr);
    EXPECT_EQ(std::vector<u8>(data[s], data[s] + kGeo.page_bytes()), h.ImagePage(150, 0));
  }
  x.PageDataGet(10, 0, mode, data, info);
  EXPECT_EQ(mode, BadBlockMgr::common);
  h.ExpectError([&] { x.PageDataGet(256, 0, mode, data, info); }, 40, "");
  h.ExpectError([&] { x.PageDataGet(0, 1, mode, data, info); }, 40, "");
}

TEST(MixedMpfEngage, NoHandlingGivenSkipsAndAShortWindowFailsItsSocket) {
  SchemeHarness h(kGeo);
  const std::vector<Part> parts = {{0, 99, 98}, {100, 199, 100}};
  SetPartsWith(h, parts, {kNone, kIgnore});
  h.Create(kId);
  const bbmtest::SocketLists bad = {{{}, {5, 6, 7}, {}, {}}};
  EXPECT_FALSE(h.Scan(bad));
  EXPECT_EQ(h.host().log().back(), "Not enough blocks in partition 0 on SKT 3 \n");
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x2, 0, 1}}));
  EXPECT_EQ(h.Translation()[1][5], 8u);  // the map is still built, by the skip walk
}

TEST(MixedMpfEngage, ParameterErrors) {
  struct Case {
    std::vector<Part> parts;
    std::vector<u32> attrs;
    std::string text;
  };
  const std::vector<Case> cases = {
      {{{0, 99, 50}, {100, 199, 90}},
       {kSkip, 3},
       "Bad Block Handling Type is not Supported, only support IGNORE, SKIP.\n"},
      {{{0, 99, 50}, {100, 256, 90}}, {kSkip, kSkip}, "Partition End Address exceeds device size."},
  };
  for (const Case& c : cases) {
    SchemeHarness h(kGeo);
    SetPartsWith(h, c.parts, c.attrs);
    h.ExpectError([&] { h.Create(kId); }, 553, c.text);
  }
  {
    SchemeHarness h(kGeo);
    SetPartsWith(h, {{0, 99, 50}}, {kSkip});
    h.host().clear_param("QMP Partition 9 Attribute");
    h.ExpectError([&] { h.Create(kId); }, 553, "Missing parameter: QMP Partition 9 Attribute");
  }
  // An End of all ones passes Initialize, its handling reaching the device's last block; the
  // walk then stops.
  SchemeHarness h(kGeo);
  SetPartsWith(h, {{0, 99, 50}, {100, kNone, 10}}, {kSkip, kIgnore});
  h.Create(kId);
  EXPECT_EQ(h.as<BBMgr_Mixed_MPF_Engage>().m_blk_attr[255], kIgnore);
  h.ExpectError([&] { h.Scan({}); }, 32, "assert failed: endPart<m_dev_blocks");
}

}  // namespace
