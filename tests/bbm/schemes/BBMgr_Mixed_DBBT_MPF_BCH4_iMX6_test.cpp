// The Mixed BCH-4 i.MX6 DBBT scheme: the body of "Skip DBBT MPF BCH4 iMX6" with the marker
// position taken from bytes 136..137 of image page 0 (FCB byte 124).
#include "bbm/schemes/BBMgr_Mixed_DBBT_MPF_BCH4_iMX6.h"

#include <gtest/gtest.h>

#include "imx_cases.h"

namespace {

using bbmtest::SchemeHarness;
using imxdbbt::kGeo;
using imxdbbt::kKeptInPlace;
using imxpages::Bytes;

TEST(MixedDbbtMpfBch4Imx6, TheMarkerPositionComesFromByte136) {
  SchemeHarness h(kGeo);
  h.AllowBadTarget(kKeptInPlace);
  imxdbbt::SetParts(h, {{0, 7, 8}, {8, 39, 30}, {40, 63, 20}}, false);
  std::vector<u8>& img = h.image();
  Bytes page(img.begin(), img.begin() + 2112);
  page[136] = 0xE0;  // 2016
  page[137] = 0x07;
  page[156] = 0xFF;  // where the Skip variant looks: outside the main area
  page[157] = 0xFF;
  imxpages::MakeFcb(page);
  std::copy(page.begin(), page.end(), img.begin());
  h.Create(0x15a);
  EXPECT_EQ(h.as<BBMgr_Mixed_DBBT_MPF_BCH4_iMX6>().m_imx.m_bbm_byte_pos, 2016u);
  ASSERT_FALSE(h.Scan({{{}, {5, 45}, {}, {}}}));
  const bbmtest::Devices dev = h.Program();
  EXPECT_EQ(dev[1].at({4, 4}), imxpages::Bch4List({5, 45}, 2048, 2112, 2016));
  EXPECT_EQ(dev[1].at({4, 0}), imxpages::Bch4Dbbt(2, 2048, 2112, 2016));
  EXPECT_EQ(dev[0].at({4, 0}), imxpages::Bch4Dbbt(0, 2048, 2112, 2016));
  EXPECT_EQ(dev[0].at({4, 4}), Bytes(2112, 0xFF));
}

}  // namespace
