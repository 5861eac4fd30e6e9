// The boot blocks of the i.MX DBBT schemes (the blocks below "iMX FW Starting Block #") follow
// their partition's walk like every other block: a skipping partition there moves a block past
// a socket's bad block, and the block is programmed where it lands.
#include <gtest/gtest.h>

#include "imx_cases.h"

namespace {

using bbmtest::SchemeHarness;
using imxdbbt::Part;

// Partitions 1 and 2 (blocks 0..5) and a third, skipping one (6..40) below the firmware at 16.
// The first partition keeps its blocks in place on every scheme; the second does on those whose
// second partition is always kept in place.
const std::vector<Part> kBootParts = {{0, 3, 4}, {4, 5, 2}, {6, 40, 20}};

TEST(ImxDbbtBootArea, ABootBlockOfASkippingPartitionIsProgrammedWhereItsWalkSendsIt) {
  // 325 BCH8, 349 BCH8 B, 342 D3, 353 D3 EB, 281 / 326 the NFC BBT twins, 346 / 338 BCH4.
  for (u32 id : {0x145u, 0x15Du, 0x156u, 0x161u, 281u, 0x146u, 0x15Au, 0x152u}) {
    SCOPED_TRACE("scheme " + std::to_string(id));
    SchemeHarness h(imxdbbt::kGeo);
    h.AllowBadTarget(imxdbbt::kKeptInPlace);
    imxdbbt::SetParts(h, kBootParts, true);
    h.host().set_param("iMX FW Starting Block #", 16);
    h.host().set_param("iMX FCB Copies", 4);
    // Image page 0 a valid FCB page; for the BCH4 pair with the marker position in its main
    // area (bytes 136..137 the Mixed scheme's, 156..157 the Skip scheme's).
    std::vector<u8>& img = h.image();
    imxpages::Bytes fcb(img.begin(), img.begin() + h.geometry().page_bytes());
    fcb[136] = fcb[156] = 0xE0;
    fcb[137] = fcb[157] = 0x07;
    imxpages::MakeFcb(fcb);
    std::copy(fcb.begin(), fcb.end(), img.begin());
    h.Create(id);
    // Socket 1: bad inside the skipping partition; socket 2: bad inside the one kept in place.
    ASSERT_FALSE(h.Scan({{{}, {7}, {2}, {}}}));
    EXPECT_EQ(h.Translation()[1][7], 8u);
    const bbmtest::Devices dev = h.Program();
    auto at = [&](u32 s, u32 b, u32 p) {
      const auto it = dev[s].find({b, p});
      return it == dev[s].end() ? std::vector<u8>{} : it->second;
    };
    EXPECT_EQ(dev[1].count({7, 1}), 0u);
    EXPECT_EQ(at(1, 8, 1), h.ImagePage(7, 1));
    EXPECT_EQ(at(1, 9, 1), h.ImagePage(8, 1));
    EXPECT_EQ(at(0, 7, 1), h.ImagePage(7, 1));
    EXPECT_EQ(dev[2].count({2, 1}), 0u);  // kept in place: the bad block gets nothing
    EXPECT_EQ(at(2, 3, 1), h.ImagePage(3, 1));
    EXPECT_TRUE(h.host().socket_fails().empty());
  }
}

}  // namespace
