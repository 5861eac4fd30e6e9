// "Generic MPF NFC BBT ECC HLSWAP": the i.MX35 scheme under its own name; maps, pages (table
// pages included), log lines, selection and errors are the base's.
#include "bbm/schemes/BBMgr_GMPF_NFC_IMX35_BBT_HLSWAP.h"

#include <gtest/gtest.h>

#include "imx_table_cases.h"
#include "renamed_schemes.h"

namespace {

constexpr u32 kId = 0x15f;

TEST(GmpfNfcImx35BbtHlswap, SameAsTheI_Mx35SchemeWithAndWithoutTables) {
  const std::vector<imxcases::Part> parts = {{0, 99, 90}, {100, 123, 20}, {124, 127, 2}};
  const bbmtest::SocketLists bad = {{{}, {5, 127}, {101, 126}, {50, 51, 52}}};
  for (const u32 bbt : {0u, 1u}) {
    SCOPED_TRACE(bbt);
    const auto setup = [&](bbmtest::SchemeHarness& h) {
      imxcases::SetParts(h, parts);
      h.host().set_param("BBT Enabled", bbt);
    };
    const renamed::Seen mine = renamed::Run(kId, imxcases::kGeo, bad, setup);
    ASSERT_FALSE(mine.devices[0].empty());
    EXPECT_TRUE(mine == renamed::Run(220, imxcases::kGeo, bad, setup));
  }
  // An error names the base's file.
  bbmtest::SchemeHarness h(imxcases::kGeo);
  h.ExpectError([&] { h.Create(kId); }, 553, "Missing parameter: BBT Enabled");
}

}  // namespace
