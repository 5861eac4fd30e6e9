// Humax Multiple Partition style: the QMP partition template with a mark list of one entry per
// spare byte.
#include "bbm/schemes/BBMgr_HumaxHDRMPF.h"

#include <gtest/gtest.h>

#include "qmp_cases.h"

namespace {

using bbmtest::Geometry;
using bbmtest::SchemeHarness;

constexpr u32 kId = 154;

TEST(HumaxMpfScheme, TheTemplate) {
  qmpcases::ExpectTemplateBehaviour(kId, 16, "QMP Partition",
                                    {.dev_blocks = 64, .img_blocks = 64, .max_bad = 8});
}

TEST(HumaxMpfScheme, TheMarkListHasOneEntryPerSpareByte) {
  qmpcases::ExpectMarkLists(
      kId, {
               {"x8 512 + 16", 512, 16, 8, 0, 0, 0, {{0, 3}, {5, 3}}},
               {"x8 2048 + 64 offset 40", 2048, 64, 8, 1, 40, 0, {{0, 3}, {40, 3}}},
               {"x8 4096 + 224", 4096, 224, 8, 0, 0, 0, {{0, 3}}},
               {"x16 256 offset 2 masks 1", 256, 8, 16, 1, 2, 1, {{0, 3}, {2, 3}, {5, 3}}},
               {"x16 256 offset 2 masks 2", 256, 8, 16, 1, 2, 2, {{0, 5}, {2, 5}, {5, 5}}},
               {"x16 1024 + 32", 1024, 32, 16, 0, 0, 0, {{0, 1}}},
           });
}

TEST(HumaxMpfScheme, MarkListLimits) {
  struct Case {
    const char* what;
    Geometry geo;
    u32 offset;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"a 1024-byte main area",
       {.dev_blocks = 16, .img_blocks = 16, .main_words = 1024},
       0,
       "Page Size is not supported"},
      {"an offset on the end code",
       {.dev_blocks = 16, .img_blocks = 16},
       15,
       "Bad Block Marker Offset gives entry 15, outside the special bad block mark list of 16 "
       "entries"},
      {"entry 5 of a 4-byte spare area",
       {.dev_blocks = 16, .img_blocks = 16, .spare_words = 4},
       0,
       "The special bad block mark list of 4 entries cannot hold entry 5"},
      {"a bus of 32 bits",
       {.dev_blocks = 16, .img_blocks = 16, .main_words = 128, .bus_width = 32},
       0,
       "device data width specified niether 16 nor 8!?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(c.geo);
    qmpcases::SetQmp(h, {});
    h.host().set_param("Special BB Mark Valid", 1);
    h.host().set_param("Bad Block Marker Offset", c.offset);
    h.ExpectError([&] { h.Create(kId); }, 553, c.text);
  }
  // The keys are read once per object.
  SchemeHarness h({.dev_blocks = 16, .img_blocks = 16});
  qmpcases::SetQmp(h, {});
  BadBlockMgr& x = h.Create(kId);
  h.host().set_param("Special BB Mark Valid", 1);
  h.host().set_param("Bad Block Marker Offset", 9);
  x.Initialize();
  EXPECT_EQ(x.GetSpecialBBmark()[9], 0u);
}

}  // namespace
