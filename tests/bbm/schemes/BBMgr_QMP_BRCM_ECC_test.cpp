// The QMP scheme registered for Broadcom ECC images: the same selection, maps, mark list and
// pages as the Qualcomm multiple-partition scheme it is built on, and its debug-console lines.
#include "bbm/schemes/BBMgr_QMP_BRCM_ECC.h"

#include <gtest/gtest.h>

#include "partition_cases.h"
#include "platform/ose/ose.h"

namespace {

using bbmtest::SchemeHarness;

const bbmtest::Geometry kGeo{
    .dev_blocks = 64, .img_blocks = 64, .max_bad = 8, .main_words = 2048, .spare_words = 64};
const std::vector<partcases::Part> kParts = {{2, 20, 15}, {21, 40, 16}, {45, 63, 10}};

struct Outcome {
  std::vector<std::string> selection;
  bbmtest::SocketLists maps;
  std::optional<std::vector<u16>> marks;
  bbmtest::Devices pages;
};

Outcome RunScheme(u32 id) {
  SchemeHarness h(kGeo);
  partcases::SetParts(h, kParts, 16);
  h.host().set_param("Special BB Mark Valid", 1);
  h.host().set_param("Bad Block Marker Offset", 7);
  h.Create(id);
  Outcome r{h.BlockSelectLog(), {}, h.SpecialMarks(), {}};
  EXPECT_FALSE(h.Scan({{{2, 30}, {}, {46, 47}, {3, 5, 7}}}));
  r.maps = h.Translation();
  r.pages = h.Program();
  return r;
}

TEST(QmpBrcmEccScheme, LaysOutExactlyAsTheQualcommSchemeOfId26) {
  const Outcome own = RunScheme(231);
  const Outcome base = RunScheme(26);
  EXPECT_EQ(own.selection, base.selection);
  EXPECT_EQ(own.maps, base.maps);
  EXPECT_EQ(own.marks, base.marks);
  EXPECT_EQ(own.pages, base.pages);
}

TEST(QmpBrcmEccScheme, DebugLinesAtConstructionAndInitialize) {
  SchemeHarness h(kGeo);
  partcases::SetParts(h, kParts, 16);
  ose::console_clear();
  h.Create(231);
  const std::string text = ose::console_text();
  const auto c = text.find("BBMgr_QMP_BRCM_ECC construct\n");
  const auto i = text.find("BBMgr_QMP_BRCM_ECC Initialize()\n");
  ASSERT_NE(c, std::string::npos) << text;
  ASSERT_NE(i, std::string::npos) << text;
  EXPECT_LT(c, i);
  // The base's errors are its own.
  SchemeHarness e(kGeo);
  partcases::SetParts(e, kParts, 16);
  e.host().set_param("QMP Partition 2 Length", 21);
  e.ExpectError([&] { e.Create(231); }, 553,
                "QMP Partition 2 Length exceeds the 20 blocks of its partition");
}

}  // namespace
