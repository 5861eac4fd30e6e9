// "MTK WCT/SE2/CS5 Style V310" (ID 232): maps from the IM header's tables, the remarked dummy
// block and its scan, and every page in the target's sector layout with its 4-bit BCH parity.
#include "bbm/schemes/BBMgr_MTK_WCT_V310.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bbm/ecc/ecc_reference.h"
#include "fresh_device_cases.h"
#include "support/bbm/scheme_harness.h"
#include "wct_cases.h"

namespace {

using bbmtest::SchemeHarness;
using bbmtest::SocketLists;
constexpr u32 kId = 232;

// 80 blocks of 4 pages of 512 + 16 bytes (one sector per page), 4 bad blocks allowed.
const bbmtest::Geometry kGeo{
    .dev_blocks = 80, .img_blocks = 80, .pages_per_block = 4, .max_bad = 4};
constexpr u32 kPage = wctcases::kImPage, kBlock = wctcases::kImBlock;

// The IM image of wctcases::ImTables, then `change`.
std::vector<u8> Image(SchemeHarness& h, const std::function<void(std::vector<u8>&)>& change = {}) {
  std::vector<u8> img = h.image();
  wctcases::ImTables(img);
  if (change) change(img);
  return img;
}

// The page as the device receives it from an image-layout page: the sector layout (one sector
// here) and, for a rebuilt page, its parity.
std::vector<u8> Device(std::vector<u8> p, bool parity) {
  if (parity) ecc_ref::mtk_bch4_sector(p.data());
  return p;
}

// Socket 0 none; 1 a block of the CBR image (replaced from k0 + 4); 2 a block of the rotated
// image and a region data block (replaced from the reserve); 3 a control block of the boot area
// and the device's last block (the dummy moves down).
const SocketLists kBad = {{{}, {6}, {11, 41}, {2, 79}}};

TEST(MtkWctV310Scheme, MapsFromTheImTables) {
  SchemeHarness h(kGeo);
  h.SetImage(Image(h));
  h.Create(kId);
  auto& x = h.as<BBMgr_MTK_WCT_V310>();
  EXPECT_EQ(x.m_codeImageCnt, 5u);
  EXPECT_EQ(x.m_fsImageCnt, 1u);
  EXPECT_EQ(x.m_UImageIdx, 3);
  EXPECT_EQ(x.m_ImageTable[0].blocks, 4u);
  EXPECT_EQ(x.m_ImageTable[0].reserve, 6u);
  // Selected: the dummy block, the boot entries, the code images (the CBR image as 2 x 2
  // normal CBR blocks), the regions from their mapping tables on. Nothing else, not even the
  // top 4 blocks that the algorithm never programs.
  for (u32 b = 0; b < kGeo.dev_blocks; ++b) {
    const bool image = b <= 3 || (b >= 5 && b <= 8) || (b >= 11 && b <= 17) ||
                       (b >= 21 && b <= 29) || (b >= 31 && b <= 39);
    EXPECT_EQ(h.host().BlockSelected(1, b), image) << b;
  }
  ASSERT_FALSE(h.Scan(kBad));
  EXPECT_TRUE(h.host().socket_fails().empty());
  const struct {
    u32 image;
    std::array<u32, 4> phys;
  } cases[] = {
      {0, {79, 79, 79, 78}},  {1, {0, 0, 0, 0}},      {3, {2, 2, 2, 3}},
      {5, {4, 4, 4, 5}},      {7, {6, 8, 6, 7}},      {8, {7, 7, 7, 8}},
      {11, {12, 12, 13, 13}}, {12, {10, 10, 10, 11}}, {13, {11, 11, 12, 12}},
      {14, {13, 13, 14, 14}}, {17, {16, 16, 17, 17}}, {21, {54, 54, 54, 54}},
      {22, {40, 40, 40, 40}}, {23, {41, 41, 53, 41}}, {31, {67, 67, 67, 67}},
      {39, {63, 63, 63, 63}}, {4, {79, 79, 79, 79}},
  };
  for (const auto& c : cases) {
    u32 phys[4] = {};
    h.scheme().BlockNumTranslate(c.image, phys);
    for (u32 s = 0; s < 4; ++s) EXPECT_EQ(phys[s], c.phys[s]) << c.image << " socket " << s;
  }
  // Boot records {first page, end page, last page}, the boot values, the code records.
  EXPECT_EQ(x.m_BootInfo[0][1].w[0], 8u);
  EXPECT_EQ(x.m_BootInfo[0][1].w[1], 16u);
  EXPECT_EQ(x.m_bootEndPage[3], 20u);
  EXPECT_EQ(x.m_k0[0], 4u);
  EXPECT_EQ(x.m_k0[3], 5u);
  EXPECT_EQ(
      (std::vector<u32>{x.m_CodeInfo[0][0].w[0], x.m_CodeInfo[0][0].w[1], x.m_CodeInfo[0][0].w[2]}),
      (std::vector<u32>{16, 39, 31}));
  EXPECT_EQ(x.m_CodeInfo[1][0].w[2], 35u);  // the replacement moved the CBR area's end
  EXPECT_EQ(x.m_CodeInfo[2][1].w[2], 55u);
  EXPECT_EQ(x.m_IndexMap[2][11], 13u);
  // Only socket 2's region table was replaced: its table block counts 600 patched bytes.
  EXPECT_EQ(x.m_TableBytes[2][21], 600u);
  EXPECT_EQ(x.m_TableBytes[0][21], 0u);
  h.Program();  // the strict checks: no block twice, none bad, none past the device
}

TEST(MtkWctV310Scheme, PagesInTheSectorLayout) {
  SchemeHarness h(kGeo);
  h.SetImage(Image(h));
  h.Create(kId);
  ASSERT_FALSE(h.Scan(kBad));
  const bbmtest::Devices dev = h.Program();
  auto& x = h.as<BBMgr_MTK_WCT_V310>();
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    const auto at = [&](u32 image, u32 page) { return dev[s].at({x.m_BlockMap[s][image], page}); };
    // The dummy block: the remark text, 34 12 at 512, everything else erased, no parity.
    std::vector<u8> dummy(kPage, 0xFF);
    std::memcpy(dummy.data(), "REMARKED BLOCK", 14);
    dummy[512] = 0x34;
    dummy[513] = 0x12;
    EXPECT_TRUE(at(0, 0) == dummy);
    EXPECT_TRUE(at(0, 1) == std::vector<u8>(kPage, 0xFF));

    std::vector<u8> brlyt = h.ImagePage(1, 1);
    store_le32(&brlyt[12], x.m_boot1Page[s]);
    store_le32(&brlyt[16], x.m_bootEndPage[s]);
    store_le32(&brlyt[28], x.m_BootInfo[s][1].w[0]);
    store_le32(&brlyt[32], x.m_BootInfo[s][1].w[1]);
    EXPECT_TRUE(at(1, 1) == Device(brlyt, true));
    EXPECT_TRUE(at(1, 0) == h.ImagePage(1, 0));  // converted, no new parity

    const u32 k0 = x.m_k0[s];
    std::vector<u8> cbr = h.ImagePage(5, 0);
    store_le32(&cbr[64], k0);
    EXPECT_TRUE(at(5, 0) == Device(cbr, true));
    EXPECT_TRUE(at(5, 1) == h.ImagePage(5, 1));

    // List: k0 - 1, k0, k0 + 6 - 1; the records of images 1 and 2 (3 is the U-image, 4 the
    // B-image).
    std::vector<u8> list = h.ImagePage(5, 2);
    store_le32(&list[20], k0 - 1);
    store_le32(&list[24], k0);
    store_le32(&list[28], k0 + 5);
    for (u32 i : {1u, 2u}) {
      store_le32(&list[36 + 16 * i], x.m_CodeInfo[s][i].w[0]);
      store_le32(&list[40 + 16 * i], x.m_CodeInfo[s][i].w[1]);
    }
    EXPECT_TRUE(at(5, 2) == Device(list, true));

    // Space: the U- and B-image spans, the records of images 1 and 2 in blocks, the sum.
    std::vector<u8> space = h.ImagePage(5, 3);
    const auto blocks = [&](u32 i, u32 w) { return x.m_CodeInfo[s][i].w[w] / 4; };
    store_le32(&space[128], blocks(3, 0));
    store_le32(&space[132], blocks(3, 2));
    store_le32(&space[136], blocks(4, 0));
    store_le32(&space[140], blocks(4, 2));
    for (u32 j : {0u, 1u}) {
      store_le32(&space[8 + 12 * j], blocks(j + 1, 0));
      store_le32(&space[12 + 12 * j], blocks(j + 1, 2));
      store_le32(&space[16 + 12 * j], blocks(j + 1, 2));
    }
    u32 sum = 0;
    for (u32 w = 0; w < 67; ++w) sum += load_le32(&space[4 * w]);
    store_le32(&space[268], sum);
    EXPECT_TRUE(at(5, 3) == Device(space, true));

    // Image 2's block table: the control indexes of the blocks after its first (two entries).
    std::vector<u8> table = h.ImagePage(14, 0);
    store_le32(&table[0], x.m_IndexMap[s][15]);
    store_le32(&table[4], x.m_IndexMap[s][16]);
    EXPECT_TRUE(at(14, 0) == Device(table, true));

    // Region A's mapping table: socket 2's row 6 for data block 1 and group 1's counter 7; the
    // other sockets' pages are the image's, converted.
    std::vector<u8> m0 = h.ImagePage(21, 0), m1 = h.ImagePage(21, 1);
    if (s == 2) {
      store_le16(&m0[2], 6);
      store_le16(&m1[74], 7);
    }
    EXPECT_TRUE(at(21, 0) == Device(m0, s == 2));
    EXPECT_TRUE(at(21, 1) == Device(m1, s == 2));
    EXPECT_TRUE(at(21, 2) == h.ImagePage(21, 2));
  }
}

// Page 0 of a remarked block: the remark text, the remark value 0x1234 at byte 512.
std::vector<u8> RemarkPage() {
  std::vector<u8> p(kPage, 0xFF);
  std::memcpy(p.data(), "REMARKED BLOCK", 14);
  p[512] = 0x34;
  p[513] = 0x12;
  return p;
}

// The scan reads byte 512 of page 0 against 0xFFFF (query 0) and the remark value (query 1);
// the highest block that is not bad tells whether a socket's device carries the remark.
TEST(MtkWctV310Scheme, TableAnswerForRemarkedBlankAndMixedDevices) {
  const std::vector<u8> remark = RemarkPage();
  std::vector<u8> bad(kPage, 0xFF);
  bad[512] = bad[513] = 0x00;
  const auto scan = [&](const bbmtest::Devices& devices) {
    SchemeHarness h(kGeo);
    h.SetImage(Image(h));
    h.Create(kId);
    h.scheme().NewDevicesNotify();
    h.MarkScan(devices);
    return std::make_pair(h.BadBlockInfo(), h.host().socket_fails());
  };
  // Remarked everywhere; socket 1's last block is bad and its remark one block lower.
  bbmtest::Devices remarked;
  for (u32 s = 0; s < 4; ++s) remarked[s][{79, 0}] = remark;
  remarked[1][{79, 0}] = bad;
  remarked[1][{78, 0}] = remark;
  remarked[2][{9, 0}] = bad;
  const auto [info, fails] = scan(remarked);
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ((*info)[1], std::vector<u32>{79});
  EXPECT_EQ((*info)[2], std::vector<u32>{9});
  EXPECT_TRUE((*info)[0].empty());
  EXPECT_TRUE(fails.empty());

  // Blank devices: no remark, no table answer.
  EXPECT_FALSE(scan({}).first.has_value());

  // Mixed: sockets 0 and 1 remarked, 2 and 3 blank: no answer, and the remarked ones are kept
  // from being programmed again.
  bbmtest::Devices mixed;
  mixed[0][{79, 0}] = remark;
  mixed[1][{79, 0}] = remark;
  const auto [none, mixedFails] = scan(mixed);
  EXPECT_FALSE(none.has_value());
  EXPECT_EQ(mixedFails,
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_PROGRAM, 0x3, 0, 1}}));
}

// Remarked devices among blank ones: the remarked sockets are failed for programming, and the
// host's answer decides the power-up. "Stop" fails it (and is not kept for the next power-up);
// "go on" lets the others be programmed from their factory marks.
TEST(MtkWctV310Scheme, StopAnswerForMixedDevicesFailsPowerUp) {
  const std::vector<u8> remark = RemarkPage();
  bbmtest::Devices mixed, remarked;
  mixed[0][{79, 0}] = mixed[1][{79, 0}] = remark;
  for (u32 s = 0; s < 4; ++s) remarked[s][{79, 0}] = remark;
  SchemeHarness h(kGeo);
  h.SetImage(Image(h));
  h.host().set_param("bad block detection", 2);
  h.Create(kId);
  freshcases::ExpectStopAnswerDecidesPowerUp(h, mixed, remarked,
                                             {{AlgorithmTypes::DEV_OP_PROGRAM, 0x3, 0, 1}});
}

TEST(MtkWctV310Scheme, ImageChecks) {
  const struct {
    std::function<void(std::vector<u8>&)> change;
    std::string text;
  } cases[] = {
      {[](std::vector<u8>& i) { store_le16(&i[14], 2); }, "IM File is not supported"},
      {[](std::vector<u8>& i) { store_le16(&i[0], 2048); }, "IM File is unmatch with device"},
      {[](std::vector<u8>& i) { store_le32(&i[kPage + 32 + 16 * 2 + 8], 0x80); },
       "B-Image is not the last code image"},
      {[](std::vector<u8>& i) { store_le32(&i[kPage + 32 + 16 * 4 + 8], 0); },
       "U-Image is not the last code image"},
      {[](std::vector<u8>& i) { store_le32(&i[kPage], 0); }, "DummyBlk shouldn't be programmed!"},
      {[](std::vector<u8>& i) { store_le32(&i[30 * kBlock + 12], 9); }, "IM File Error.\n"},
      {[](std::vector<u8>& i) { store_le32(&i[32], 80 * kBlock); },
       "Invalid parameter for GetImageData.\n"},
      {[](std::vector<u8>& i) { store_le32(&i[2 * kPage + 8], 80); },
       "IM control table entry 1 = 80 names a block beyond the device"},
      // The last 4 of the 80 blocks are kept for bad blocks: image blocks 76 on are never
      // programmed, so a boot, code or file-system image reaching them would lose its data.
      {[](std::vector<u8>& i) {
         store_le32(&i[kPage + 16], 75);
         store_le32(&i[kPage + 20], 2);
       },
       "IM boot table entry 1 (start 75, 2 blocks) passes the 76 blocks programmed (the "
       "device's last 4 are kept for bad blocks)"},
      {[](std::vector<u8>& i) { store_le32(&i[kPage + 32 + 16 * 4], 76); },
       "IM image table entry 4 (start 76, 1 blocks) passes the 76 blocks programmed (the "
       "device's last 4 are kept for bad blocks)"},
      {[](std::vector<u8>& i) {
         // The file-system image moved to blocks 60-79, its second region at 70.
         store_le32(&i[kPage + 32 + 16 * 5], 60);
         wctcases::PutRegion(&i[60 * kBlock], 1, 2, 16, 8, 12, 600, 40);
         wctcases::PutRegion(&i[70 * kBlock], 1, 1, 12, 8, 9, 64, 56);
       },
       "IM file-system region at block 70 (blocks 71 to 79) passes the 76 blocks programmed "
       "(the device's last 4 are kept for bad blocks)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SchemeHarness h(kGeo);
    h.SetImage(Image(h, c.change));
    h.ExpectError([&] { h.Create(kId); }, 553, c.text);
  }
  {
    // An allowance of every block leaves none programmed, not even the dummy block.
    bbmtest::Geometry all = kGeo;
    all.max_bad = 80;
    SchemeHarness h(all);
    h.SetImage(Image(h));
    h.ExpectError([&] { h.Create(kId); }, 553,
                  "DummyBlk (image block 0) passes the 0 blocks programmed (the device's last 80 "
                  "are kept for bad blocks)");
  }
  // A CBR image without blocks is refused when the maps are built.
  SchemeHarness h(kGeo);
  h.SetImage(Image(h, [](std::vector<u8>& i) { store_le32(&i[5 * kBlock + 20], 0); }));
  h.Create(kId);
  h.ExpectError([&] { h.Scan({}); }, 553, "Invalid mImage[0] blocks");
}

}  // namespace
