// The registry aliases of the third and fourth groups: each builds the class whose Construct it
// hands out, and that object lays a device out exactly as the class's own ID does.
#include <gtest/gtest.h>

#include "bbm/schemes/BBMgr_QualcommMPF.h"
#include "bbm/schemes/BBMgr_QualcommMPF_21.h"
#include "bbm/schemes/BBMgr_Skip.h"
#include "qmp_cases.h"

namespace {

using bbmtest::SchemeHarness;

struct Run {
  std::string name;
  bbmtest::SocketLists map;
  bbmtest::Devices dev;
  std::vector<std::string> selects;
};

// Builds scheme `id`, sets it up with `setup`, reports `bad` and programs.
Run LayOut(u32 id, const std::function<void(SchemeHarness&)>& setup,
           const bbmtest::SocketLists& bad, const std::function<void(BadBlockMgr&)>& is) {
  SchemeHarness h({.dev_blocks = 64, .img_blocks = 64, .max_bad = 8});
  setup(h);
  Run r;
  BadBlockMgr& x = h.Create(id);
  is(x);
  const char* name = nullptr;
  BadBlockMgr::QueryFn fn = nullptr;
  EXPECT_TRUE(BadBlockMgr::GetBBSchemeCallBack(static_cast<int>(id), &fn));
  EXPECT_TRUE(BadBlockMgr::BBSchemeGetName(fn, &name));
  r.name = name;
  EXPECT_FALSE(h.Scan(bad));
  r.map = h.Translation();
  r.dev = h.Program();
  r.selects = h.BlockSelectLog();
  return r;
}

void ExpectSameLayouts(u32 own, const std::vector<std::pair<u32, std::string>>& aliases,
                       const std::function<void(SchemeHarness&)>& setup,
                       const std::function<void(BadBlockMgr&)>& is) {
  const bbmtest::SocketLists bad = {{{}, {3, 4}, {22, 23, 24}, {40}}};
  const Run want = LayOut(own, setup, bad, is);
  for (const auto& [id, name] : aliases) {
    SCOPED_TRACE(name);
    const Run got = LayOut(id, setup, bad, is);
    EXPECT_EQ(got.name, name);
    EXPECT_EQ(got.map, want.map);
    EXPECT_EQ(got.dev, want.dev);
    EXPECT_EQ(got.selects, want.selects);
  }
}

TEST(SchemeAliases, TheQualcommMultiplePartitionScheme) {
  ExpectSameLayouts(
      26,
      {{256, "Harman Multiple Partition V3 Qoros"},
       {167, "Harman Multiple Partition V2.1"},
       {292, "Harman Multiple Partition v4"},
       {294, "Harman Multiple Partition v4.1"},
       {296, "MP with MX6 BCH ECC"},
       {0x14b, "Qualcomm IPQ40XX BCH4"},
       {0x14a, "MP AM3354 BCH8 UBI"},
       {0x14c, "MP SG BCH4 32B Spare"},
       {0x15c, "MP SG BCHBCMV72"},
       {0x163, "MP SG BCH4BCMV72"}},
      [](SchemeHarness& h) {
        partcases::SetParts(h, {{2, 20, 15}, {21, 40, 16}, {45, 63, 10}}, 16);
      },
      [](BadBlockMgr& x) { EXPECT_NE(dynamic_cast<BBMgr_QualcommMPF*>(&x), nullptr); });
}

TEST(SchemeAliases, TheQualcommMultiplePartitionSchemeV21) {
  ExpectSameLayouts(
      115, {{266, "QMP v2.1 Enhance"}, {293, "QMP with Partial OOB Region"}},
      [](SchemeHarness& h) {
        h.host().set_param("QMP Max Partitions", 3);
        h.host().set_param("QMP Data Offset", 0);
        partcases::SetParts(h, {{2, 20, 15}, {21, 40, 16}, {45, 63, 10}}, 3, 0);
      },
      [](BadBlockMgr& x) { EXPECT_NE(dynamic_cast<BBMgr_QualcommMPF_21*>(&x), nullptr); });
}

TEST(SchemeAliases, ThePlainSkipScheme) {
  ExpectSameLayouts(
      1,
      {{278, "Skip With 3 ByteECC"},
       {299, "Skip Bad Blocks with ECC"},
       {0x13b, "Skip BB With Hamming Ecc"},
       {0x142, "Skip BB With BBT With BCH4 Ecc"},
       {0x149, "Skip SG BCH4 32B Spare"}},
      [](SchemeHarness& h) { h.image(); },
      [](BadBlockMgr& x) { EXPECT_EQ(typeid(x), typeid(BBMgr_Skip)); });
}

}  // namespace
