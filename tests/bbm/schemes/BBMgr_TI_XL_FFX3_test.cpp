// TI X-Loader and FFX3.0: two skip-mapped boot images with their paddings, then the FlashFX
// file system with its map pages relative to the file system's start.
#include "bbm/schemes/BBMgr_TI_XL_FFX3.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "flashfx_cases.h"
#include "support/bbm/scheme_harness.h"

namespace {

using bbmtest::Geometry;
using bbmtest::Layout;
using bbmtest::SchemeHarness;
using ffxcases::Bytes;
using ffxcases::kCopy;
using ffxcases::PageOf;

constexpr u32 kTI = 141;
// 2048 blocks of one 512-byte page, an allowance of 40: the image holds 2008 user blocks.
const Geometry kGeo{.dev_blocks = 2048, .img_blocks = 2048, .pages_per_block = 1, .max_bad = 40};

struct Region {
  u32 start, blocks;
};
// The translation as the layout states it: each boot region skip-walked from its start, the
// paddings on block 0, the file system in place but for its replacements, then the map copies.
std::vector<u32> TiMap(const std::set<u32>& bad, const std::vector<Region>& images, u32 fs,
                       u32 user, const std::vector<std::pair<u32, u32>>& moved, u32 copy0) {
  std::vector<u32> v(fs, 0);
  for (const Region& r : images) {
    u32 p = r.start;
    for (u32 l = 0; l < r.blocks; ++l, ++p) {
      while (bad.count(p)) ++p;
      v[r.start + l] = p;
    }
  }
  for (u32 b = fs; b < user; ++b) v.push_back(b);
  for (auto [b, r] : moved) v[b] = r;
  v.push_back(copy0);
  v.push_back(copy0 + 1);
  return v;
}
const std::vector<Region> kDefaults = {{0, 52}, {53, 56}};

// Image 1 on blocks 0-3, image 2 on 5-8 (one padding block each), the file system from 10.
void SmallPartitions(SchemeHarness& h) {
  h.host().set_param("TI Partition: 1st Image Code Size (blocks)", 4);
  h.host().set_param("TI Partition: 2nd Image Start Block", 5);
  h.host().set_param("TI Partition: 2nd Image Code Size (blocks)", 4);
  h.host().set_param("TI Partition: FS Image Start Block", 10);
}

TEST(TiXLoaderFfx3Scheme, DefaultLayout) {
  SchemeHarness h(kGeo);
  auto& x = h.Create(kTI);
  EXPECT_EQ(h.host().log(),
            (std::vector<std::string>{"Bad blocking scheme = TI X-Loader and FFX3.0",
                                      "1st ptn, start at blk #0, total #52 blks\n",
                                      "2nd ptn, start at blk #53, total #56 blks\n",
                                      "FFX ptn, start at blk #165\n"}));
  std::vector<std::string> sel = {"1:52:0"};
  for (u32 b = 109; b < 165; ++b) sel.push_back("1:" + std::to_string(b) + ":0");
  sel.insert(sel.end(), {"1:2008:1", "1:2009:1", "done"});
  EXPECT_EQ(h.BlockSelectLog(), sel);
  // Socket 0: a bad file-system block; 1: a bad image-1 block pushed into padding 1; 2: bad
  // blocks in padding 1 and in image 2; 3: a bad image-2 block and a bad top block.
  const bbmtest::SocketLists bad = {{{300}, {10}, {52, 60}, {70, 2047}}};
  h.ExpectLayout({bad,
                  {{TiMap({300}, kDefaults, 165, 2008, {{300, 2045}}, 2046),
                    TiMap({10}, kDefaults, 165, 2008, {}, 2046),
                    TiMap({52, 60}, kDefaults, 165, 2008, {}, 2046),
                    TiMap({70, 2047}, kDefaults, 165, 2008, {}, 2045)}},
                  Layout::kError40});
  const auto map = h.Translation();
  EXPECT_EQ(map[1][10], 11u);
  EXPECT_EQ(map[1][51], 52u);
  EXPECT_EQ(map[2][60], 61u);
  EXPECT_EQ(map[0][52], 0u);  // padding
  // The header of the file system: U = 1883, Q = 44, U - Q = 1839 with its parity bit; 512 words
  // per block (one bit set) and Q (three) keep bit 15 clear.
  const ffxcases::Header header{ffxcases::OddParity(1839, 31), 512, 44};
  auto& t = h.as<BBMgr_TI_XL_FFX3>();
  EXPECT_EQ(PageOf(t, 0, 0), ffxcases::MapPage(kGeo, header, 0, {kCopy, kCopy, 0x80000000u | 135}));
  EXPECT_EQ(PageOf(t, 1, 1), ffxcases::MapPage(kGeo, header, 1, {kCopy, kCopy}));
  EXPECT_EQ(PageOf(t, 3, 0), ffxcases::MapPage(kGeo, header, 0, {ffxcases::kBad, kCopy, kCopy}));
  EXPECT_EQ(x.NumBlocksReadGet(), 2008u);
}

TEST(TiXLoaderFfx3Scheme, PaddingsTooSmall) {
  SchemeHarness h(kGeo);
  h.Create(kTI);
  // A second bad block in image 1 needs more than its one padding block.
  EXPECT_FALSE(h.Scan({{{}, {10, 20}, {}, {}}}));
  EXPECT_TRUE(
      h.host().log_contains("There are too many bad blocks in Image 1 on the device need:1 blocks "
                            "of padding on DUT3 \n"));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x2, 0, 1}}));
  // A stop answer builds no map.
  h.host().socket_fail_answer = false;
  EXPECT_TRUE(h.Scan({{{300}, {10, 20}, {}, {}}}));
  EXPECT_EQ(h.as<BBMgr_TI_XL_FFX3>().m_bmpBlock[0], 2046u);

  // Image 2 from block 5 with one padding block: its first block bad (counted with image 1) and
  // one more bad block push its last block onto the file system's first block.
  SchemeHarness s({.dev_blocks = 256, .img_blocks = 256, .pages_per_block = 1, .max_bad = 8});
  SmallPartitions(s);
  s.Create(kTI);
  EXPECT_FALSE(s.Scan({{{5, 7}, {}, {}, {}}}));
  EXPECT_TRUE(
      s.host().log_contains("There are too many bad blocks in Image 2 on the device need:1 blocks "
                            "of padding on DUT4 \n"));
  s.ExpectLayout({{{{}, {5}, {}, {}}},
                  {{TiMap({}, {{0, 4}, {5, 4}}, 10, 248, {}, 254),
                    TiMap({5}, {{0, 4}, {5, 4}}, 10, 248, {}, 254),
                    TiMap({}, {{0, 4}, {5, 4}}, 10, 248, {}, 254),
                    TiMap({}, {{0, 4}, {5, 4}}, 10, 248, {}, 254)}}});
}

TEST(TiXLoaderFfx3Scheme, AllowanceAndReserve) {
  SchemeHarness h(kGeo);
  h.Create(kTI);
  std::vector<u32> bad;
  for (u32 b = 200; b < 239; ++b) bad.push_back(b);  // 39 bad file-system blocks
  EXPECT_FALSE(h.Scan({{bad, {}, {}, {}}}));
  EXPECT_TRUE(h.host().log_contains("Reserved block array too small, need:39 blocks on DUT1 \n"));
}

TEST(TiXLoaderFfx3Scheme, CopiesPushedBelowTheReserveFailTheSocket) {
  // 256 blocks, a reserve of 9 (247 to 255). Every bad block at t - 1 moves the copies down two
  // blocks: socket 0's end on 247 and 248, the reserve's lowest block; socket 1's would take
  // user block 246, which image block 246 is programmed into.
  SchemeHarness h({.dev_blocks = 256, .img_blocks = 256, .pages_per_block = 1, .max_bad = 9});
  SmallPartitions(h);
  h.Create(kTI);
  EXPECT_FALSE(h.Scan({{{249, 251, 253, 255}, {248, 250, 252, 254}, {}, {}}}));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x2, 0, 1}}));
  EXPECT_TRUE(h.host().log_contains("Reserved block array too small, need:4 blocks on DUT2 \n"));
  EXPECT_EQ(h.as<BBMgr_TI_XL_FFX3>().m_bmpBlock[0], 247u);
}

TEST(TiXLoaderFfx3Scheme, InitializeChecks) {
  struct Case {
    const char* text;
    std::vector<std::pair<const char*, u32>> params;
    u32 img = 2048;
  };
  const std::vector<Case> cases = {
      {"Image 1 followed by 2 then File System", {{"TI Partition: 2nd Image Start Block", 170}}},
      {"Image 1 followed by 2 then File System", {{"TI Parition: 1st Image Start Block", 53}}},
      {"the value of 'TI Partition: 1st Image Code Size (blocks)' is over range!",
       {{"TI Partition: 1st Image Code Size (blocks)", 54}}},
      {"the value of 'TI Partition: 2nd Image Code Size (blocks)' is over range!",
       {{"TI Partition: 2nd Image Code Size (blocks)", 113}}},
      {"the value of 'TI Partition: FS Image Start Block' is over range!",
       {{"TI Partition: FS Image Start Block", 2049}}},
      {"Image blks fewer than RBA blks", {}, 39},
      // 204 image blocks leave 164 user blocks: the map copies would fall into padding 2.
      {"Image blks fewer than the FS start and RBA blks", {}, 204},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Geometry g = kGeo;
    g.img_blocks = c.img;
    SchemeHarness h(g);
    for (auto [name, v] : c.params) h.host().set_param(name, v);
    h.ExpectError([&] { h.Create(kTI); }, 553, c.text);
  }
  Geometry g = kGeo;
  g.img_blocks = 205;
  SchemeHarness ok(g);
  EXPECT_EQ(ok.Create(kTI).NumBlocksProgGet(), 167u);
}

}  // namespace
