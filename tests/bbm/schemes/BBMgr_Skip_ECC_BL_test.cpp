// Skip ECC BL: the QMP template with the image's first page rebuilt per socket, carrying the
// physical blocks of image blocks 1 to 32 and the SmartMedia code of each 256-byte chunk.
#include "bbm/schemes/BBMgr_Skip_ECC_BL.h"

#include <gtest/gtest.h>

#include <array>

#include "qmp_cases.h"

namespace {

using bbmtest::SchemeHarness;
using qmpcases::Part;

constexpr u32 kId = 261;
const bbmtest::Geometry kGeo{
    .dev_blocks = 64, .img_blocks = 64, .max_bad = 8, .main_words = 2048, .spare_words = 64};

// The SmartMedia code as the format defines it: a table of the column parities and the byte
// parity of each value, three registers over the 256 bytes, the line registers interleaved.
std::array<u8, 3> SmartMedia(const u8* d) {
  const auto parity = [](u32 v, std::initializer_list<int> bits) {
    u32 p = 0;
    for (int b : bits) p ^= (v >> b) & 1u;
    return p;
  };
  u32 r1 = 0, r2 = 0, r3 = 0;
  for (u32 i = 0; i < 256; ++i) {
    const u32 v = d[i];
    const u32 t = parity(v, {0, 2, 4, 6}) | parity(v, {1, 3, 5, 7}) << 1 |
                  parity(v, {0, 1, 4, 5}) << 2 | parity(v, {2, 3, 6, 7}) << 3 |
                  parity(v, {0, 1, 2, 3}) << 4 | parity(v, {4, 5, 6, 7}) << 5 |
                  parity(v, {0, 1, 2, 3, 4, 5, 6, 7}) << 6;
    r1 ^= t & 0x3F;
    if (t & 0x40) {
      r3 ^= i;
      r2 ^= ~i & 0xFF;
    }
  }
  const auto mix = [&](int hi) {
    u32 v = 0;
    for (int b = hi; b > hi - 4; --b) v = v << 2 | ((r3 >> b) & 1u) << 1 | ((r2 >> b) & 1u);
    return static_cast<u8>(~v);
  };
  return {mix(7), mix(3), static_cast<u8>(((~r1 & 0x3F) << 2) | 3)};
}

// The first page of socket s: the image page, the table at 8 to 39, the eight codes.
std::vector<u8> RefFirstPage(const std::vector<u8>& image, const std::vector<u32>& map) {
  std::vector<u8> p(image.begin(), image.begin() + 2048);
  p.resize(2112, 0xFF);
  for (u32 i = 0; i < 32; ++i) p[8 + i] = static_cast<u8>(map[i + 1]);
  for (u32 j = 0; j < 8; ++j) {
    const auto c = SmartMedia(&p[256 * j]);
    p[2048 + 4 * j] = c[1];
    p[2049 + 4 * j] = c[0];
    p[2050 + 4 * j] = c[2];
  }
  return p;
}

TEST(SkipEccBlScheme, TheSmartMediaReference) {
  std::vector<u8> ff(256, 0xFF);
  EXPECT_EQ(SmartMedia(ff.data()), (std::array<u8, 3>{0xFF, 0xFF, 0xFF}));
}

TEST(SkipEccBlScheme, TheTemplate) {
  qmpcases::ExpectTemplateBehaviour(kId, 16, "QMP Partition", kGeo);
}

TEST(SkipEccBlScheme, FirstPagePerSocket) {
  SchemeHarness h(kGeo);
  // Image blocks 10 to 19 lie outside every partition: 0xFF in the table.
  const std::vector<Part> parts = {{0, 9, 6}, {20, 50, 20}};
  qmpcases::SetQmp(h, parts);
  h.Create(kId);
  const bbmtest::SocketLists bad = {{{}, {2}, {21, 30}, {1, 3, 5}}};
  ASSERT_FALSE(h.Scan(bad));
  const auto map = h.Translation();
  EXPECT_EQ(map, partcases::ExpectedMaps(64, parts, bad));
  EXPECT_EQ(map[1][1], 1u);
  EXPECT_EQ(map[1][2], 3u);
  const bbmtest::Devices dev = h.Program();
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    const std::vector<u8> want = RefFirstPage(h.ImagePage(0, 0), map[s]);
    EXPECT_EQ(dev[s].at({0, 0}), want);
    EXPECT_EQ(want[8 + 9], 0xFF);  // image block 10
    EXPECT_EQ(dev[s].at({0, 1}), h.ImagePage(0, 1));
    EXPECT_EQ(dev[s].at({map[s][20], 0}), h.ImagePage(20, 0));
  }
  EXPECT_NE(dev[0].at({0, 0}), dev[1].at({0, 0}));
  EXPECT_EQ(std::vector<u8>(dev[1].at({0, 0}).begin() + 8, dev[1].at({0, 0}).begin() + 12),
            (std::vector<u8>{1, 3, 4, 5}));
  EXPECT_EQ(std::vector<u8>(dev[0].at({0, 0}).begin() + 8, dev[0].at({0, 0}).begin() + 12),
            (std::vector<u8>{1, 2, 3, 4}));
}

TEST(SkipEccBlScheme, GeometriesTheRebuildCannotHold) {
  for (const bbmtest::Geometry& g :
       {bbmtest::Geometry{.dev_blocks = 64, .img_blocks = 64}, bbmtest::Geometry{.dev_blocks = 64,
                                                               .img_blocks = 64,
                                                               .main_words = 1024,
                                                               .spare_words = 32,
                                                               .bus_width = 16}}) {
    SchemeHarness h(g);
    qmpcases::SetQmp(h, {{0, 9, 6}});
    h.ExpectError([&] { h.Create(kId); }, 553, "Page Size is not supported");
  }
}

}  // namespace
