// "Palm MultiPartition": boot code, tokens and OS image partitions from host parameters, each
// laid by the skip rule from its own first block, the reserves deselected.
#include "bbm/schemes/BBMgr_Palm_MultiPartition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ose/ose.h"
#include "skip_cases.h"

namespace {

using bbmtest::SchemeHarness;
using bbmtest::SocketLists;

constexpr u32 kId = 93;
constexpr const char* kBootMax = "PMP: BootCode Parition MaxBB";
constexpr const char* kTokensMax = "PMP: Tokens Parition MaxBB";
constexpr const char* kTokens = "PMP: Tokens Parition Physical Block starts";
constexpr const char* kOs = "PMP: OS Image Parition Physical Block starts";

// 512 blocks with an allowance of 40; tokens from 100, OS image from 400; reserves 10 and 20:
// 502 image blocks.
const bbmtest::Geometry kGeo{.dev_blocks = 512,
                             .img_blocks = 512,
                             .pages_per_block = 1,
                             .max_bad = 40,
                             .main_words = 16,
                             .spare_words = 4};

void SetParams(SchemeHarness& h, u32 boot_max, u32 tokens_max, u32 tokens, u32 os) {
  h.host().set_param(kBootMax, boot_max);
  h.host().set_param(kTokensMax, tokens_max);
  h.host().set_param(kTokens, tokens);
  h.host().set_param(kOs, os);
}

BadBlockMgr& Create(SchemeHarness& h) {
  SetParams(h, 10, 20, 100, 400);
  return h.Create(kId);
}

bool InReserve(u32 l) { return (l >= 90 && l < 100) || (l >= 380 && l < 400); }

// The expected map: a reserve block goes to `top` on every socket, others to their partition's
// skip block.
SocketLists Maps(const SocketLists& bad, u32 n, u32 top) {
  SocketLists out;
  for (u32 s = 0; s < 4; ++s) {
    for (u32 l = 0; l < n; ++l) {
      const u32 lower = l < 100 ? 0 : l < 400 ? 100 : 400;
      out[s].push_back(InReserve(l) ? top : skipcases::NthGood(bad[s], l - lower, lower));
    }
  }
  return out;
}

TEST(PalmMultiPartitionScheme, InitializeDeselectsTheReserves) {
  SchemeHarness h(kGeo);
  ose::console_clear();
  auto& x = Create(h);
  std::vector<std::string> want;
  for (u32 b = 90; b < 100; ++b) want.push_back("1:" + std::to_string(b) + ":0");
  for (u32 b = 380; b < 400; ++b) want.push_back("1:" + std::to_string(b) + ":0");
  want.push_back("done");
  EXPECT_EQ(h.BlockSelectLog(), want);
  EXPECT_EQ(ose::console_text(),
            "BBMgr_PalmMP: contruct\n"
            "BadBlockMgr: _BB_DEBUG defined, parameterchecks are enabled\n"
            "BBMgr_PalmMP::Initialize ()\n"
            "BCPMAXBB=#10, TPMAXBB=#20,TPBS=#100,OPBS=#400\n");
  EXPECT_EQ(x.NumBlocksProgGet(), 502u);
  EXPECT_EQ(x.NumBlocksReadGet(), 502u);
}

TEST(PalmMultiPartitionScheme, LayoutPerSocket) {
  SchemeHarness h(kGeo);
  Create(h);
  const std::vector<std::pair<SocketLists, u32>> cases = {
      {{}, 511},
      // Each partition skips only its own bad blocks; block 100 counts for the tokens partition.
      {{{{5, 150}, {89, 100, 379}, {2, 3, 399, 400, 401}, {511}}}, 510},
      // Ten bad blocks in the boot partition fill its reserve; 20 fill the tokens reserve.
      {{{{1, 11, 21, 31, 41, 51, 61, 71, 81, 91}, {}, {}, {}}}, 511},
  };
  SocketLists tokens_full;
  for (u32 i = 0; i < 20; ++i) tokens_full[1].push_back(100 + 3 * i);
  for (const auto& [bad, top] : cases)
    h.ExpectLayout({bad, Maps(bad, 502, top), bbmtest::Layout::kTranslates});
  h.ExpectLayout({tokens_full, Maps(tokens_full, 502, 511), bbmtest::Layout::kTranslates});
  ASSERT_FALSE(h.Scan({{{5, 150}, {}, {}, {}}}));
  const auto map = h.Translation();
  for (auto [l, p] : {std::pair{5u, 6u}, {150u, 151u}, {420u, 420u}, {95u, 511u}, {380u, 511u}})
    EXPECT_EQ(map[0][l], p) << l;
}

TEST(PalmMultiPartitionScheme, TooManyBadBlocksInAPartitionFailTheSocket) {
  SchemeHarness h(kGeo);
  Create(h);
  SocketLists bad;
  for (u32 i = 0; i < 11; ++i) bad[0].push_back(2 + 8 * i);     // 11 in the boot partition
  for (u32 i = 0; i < 21; ++i) bad[2].push_back(100 + 10 * i);  // 21 in the tokens partition
  for (u32 i = 0; i < 11; ++i) bad[3].push_back(2 + 9 * i);     // boot first,
  for (u32 i = 0; i < 21; ++i) bad[3].push_back(200 + i);       // tokens not told then
  bad[1] = {99, 100, 399, 400};
  EXPECT_FALSE(h.Scan(bad));
  const std::vector<std::string>& log = h.host().log();
  const std::vector<std::string> lines(log.end() - 3, log.end());
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "There are too many bad blocks#11 in bootcode partition on DUT4 \n",
                       "There are too many bad blocks#21 in tokens partition on DUT2 \n",
                       "There are too many bad blocks#11 in bootcode partition on DUT1 \n"}));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x1, 0, 1},
                                                 {AlgorithmTypes::DEV_OP_MISC, 0x4, 0, 1},
                                                 {AlgorithmTypes::DEV_OP_MISC, 0x8, 0, 1}}));
  h.host().socket_fail_answer = false;
  EXPECT_TRUE(h.Scan({{{}, bad[2], {}, {}}}));
}

TEST(PalmMultiPartitionScheme, ReserveWithoutAGoodTopBlockIsAnError) {
  SchemeHarness h(kGeo);
  auto& x = Create(h);
  // Blocks 502 to 511 are bad on one socket or another: the highest block good on all sockets
  // is 501, below the 502 image blocks.
  ASSERT_FALSE(h.Scan({{{502, 503, 504}, {505, 506, 507}, {508, 509}, {510, 511}}}));
  u32 phys[4] = {};
  x.BlockNumTranslate(501, phys);
  h.ExpectError([&] { x.BlockNumTranslate(95, phys); }, 553,
                "Too many BadBlocks ERROR: Please use another chip to load!");
}

TEST(PalmMultiPartitionScheme, ParameterErrors) {
  struct Case {
    u32 boot_max, tokens_max, tokens, os;
    const char* error;  // null: accepted
  };
  const Case cases[] = {
      {100, 20, 100, 400, nullptr},  // a boot reserve as large as the boot partition
      {101, 20, 100, 400, "ERROR: m_dwBootCodeMaxBB>m_dwTokensPhyStartBlock"},
      {10, 299, 100, 400, nullptr},
      {10, 300, 100, 400,
       "ERROR: m_dwTokensMaxBB>=m_dwOSImagePhyStartBlock-m_dwTokensPhyStartBlock"},
      // An OS partition before the tokens partition: the tokens partition's size is negative.
      {10, 20, 300, 200,
       "ERROR: m_dwTokensMaxBB>=m_dwOSImagePhyStartBlock-m_dwTokensPhyStartBlock"},
      // Partitions beyond the device.
      {10, 20, 100, 512, nullptr},
      {10, 20, 100, 513, "'PMP: OS Image Parition Physical Block starts' exceeds device size."},
      // The algorithm programs the image blocks below NumBlocksProgGet (472 plus both reserves):
      // boot-code or tokens data at or past them would be lost on every socket. The OS image
      // partition's top blocks are its bad-block reserve.
      {0, 10, 100, 492, nullptr},  // the tokens data end at block 481, the last programmed
      {0, 10, 100, 493,
       "PMP: OS Image Parition Physical Block starts = 493 (tokens reserve 10): image block 482 "
       "holds tokens data past the 482 blocks programmed (the device's last 30 are kept for bad "
       "blocks)"},
      {5, 1, 484, 500,
       "PMP: Tokens Parition Physical Block starts = 484 (boot-code reserve 5): image block 478 "
       "holds boot-code data past the 478 blocks programmed (the device's last 34 are kept for "
       "bad blocks)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.boot_max << " " << c.tokens_max << " " << c.tokens << " " << c.os);
    SchemeHarness h(kGeo);
    h.image();  // the pattern, every page holding data
    SetParams(h, c.boot_max, c.tokens_max, c.tokens, c.os);
    if (c.error)
      h.ExpectError([&] { h.Create(kId); }, 553, c.error);
    else
      h.Create(kId);
  }
  for (const u32 file_blocks : {482u, 0u}) {
    // Tokens blocks past the blocks programmed but past the image file (erased), or past the
    // image's end: nothing is lost.
    SCOPED_TRACE(file_blocks);
    bbmtest::Geometry g = kGeo;
    g.img_blocks = file_blocks ? g.img_blocks : 482;
    SchemeHarness h(g);
    if (file_blocks) {
      std::vector<u8> file = h.image();
      file.resize(file.size() / g.img_blocks * file_blocks);
      h.SetImage(std::move(file));
    }
    SetParams(h, 0, 10, 100, 493);
    EXPECT_EQ(h.Create(kId).NumBlocksProgGet(), 482u);
  }
  const char* missing[] = {"Missed Special Feature 'PMP: BootCode Parition MaxBB'",
                           "Missed Special Feature 'PMP: Tokens Parition MaxBB'",
                           "Missed PMP: Tokens Parition Physical Block starts'",
                           "Missed PMP: OS Image Parition Physical Block starts'"};
  const char* names[] = {kBootMax, kTokensMax, kTokens, kOs};
  for (int i = 0; i < 4; ++i) {
    SchemeHarness h(kGeo);
    SetParams(h, 10, 20, 100, 400);
    for (int k = i; k < 4; ++k) h.host().clear_param(names[k]);
    h.ExpectError([&] { h.Create(kId); }, 553, missing[i]);
  }
}

}  // namespace
