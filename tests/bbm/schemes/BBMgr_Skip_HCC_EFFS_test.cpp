// "Skip HCC EFFS": the skip layout with each socket's bad-block table page in the last page of
// block 0.
#include "bbm/schemes/BBMgr_Skip_HCC_EFFS.h"

#include <gtest/gtest.h>

#include <vector>

#include "hcc_effs_page.h"
#include "image_pages.h"
#include "skip_cases.h"

namespace {

using bbmtest::SchemeHarness;
constexpr u32 kId = 166;

bbmtest::Geometry PageOf2112(u32 dev, u32 img, u32 max) {
  return {.dev_blocks = dev,
          .img_blocks = img,
          .pages_per_block = 4,
          .max_bad = max,
          .main_words = 2048,
          .spare_words = 64};
}

// The plain skip walk, with its own file in the error of a walk past the device.
TEST(SkipHccEffsScheme, LayoutPerSocket) {
  SchemeHarness h(PageOf2112(40, 40, 5));
  h.Create(kId);
  const std::vector<bbmtest::SocketLists> cases = {
      {}, {{{1, 2}, {5, 6}, {}, {39}}}, {{{3}, {}, {38}, {1, 3, 5, 7, 9}}}};
  for (const auto& bad : cases)
    h.ExpectLayout({bad, skipcases::SkipMaps(bad, 35),
                    bad[3].size() == 5 ? bbmtest::Layout::kError40 : bbmtest::Layout::kTranslates});
  u32 phys[4] = {};
  bbmtest::ExpectHostError([&] { h.scheme().BlockNumTranslate(35, phys); }, 40, "",
                           "..\\BBMgr_Skip");
}

// Each socket's table page byte for byte, every other page the image page: no bad blocks (the
// checksum and position code of that page are also given as numbers), blocks 5 and 300, the
// largest block number 16 bits hold, several.
TEST(SkipHccEffsScheme, TablePagePerSocket) {
  SchemeHarness h(PageOf2112(70000, 3, 8));
  h.Create(kId);
  const bbmtest::SocketLists bad = {{{}, {5, 300}, {65535}, {2, 3, 9, 40, 41, 65534}}};
  ASSERT_FALSE(h.Scan(bad));
  const auto map = h.Translation();
  const auto dev = h.Program();
  imagepages::ExpectImagePages(h, map, dev, [](u32 b, u32 p) { return b == 0 && p == 3; },
                               {1, 1, 1, 1});
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    const auto it = dev[s].find({0, 3});
    ASSERT_NE(it, dev[s].end());
    EXPECT_EQ(it->second, hcceffs::ExpectedTablePage(bad[s], 2112));
  }
  const std::vector<u8>& none = dev[0].at({0, 3});
  EXPECT_EQ(load_le32(&none[4]), 0x81688C7Cu);
  EXPECT_EQ(load_le32(&none[2052]), 0x0026FFD9u);
  const std::vector<u8>& two = dev[1].at({0, 3});
  EXPECT_EQ(std::vector<u8>(two.begin() + 8, two.begin() + 14),
            (std::vector<u8>{0x02, 0x00, 0x05, 0x00, 0x2C, 0x01}));
  EXPECT_EQ(dev[2].at({0, 3})[10], 0xFF);  // 65535, the largest number the list holds
  EXPECT_EQ(dev[2].at({0, 3})[11], 0xFF);
}

// A socket the base checks fail still gets its table page built from its list; the host's
// "go on" takes it out of the job.
TEST(SkipHccEffsScheme, FailedSocketsGetTheirTablePageToo) {
  SchemeHarness h(PageOf2112(64, 8, 2));
  h.Create(kId);
  const bbmtest::SocketLists bad = {{{0}, {}, {4, 5, 6}, {}}};
  EXPECT_FALSE(h.Scan(bad));
  ASSERT_EQ(h.host().socket_fails().size(), 2u);
  auto& x = h.as<BBMgr_Skip_HCC_EFFS>();
  const auto page = [&](u32 s) {
    return std::vector<u8>(x.m_tablePage[s].get(), x.m_tablePage[s].get() + x.m_tablePageSize);
  };
  EXPECT_EQ(page(0), hcceffs::ExpectedTablePage({0}, 2112));
  EXPECT_EQ(page(2), hcceffs::ExpectedTablePage({4, 5}, 2112));  // cut to the allowance
  EXPECT_EQ(page(1), hcceffs::ExpectedTablePage({}, 2112));
}

// More bad blocks than the page's list holds: the socket fails with a line naming the table,
// the page keeps its 1019 entries and its spare bytes; the host's stop answer stops the
// power-up.
TEST(SkipHccEffsScheme, ListsLongerThanThePageFailTheSocket) {
  for (const bool goOn : {true, false}) {
    SchemeHarness h(PageOf2112(4096, 8, 1100));
    h.Create(kId);
    h.host().socket_fail_answer = goOn;
    std::vector<u32> many;
    for (u32 b = 0; b < 1020; ++b) many.push_back(100 + 2 * b);
    const bbmtest::SocketLists bad = {{{}, {}, many, {}}};
    EXPECT_EQ(h.Scan(bad), !goOn);
    ASSERT_EQ(h.host().socket_fails().size(), 1u);
    EXPECT_EQ(h.host().socket_fails()[0],
              (host::SocketFailRecord{AlgorithmTypes::DEV_OP_MISC, 0x4, 0, 1}));
    EXPECT_TRUE(h.host().log_contains(
        "1020 bad blocks on Skt2 exceed the 1019 of the HCC EFFS bad block table page"));
    auto& x = h.as<BBMgr_Skip_HCC_EFFS>();
    const u8* p = x.m_tablePage[2].get();
    EXPECT_EQ(std::vector<u8>(p, p + x.m_tablePageSize), hcceffs::ExpectedTablePage(many, 2112));
    EXPECT_EQ(load_le16(p + 8), 1020u);
  }
}

// The list's block numbers are 16 bits: on a larger device a socket listing a block past 65535
// fails with its page erased (it would name another block); one listing 65535 passes.
TEST(SkipHccEffsScheme, BlocksPastSixteenBitsFailTheSocket) {
  SchemeHarness h(PageOf2112(131072, 8, 8));
  h.Create(kId);
  const bbmtest::SocketLists bad = {{{5, 70000}, {5, 65535}, {65536}, {}}};
  ASSERT_FALSE(h.Scan(bad));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x1, 0, 1},
                                                 {AlgorithmTypes::DEV_OP_MISC, 0x4, 0, 1}}));
  EXPECT_TRUE(h.host().log_contains(
      "Block 70000 of DUT4 does not fit the 16-bit block numbers of the bad block table"));
  EXPECT_TRUE(h.host().log_contains(
      "Block 65536 of DUT2 does not fit the 16-bit block numbers of the bad block table"));
  auto& x = h.as<BBMgr_Skip_HCC_EFFS>();
  const auto page = [&](u32 s) {
    const u8* p = x.m_tablePage[s].get();
    return std::vector<u8>(p, p + x.m_tablePageSize);
  };
  EXPECT_EQ(page(0), std::vector<u8>(2112, 0xFF));
  EXPECT_EQ(page(1), hcceffs::ExpectedTablePage({5, 65535}, 2112));
  EXPECT_EQ(page(2), std::vector<u8>(2112, 0xFF));
  EXPECT_EQ(page(3), hcceffs::ExpectedTablePage({}, 2112));
}

TEST(SkipHccEffsScheme, PagesTooSmallForTheLayoutAreRefused) {
  for (const u32 spare : {8u, 11u}) {
    SchemeHarness h({.dev_blocks = 64, .main_words = 2048, .spare_words = spare});
    h.ExpectError([&] { h.Create(kId); }, 553,
                  "The HCC EFFS table page needs pages of 2060 bytes, the device has " +
                      std::to_string(2048 + spare));
  }
  SchemeHarness h({.dev_blocks = 64, .main_words = 1024, .spare_words = 18, .bus_width = 16});
  h.Create(kId);  // 2084 bytes on a 16-bit bus

  SchemeHarness refused(PageOf2112(64, 8, 2));
  refused.host().fail_alloc_at_least(2112);
  refused.ExpectError([&] { refused.Create(kId); }, 553, "Allocation of table pages Failed.");
}

TEST(SkipHccEffsScheme, CodesOfTheClass) {
  SchemeHarness h(PageOf2112(64, 8, 2));
  h.Create(kId);
  auto& x = h.as<BBMgr_Skip_HCC_EFFS>();
  u8 out[4] = {};
  EXPECT_EQ(x.CalculateECC_Page63_CRC32(out, nullptr, 0), 1u);
  EXPECT_EQ(load_le32(out), 1u);
  const u8 bit15[4] = {0x00, 0x80, 0x00, 0x00};
  x.CalculateECC_SpareArea(out, bit15, 4);
  EXPECT_EQ(std::vector<u8>(out, out + 4), (std::vector<u8>{0xF0, 0xFF, 0x0F, 0x00}));
  const u8 zero = 0;
  EXPECT_EQ(x.CRC32Helper(1, zero), crc_ref::Reflected32(&zero, 1, 0x00011021u, 1));
}

}  // namespace
