// The "Bbt0"/"1tbB" flash table page: the layouts' offsets, the bounds of the page (a block whose
// table byte lies past the page is left out, a header that does not fit is not written) and the
// header test.
#include <gtest/gtest.h>

#include <vector>

#include "bbm/kit/flash_bbt.h"

namespace {

using bbm::kit::FlashBbtCopy;
using bbm::kit::FlashBbtHeader;
using bbm::kit::FlashBbtLayout;
using Bytes = std::vector<u8>;

std::vector<BadBlockMgr::BadBlkTable> Entries(const std::vector<u32>& blocks) {
  std::vector<BadBlockMgr::BadBlkTable> e;
  for (u32 b : blocks) e.push_back({b, 0});
  return e;
}

TEST(KitFlashBbt, PageByLayoutWithinItsBounds) {
  const auto list = Entries({0, 5, 2047, 2048, 4095, 9000});
  const bbm::kit::BadList bad(list.data(), static_cast<u32>(list.size()));
  // A spare gap of 16 after the first 512 table bytes, in a page of 1056 bytes.
  Bytes p(1056, 0xFF);
  std::vector<u32> entered;
  bbm::kit::WriteFlashBbt(p.data(), 1056, {.header = 512, .gapFrom = 512, .gap = 16}, true, bad,
                          [&](u32 b, u32 at) { entered.push_back(b * 10000 + at); });
  EXPECT_EQ(entered, (std::vector<u32>{0, 50001, 20470511, 20480528, 40951039}));
  EXPECT_EQ(p[0], 0xFC);
  EXPECT_EQ(p[1], 0xF3);
  EXPECT_EQ(p[511], 0x3F);
  EXPECT_EQ(p[528], 0xFC);
  EXPECT_EQ(p[1039], 0x3F);
  EXPECT_EQ(Bytes(p.begin() + 512, p.begin() + 518), (Bytes{0x31, 0x74, 0x62, 0x42, 0x01, 0xFF}));
  EXPECT_EQ(FlashBbtHeader(p.data(), 1056, 512), FlashBbtCopy::kMirror);
  // A header past the page end is not written, and not found there.
  Bytes small(520, 0xFF);
  bbm::kit::WriteFlashBbt(small.data(), 520, {.header = 518}, false, bad);
  EXPECT_EQ(small[518], 0xFF);
  EXPECT_EQ(FlashBbtHeader(small.data(), 520, 518), FlashBbtCopy::kNone);
  // The header needs its version and the FF behind it.
  Bytes main(16, 0xFF);
  bbm::kit::WriteFlashBbt(main.data(), 16, {.header = 8}, false, {nullptr, 0});
  EXPECT_EQ(FlashBbtHeader(main.data(), 16, 8), FlashBbtCopy::kMain);
  main[13] = 0x00;
  EXPECT_EQ(FlashBbtHeader(main.data(), 16, 8), FlashBbtCopy::kNone);
}

}  // namespace
