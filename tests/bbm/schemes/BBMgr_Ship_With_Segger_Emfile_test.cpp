// "Skip with Segger Emfile": the skip layout with every page as the image holds it, any page
// size, and the on-chip ECC answer.
#include "bbm/schemes/BBMgr_Ship_With_Segger_Emfile.h"

#include <gtest/gtest.h>

#include "skip_cases.h"

namespace {

constexpr u32 kId = 0x13d;

TEST(SeggerEmfileScheme, EveryPageAsTheImageOnAnyPageSize) {
  for (const u32 main_words : {512u, 2048u, 4096u}) {
    SCOPED_TRACE(main_words);
    bbmtest::SchemeHarness h({.dev_blocks = 32,
                              .img_blocks = 32,
                              .pages_per_block = 2,
                              .max_bad = 4,
                              .main_words = main_words,
                              .spare_words = 64});
    h.Create(kId);
    const bbmtest::SocketLists bad = {{{}, {1, 2}, {5}, {30}}};
    h.ExpectLayout({bad, skipcases::SkipMaps(bad, 28)});
    const auto dev = h.Program();
    const auto map = h.Translation();
    for (u32 s = 0; s < 4; ++s)
      EXPECT_TRUE(dev[s].at({map[s][0], 0}) == h.ImagePage(0, 0)) << "spare bytes 8-15 kept";
    EXPECT_EQ(h.scheme().QueryExpOnChipECCState(0), 0u);
    EXPECT_EQ(h.scheme().QueryExpOnChipECCState(7), 15u);
    u32 phys[4] = {};
    h.SetActiveSockets(0xE);  // socket 0 has no device: its walk may run past the end
    h.Scan({{{1, 3, 5, 7}, {}, {}, {}}});
    h.scheme().BlockNumTranslate(28, phys);
    h.SetActiveSockets(0xF);
    h.ExpectError([&] { h.scheme().BlockNumTranslate(28, phys); }, 40, "");
  }
}

}  // namespace
