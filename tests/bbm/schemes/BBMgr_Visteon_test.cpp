// BBM_Visteon: the Humax partition scheme with 256 partition entries.
#include "bbm/schemes/BBMgr_Visteon.h"

#include <gtest/gtest.h>

#include "qmp_cases.h"

namespace {

using bbmtest::SchemeHarness;

constexpr u32 kId = 265;

TEST(VisteonScheme, TheTemplateOver256Entries) {
  qmpcases::ExpectTemplateBehaviour(kId, 256, "QMP Partition",
                                    {.dev_blocks = 64, .img_blocks = 64, .max_bad = 8});
}

TEST(VisteonScheme, EveryKeyIsRequiredAndTheGapAfterTheLastEntry) {
  {
    SchemeHarness h({.dev_blocks = 1024, .img_blocks = 1024});
    qmpcases::SetQmp(h, {{0, 99, 40}, {100, 199, 60}}, 256);
    h.host().clear_param("QMP Partition 200 Length");
    h.ExpectError([&] { h.Create(kId); }, 553, "Missing parameter: QMP Partition 200 Length");
    h.host().set_param("QMP Partition 200 Length", 0);
    h.Create(kId);
    const auto& pad = h.as<BBMgr_Visteon>().m_dwPad;
    ASSERT_EQ(pad.size(), 256u);
    EXPECT_EQ(pad[1], 60u);
    EXPECT_EQ(pad[2], 1024u - 160);
    for (u32 i = 3; i < 256; ++i) EXPECT_EQ(pad[i], 0u) << i;
  }
  // The 256th entry used: its tail first.
  SchemeHarness last({.dev_blocks = 1024, .img_blocks = 1024});
  std::vector<qmpcases::Part> parts;
  for (u32 i = 0; i < 256; ++i) parts.push_back({4 * i, 4 * i + 3, 2});
  qmpcases::SetQmp(last, parts, 256);
  last.Create(kId);
  const auto& log = last.BlockSelectLog();
  ASSERT_GE(log.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 5),
            (std::vector<std::string>{"1:1023:0", "1:1022:0", "1:1019:0", "1:1018:0", "done"}));
}

TEST(VisteonScheme, TheMarkListOfTheHumaxScheme) {
  qmpcases::ExpectMarkLists(kId,
                            {{"x8 2048 + 64 offset 33", 2048, 64, 8, 1, 33, 0, {{0, 3}, {33, 3}}}},
                            std::nullopt, 256);
  SchemeHarness odd({.dev_blocks = 16, .img_blocks = 16, .main_words = 8192, .spare_words = 448});
  qmpcases::SetQmp(odd, {}, 256);
  odd.ExpectError([&] { odd.Create(kId); }, 553, "Page Size is not supported");
}

}  // namespace
