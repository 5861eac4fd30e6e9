// The bad-block info record of the three-region layouts: its bytes as stored (little-endian,
// field by field) and the BCH-16 parity of the info page's first chunk, empty and with one swap
// entry and a bad boot block.
#include <gtest/gtest.h>

#include <vector>

#include "bbm/ecc/bch16_info.h"
#include "bbm/kit/bm_info.h"

namespace {

using Bytes = std::vector<u8>;
using bbm::kit::BmInfoData;

Bytes InfoChunk(const BmInfoData& rec) {
  Bytes page(BmInfoData::kPageBytes);
  rec.WritePage(page.data());
  // The buffer starts as zeros, so 0xFF in its last byte shows that WritePage fills the page to
  // its end and not just the record.
  EXPECT_EQ(page[BmInfoData::kPageBytes - 1], 0xFF);
  return Bytes(page.begin(), page.begin() + 1024);
}

Bytes Parity(const Bytes& chunk) {
  Bytes p(bch16_info::kParityBytes);
  bch16_info::Parity(chunk.data(), static_cast<u32>(chunk.size()), p.data());
  return p;
}

TEST(BmInfoData, RecordBytesAndInfoChunkCodes) {
  BmInfoData empty;
  BmInfoData one;
  one.swap_count = 1;
  // Block addresses advance by 0x20000 from 0xA4000000: block 40 gives 0xA4500000 and block 1023
  // gives 0xABFE0000. These are the two little-endian words expected at bytes 28 to 35.
  one.swap[0] = {BmInfoData::BlockAddress(40), BmInfoData::BlockAddress(1023)};
  one.boot_mark[3] = BmInfoData::kBadBoot;
  EXPECT_EQ(BmInfoData::BlockAddress(0), 0xA4000000u);
  const Bytes e = InfoChunk(empty);
  EXPECT_EQ(Bytes(e.begin(), e.begin() + 16), (Bytes{0x96, 0x96, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                     0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  // The count, swap entries and boot marks of an empty record are zeros up to byte 315; the erased
  // fill begins at 316.
  EXPECT_EQ(Bytes(e.begin() + 16, e.begin() + 316), Bytes(300, 0));
  EXPECT_EQ(Bytes(e.begin() + 316, e.end()), Bytes(708, 0xFF));
  const Bytes c = InfoChunk(one);
  EXPECT_EQ(Bytes(c.begin() + 16, c.begin() + 20), (Bytes{1, 0, 0, 0}));
  EXPECT_EQ(Bytes(c.begin() + 28, c.begin() + 36),
            (Bytes{0x00, 0x00, 0x50, 0xA4, 0x00, 0x00, 0xFE, 0xAB}));
  // The mark is the word 0x00BADBAD. Entry 3 at byte 200 puts entry 0 at 188, as the marks take
  // four bytes each.
  EXPECT_EQ(Bytes(c.begin() + 200, c.begin() + 204), (Bytes{0xAD, 0xDB, 0xBA, 0x00}));

  // The comparison covers the size too, so kParityBytes has to be 28.
  EXPECT_EQ(Parity(e), (Bytes{0xEF, 0x0A, 0xDA, 0xDF, 0x86, 0xE8, 0x5F, 0x82, 0xCA, 0xB2,
                              0xDA, 0xFF, 0x9C, 0x79, 0x11, 0x8A, 0xB0, 0xB1, 0x70, 0x68,
                              0x2F, 0xCB, 0x26, 0xAE, 0x32, 0x20, 0xB7, 0x31}));
  EXPECT_EQ(Parity(c), (Bytes{0x34, 0x9C, 0x96, 0xD6, 0x01, 0xD2, 0x6F, 0x6C, 0x90, 0x1F,
                              0x07, 0xE3, 0xAA, 0xF7, 0x2A, 0xBB, 0xDB, 0xFA, 0x25, 0x71,
                              0x45, 0x72, 0x6E, 0x80, 0xBB, 0x96, 0xDA, 0x1F}));
}

}  // namespace
