// The skip rules for schemes that repeat BBMgr_Skip's layout on another base, and the file name
// given once for registration and errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bbm/kit/skip.h"
#include "bbm/scheme_registration.h"
#include "bbm/schemes/BBMgr_FS.h"
#include "bbm/schemes/BBMgr_MODE4.h"
#include "bbm/schemes/BBMgr_MODE5.h"
#include "bbm/schemes/BBMgr_None.h"
#include "platform/ose/ose.h"
#include "support/bbm/scheme_harness.h"

namespace {

using bbmtest::CatchHostError;
using bbmtest::SchemeHarness;

// The skeleton of a skip variant: the skip rules on BadBlockMgr plus its own rule, pages 4 to 9
// of image block 0 left unprogrammed. (Not registered: the registry of this test program holds
// exactly the expected schemes.)
class SampleSkipVariant : public bbm::kit::SkipRules<SampleSkipVariant> {
 public:
  using SkipRules::SkipRules;
  BBM_SCHEME_MEMBERS;
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override {
    BadBlockMgr::PageDataGet(blk, page, mode, data, info);
    mode = common;
    if (blk == 0 && page - 4 <= 5) bbm::kit::NoPage(data);
    return 0;
  }
  ~SampleSkipVariant() override;
};
BBM_SCHEME_DTOR(SampleSkipVariant)
const char SampleSkipVariant::kSchemeFile[] = "..\\SampleSkipVariant";

TEST(KitSkipRules, TheSkipLayoutOnAnotherBase) {
  SchemeHarness h({.dev_blocks = 64, .img_blocks = 100, .max_bad = 8});
  auto& x = h.CreateLocal<SampleSkipVariant>();
  EXPECT_EQ(dynamic_cast<BBMgr_Skip*>(&h.scheme()), nullptr);  // its own chain, not BBMgr_Skip's
  EXPECT_EQ(x.NumBlocksProgGet(), 56u);
  EXPECT_EQ(x.NumBlocksReadGet(), 56u);
  ASSERT_FALSE(h.Scan({{{0, 1}, {3, 4}, {}, {60, 61}}}));
  u32 phys[4];
  h.scheme().BlockNumTranslate(3, phys);
  EXPECT_EQ((std::vector<u32>(phys, phys + 4)), (std::vector<u32>{5, 5, 3, 3}));
  // The walk from a first block through the added slot; error 40 with the scheme's own file for
  // any socket, active or not.
  x.BlockNumTranslate(4, phys, 4);
  EXPECT_EQ((std::vector<u32>(phys, phys + 4)), (std::vector<u32>{4, 5, 4, 4}));
  h.SetActiveSockets(0x7);
  bbmtest::ExpectHostError([&] { h.scheme().BlockNumTranslate(62, phys); }, 40, "",
                           "..\\SampleSkipVariant");
}

TEST(KitSkipRules, TheVariantsOwnRuleAndItsDestructorChain) {
  SchemeHarness h({.dev_blocks = 64, .img_blocks = 8, .pages_per_block = 16});
  auto& x = h.CreateLocal<SampleSkipVariant>();
  ImagePageInfo info = h.Window();
  for (u32 page : {3u, 4u, 9u, 10u}) {
    u8* data[4] = {};
    BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::per_socket;
    x.PageDataGet(0, page, mode, data, info);
    EXPECT_EQ(mode, BadBlockMgr::common);
    EXPECT_EQ(data[0] == nullptr, page == 4 || page == 9) << page;
    x.PageDataGet(1, page, mode, data, info);
    EXPECT_NE(data[0], nullptr);
  }
  ASSERT_FALSE(h.Scan({}));
  EXPECT_EQ(h.Program()[2].count({0, 5}), 0u);
  ose::console_clear();
  h.Destroy();
  EXPECT_EQ(ose::console_text(), "SampleSkipVariant: dtor\nBadBlockMgr: dtor\n");
}

TEST(KitSchemeFile, TheRegisteredFileIsTheFileOfTheErrors) {
  struct Row {
    int id;
    const char* file;
  };
  for (const Row r : {Row{0, BBMgr_None::kSchemeFile}, Row{1, BBMgr_Skip::kSchemeFile},
                      Row{53, BBMgr_MODE4::kSchemeFile}, Row{72, BBMgr_MODE5::kSchemeFile},
                      Row{11, BBMgrFS::kSchemeFile}}) {
    BadBlockMgr::QueryFn fn = nullptr;
    ASSERT_TRUE(BadBlockMgr::GetBBSchemeCallBack(r.id, &fn));
    void* file = nullptr;
    ASSERT_TRUE(fn(BadBlockMgr::BB_QUERY_FILE_NAME, &file));
    EXPECT_STREQ(static_cast<const char*>(file), r.file) << r.id;
  }
  EXPECT_STREQ(BBMgr_MODE4::kSchemeFile, "..\\BBMgr_MODE4");
}

}  // namespace
