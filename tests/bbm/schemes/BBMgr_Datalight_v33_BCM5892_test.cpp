// The FlashFX Pro 3.3 scheme for BCM5892 hosts: the header pages carry the driver's tag, the
// code of every 512 bytes and the tag area's code, byte for byte on both page sizes and bus
// widths; "ECC store from" and the page sizes it refuses.
#include "bbm/schemes/BBMgr_Datalight_v33_BCM5892.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "bbm/ecc/bcm5892_reference.h"
#include "datalight33_cases.h"

namespace {

using bbmtest::Geometry;
using bbmtest::SchemeHarness;
using dl33::Bytes;
using dl33::kGeo;

constexpr u32 kBcm = 208;

const Geometry kLarge{.dev_blocks = 128,
                      .img_blocks = 128,
                      .pages_per_block = 2,
                      .main_words = 2048,
                      .spare_words = 64};
const Geometry kWide{.dev_blocks = 128,
                     .img_blocks = 128,
                     .pages_per_block = 2,
                     .main_words = 1024,
                     .spare_words = 32,
                     .bus_width = 16};

// The 3.3 header page with the tag, the codes from `from` and the tag area's code, placed on
// the page with its pairs exchanged on a 16-bit bus.
Bytes Tagged(const Geometry& g, Bytes p, u32 from) {
  const u32 main = g.main_words * g.word_bytes();
  auto swap = [&] {
    if (g.bus_width == 16)
      for (std::size_t i = 0; i + 1 < p.size(); i += 2) std::swap(p[i], p[i + 1]);
  };
  swap();
  u8* spare = &p[main];
  const Bytes tag =
      main == 512 ? Bytes{0x42, 0x64, 0xD9, 0x12, 0x0F} : Bytes{0xFF, 0x0F, 0x42, 0x64, 0xD9, 0x12};
  for (u32 i = 0; i < tag.size(); ++i)
    if (main == 512 || i > 0) spare[i] = tag[i];
  u32 at = from;
  for (u32 k = 0; k < main / 512; ++k) {
    const u32 r = ~bcm_ref::Code(&p[512 * k], 512);
    for (u32 i = 0; i < 3; ++i) spare[at++] = static_cast<u8>(r >> (8 * i));
  }
  const u32 t = main == 512 ? 8 : 32;
  const u32 r = ~bcm_ref::Code(spare, t);  // 0xFF bytes behind the tag area add nothing
  spare[at] = static_cast<u8>(r);
  spare[at + 1] = static_cast<u8>(((r >> 12) & 0xF) | ((r >> 16) & 0xF) << 4);
  swap();
  return p;
}

TEST(Datalight33Bcm5892Scheme, HeaderPagesCarryTagAndCodes) {
  struct Case {
    const char* what;
    Geometry g;
    u32 from;
  };
  for (const Case& c : {Case{"512-byte pages", kGeo, 8}, Case{"2048-byte pages", kLarge, 32},
                        Case{"16-bit bus", kWide, 32}}) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(c.g);
    h.host().set_param("BB: max allowed", dl33::kMax);
    h.Create(kBcm);
    EXPECT_TRUE(h.host().log_contains("ECC result store from #" + std::to_string(c.from) +
                                      " byte of spare area, 0 based.\n"));
    ASSERT_FALSE(h.Scan({{{}, {7}, {}, {}}}));
    const auto dev = h.Program();
    const dl33::Header hdr{.moved = {{7, 125}}};
    EXPECT_EQ(dev[1].at({126, 0}),
              Tagged(c.g, dl33::HeaderPage(c.g, hdr, h.ImagePage(126, 0), 0), c.from));
    // Behind the header, and in every other block, the pages are the image's.
    EXPECT_EQ(dev[1].at({126, 1}), h.ImagePage(126, 1));
    EXPECT_EQ(dev[1].at({125, 0}), h.ImagePage(7, 0));
  }
}

TEST(Datalight33Bcm5892Scheme, TagAreaCodeVectors) {
  // With the image's spare area erased the tag area's code is that of the tag alone.
  for (const auto& [g, want] :
       {std::pair{kGeo, Bytes{0xE2, 0xE2}}, std::pair{kLarge, Bytes{0xC2, 0xC2}}}) {
    SchemeHarness h(g);
    h.host().set_param("BB: max allowed", dl33::kMax);
    const u32 main = g.main_words;
    const u64 at = u64{126} * g.pages_per_block * g.page_bytes() + main;
    std::fill(h.image().begin() + at, h.image().begin() + at + g.spare_words, 0xFF);
    h.Create(kBcm);
    ASSERT_FALSE(h.Scan({{{}, {}, {}, {}}}));
    const Bytes page = h.Program()[0].at({126, 0});
    const u32 behind = main + (main == 512 ? 11 : 44);
    EXPECT_EQ(Bytes(page.begin() + behind, page.begin() + behind + 2), want) << main;
  }
}

TEST(Datalight33Bcm5892Scheme, EccStoreFrom) {
  struct Case {
    u32 value;
    u32 from;
    bool warned;
  };
  // 64 spare bytes, 12 code bytes and 2 behind them: 50 is the highest offset that fits.
  for (const Case& c : {Case{50, 50, false}, Case{51, 32, true}, Case{52, 32, true}}) {
    SCOPED_TRACE(c.value);
    SchemeHarness h(kLarge);
    h.host().set_param("BB: max allowed", dl33::kMax);
    h.host().set_param("ECC store from", c.value);
    auto& x = h.Create(kBcm);
    EXPECT_EQ(static_cast<BBMgrDatalight_v33_BCM5892&>(x).m_EccStoreFrom, c.from);
    EXPECT_EQ(h.host().log_contains("WARNNING! The value " + std::to_string(c.value) +
                                    " of [ECC store from] is invalid, max #50 allowed\n"),
              c.warned);
    ASSERT_FALSE(h.Scan({{{}, {}, {}, {}}}));
    const auto dev = h.Program();
    EXPECT_EQ(dev[0].at({126, 0}),
              Tagged(kLarge, dl33::HeaderPage(kLarge, {}, h.ImagePage(126, 0), 0), c.from));
  }
}

TEST(Datalight33Bcm5892Scheme, PageSizesWithoutALayout) {
  Geometry big = kLarge;
  big.main_words = 4096, big.spare_words = 128;
  SchemeHarness h(big);
  h.host().set_param("BB: max allowed", dl33::kMax);
  h.Create(kBcm);
  ASSERT_FALSE(h.Scan({{{}, {}, {}, {}}}));
  h.ExpectError([&] { h.Program(); }, 553, "Page size note supported yet!\n");

  Geometry short_spare = kLarge;
  short_spare.spare_words = 32;
  SchemeHarness s(short_spare);
  s.host().set_param("BB: max allowed", dl33::kMax);
  s.ExpectError([&] { s.Create(kBcm); }, 553,
                "Header page codes do not fit a page of 2048 main and 32 spare bytes");
}

}  // namespace
