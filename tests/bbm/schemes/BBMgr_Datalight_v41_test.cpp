// The Datalight FlashFX Pro 4.1 scheme: the 3.0 layout whose two header pages get the block
// status byte and two copies of the Datalight code in their spare area, byte for byte, with the
// options that move or drop them.
#include "bbm/schemes/BBMgr_Datalight_v41.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "flashfx_cases.h"
#include "support/bbm/scheme_harness.h"

namespace {

using bbmtest::Geometry;
using bbmtest::SchemeHarness;
using Bytes = std::vector<u8>;
using ffxcases::Map;

constexpr u32 kFx41 = 210;
// 128 blocks: the reserve is 3 blocks (125 to 127), the map copies 126 and 127.
const Geometry kSmall{.dev_blocks = 128, .img_blocks = 128, .pages_per_block = 2, .max_bad = 8};
const Geometry kLarge{.dev_blocks = 128,
                      .img_blocks = 128,
                      .pages_per_block = 2,
                      .max_bad = 8,
                      .main_words = 2048,
                      .spare_words = 64};
const Geometry kWide{.dev_blocks = 128,
                     .img_blocks = 128,
                     .pages_per_block = 2,
                     .max_bad = 8,
                     .main_words = 1024,
                     .spare_words = 32,
                     .bus_width = 16};

// Where a header page carries what (spare offsets); -1: nothing.
struct Marks {
  int status;
  int ecc1;
  int ecc2;
};

// The 3.0 map page of socket data `entries`, then the status byte, then (between two pair
// exchanges on a 16-bit bus) the code of each 512 main bytes at both copies while they do not
// overlap.
Bytes HeaderPage(const Geometry& g, u32 copy, const std::vector<u32>& entries, const Marks& m) {
  const u32 main = g.main_words * g.word_bytes();
  const u32 spare = g.spare_words * g.word_bytes();
  Bytes p =
      ffxcases::MapPage(g, ffxcases::DeviceHeader(125, main * g.pages_per_block, 3), copy, entries);
  if (m.status >= 0) p[main + m.status] = 0x0F;
  if (m.ecc1 < 0) return p;
  auto swap = [&] {
    if (g.bus_width == 16)
      for (std::size_t i = 0; i + 1 < p.size(); i += 2) std::swap(p[i], p[i + 1]);
  };
  swap();
  for (u32 k = 0; k < main / 512 && 3 * k + 3 <= static_cast<u32>(std::abs(m.ecc1 - m.ecc2)); ++k) {
    const u32 e = ffxcases::DclReference(&p[512 * k], 512);
    const u8 code[3] = {static_cast<u8>(e >> 14), static_cast<u8>(e >> 6),
                        static_cast<u8>((e & 0x3F) << 2 | 3)};
    for (int at : {m.ecc1, m.ecc2})
      if (at + 3 * k + 3 <= spare) std::copy(code, code + 3, p.begin() + main + at + 3 * k);
  }
  swap();
  return p;
}

TEST(Datalight41Scheme, HeaderPagesPerOption) {
  struct Case {
    const char* what;
    Geometry g;
    std::vector<std::pair<const char*, u32>> params;
    Marks marks;
    const char* log;  // an event-log line the options give
  };
  const std::vector<Case> cases = {
      {"512-byte pages, defaults",
       kSmall,
       {},
       {7, 12, 8},
       "Two copies of ECC result stored from #12 and #8 of spare area, 0 based."},
      // The copies 4 bytes apart leave room for the code of chunk 0 only.
      {"2048-byte pages, defaults",
       kLarge,
       {},
       {7, 12, 8},
       "Block Status is stored at #7th byte of spare area, 0 based. will be updated"},
      {"all four chunks",
       kLarge,
       {{"ECC1 store from", 40}, {"ECC2 store from", 8}},
       {7, 40, 8},
       "Two copies of ECC result stored from #40 and #8 of spare area, 0 based."},
      {"equal copies: no code",
       kSmall,
       {{"ECC1 store from", 4}, {"ECC2 store from", 4}},
       {3, 4, 4},
       nullptr},
      // 14 is past the last start (13) and dropped; ECC2 at 0 puts the status byte at 0xFFFF.
      {"a start past the spare area",
       kSmall,
       {{"ECC1 store from", 14}, {"ECC2 store from", 0}},
       {-1, 12, 0},
       "Two copies of ECC result stored from #12 and #0 of spare area, 0 based."},
      {"hardware ECC",
       kLarge,
       {{"Hardware ECC", 1}},
       {3, -1, -1},
       "HW ECC will be used for the header."},
      {"status position moved", kSmall, {{"Block Status Position", 2}}, {2, 12, 8}, nullptr},
      {"status position past the spare area",
       kSmall,
       {{"Block Status Position", 16}},
       {-1, 12, 8},
       nullptr},
      {"no header ECC", kLarge, {{"FlashFX: Header ECC", 0}}, {-1, -1, -1}, nullptr},
      {"16-bit bus", kWide, {}, {7, 12, 8}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(c.g);
    for (auto [name, v] : c.params) h.host().set_param(name, v);
    h.Create(kFx41);
    if (c.log) {
      EXPECT_TRUE(h.host().log_contains(c.log));
    }
    h.ExpectLayout(
        {{{{}, {5}, {}, {}}},
         {{Map(125, {}, 126), Map(125, {{5, 125}}, 126), Map(125, {}, 126), Map(125, {}, 126)}}});
    const auto dev = h.Program();
    const u32 repl = 0x80000005;
    for (u32 copy = 0; copy < 2; ++copy) {
      EXPECT_EQ(dev[0].at({126 + copy, 0}),
                HeaderPage(c.g, copy, {ffxcases::kCopy, ffxcases::kCopy}, c.marks))
          << copy;
      EXPECT_EQ(dev[1].at({126 + copy, 0}),
                HeaderPage(c.g, copy, {ffxcases::kCopy, ffxcases::kCopy, repl}, c.marks))
          << copy;
      // Later pages of the map blocks and the user blocks pass unchanged.
      EXPECT_EQ(dev[0].at({126 + copy, 1}), Bytes(c.g.page_bytes(), 0xFF));
    }
    EXPECT_EQ(dev[1].at({125, 1}), h.ImagePage(5, 1));
    EXPECT_EQ(dev[2].at({0, 0}), h.ImagePage(0, 0));
  }
  // Without a status byte there is no line about it.
  SchemeHarness h(kSmall);
  h.host().set_param("Block Status Position", 16);
  h.Create(kFx41);
  for (const auto& line : h.host().log()) EXPECT_EQ(line.find("Block Status"), std::string::npos);
}

TEST(Datalight41Scheme, CodesOfAKnownPage) {
  // The 512-byte map page of a socket without bad blocks, its code stored at both copies: the
  // first code byte holds bits 14-21, the second bits 6-13, the third bits 0-5 shifted up by 2
  // with bits 0 and 1 set.
  SchemeHarness h(kSmall);
  h.Create(kFx41);
  ASSERT_FALSE(h.Scan({}));
  const auto dev = h.Program();
  const Bytes& p = dev[0].at({126, 0});
  const u32 e = ffxcases::DclReference(p.data(), 512);
  const Bytes spare(p.begin() + 512, p.end());
  EXPECT_EQ(spare, (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, static_cast<u8>(e >> 14),
                          static_cast<u8>(e >> 6), static_cast<u8>((e & 0x3F) << 2 | 3), 0xFF,
                          static_cast<u8>(e >> 14), static_cast<u8>(e >> 6),
                          static_cast<u8>((e & 0x3F) << 2 | 3), 0xFF}));
  // The page is built again on each request (program, then verify) and stays the same.
  BadBlockMgr& x = h.scheme();
  ImagePageInfo info = h.Window();
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::common;
  u8* data[4] = {};
  x.PageDataGet(125, 0, mode, data, info);  // image block 125: copy 0, in block 126
  EXPECT_EQ(mode, BadBlockMgr::per_socket);
  EXPECT_EQ(Bytes(data[0], data[0] + kSmall.page_bytes()), p);
  EXPECT_EQ(x.NumBlocksProgGet(), 127u);
}

}  // namespace
