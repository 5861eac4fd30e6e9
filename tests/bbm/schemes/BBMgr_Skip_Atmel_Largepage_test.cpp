// "Skip with Atmel BBM Largepage": the plain skip scheme under a name, ID and file of its own.
#include <gtest/gtest.h>

#include <typeinfo>

#include "bbm/schemes/BBMgr_Skip.h"
#include "skip_cases.h"

namespace {

constexpr u32 kId = 181;

TEST(SkipAtmelLargepageScheme, BuildsThePlainSkipSchemeUnderItsOwnEntry) {
  bbmtest::SchemeHarness h;
  BadBlockMgr::QueryFn fn = nullptr;
  ASSERT_TRUE(BadBlockMgr::GetBBSchemeCallBack(kId, &fn));
  const char* name = nullptr;
  ASSERT_TRUE(BadBlockMgr::BBSchemeGetName(fn, &name));
  EXPECT_STREQ(name, "Skip with Atmel BBM Largepage");
  void* file = nullptr;
  ASSERT_TRUE(fn(BadBlockMgr::BB_QUERY_FILE_NAME, &file));
  EXPECT_STREQ(static_cast<const char*>(file), "..\\BBMgr_Skip_Atmel_Largepage");
  // ID 1 is the plain skip scheme. Both IDs build the same class, but their callbacks must differ,
  // or the name and file queries above could not tell the two entries apart.
  BadBlockMgr::QueryFn plain = nullptr;
  ASSERT_TRUE(BadBlockMgr::GetBBSchemeCallBack(1, &plain));
  EXPECT_NE(plain, fn);

  BadBlockMgr& x = h.Create(kId);
  // typeid compares the exact dynamic type, so even a class derived from BBMgr_Skip would not
  // pass.
  EXPECT_EQ(typeid(x), typeid(BBMgr_Skip));
  EXPECT_TRUE(h.host().log_contains("Bad blocking scheme = Skip with Atmel BBM Largepage"));
}

TEST(SkipAtmelLargepageScheme, LayoutPerSocket) {
  bbmtest::SchemeHarness h({.dev_blocks = 40, .img_blocks = 40, .max_bad = 5});
  h.Create(kId);
  // These shared skip cases run on the scheme built through ID 181, not on a BBMgr_Skip made
  // directly.
  skipcases::ExpectSkipLayout(h);
}

}  // namespace
