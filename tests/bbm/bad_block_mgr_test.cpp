// The scheme base class: construction, defaults of every virtual operation, the bad-block lists
// and their checks, page data, the skip walk and the byte helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bbm/BadBlockMgr.h"
#include "hw/lm_phapi.h"
#include "platform/ose/ose.h"
#include "support/bbm/scheme_harness.h"

namespace {

using bbmtest::CatchHostError;
using bbmtest::Geometry;
using bbmtest::SchemeHarness;

// The smallest concrete scheme: only the pure operations, so everything else is the base's.
class PlainScheme : public BadBlockMgr {
 public:
  PlainScheme(BBM_CTOR_PARAMS) : BadBlockMgr(BBM_CTOR_ARGS) {}
  void BlockNumTranslate(u32 blk, u32* phys) override {
    for (int s = 0; s < 4; ++s) phys[s] = blk;
  }
  u32 NumBlocksProgGet() override { return prog; }
  u32 NumBlocksReadGet() override { return read; }
  u32 prog = 0;
  u32 read = 0;
};

// A harness with a PlainScheme built directly (not through the registry).
class BaseTest : public ::testing::Test {
 protected:
  explicit BaseTest(Geometry g = {}) : h(g) {}
  PlainScheme& Make(u32 mark_offset = 0) {
    const auto p = h.Params();
    s = new (BadBlockMgr::ALIGNED_BUF)
        PlainScheme(p.numDevBlocks, p.numImgBlocks, p.pagesPerBlock, p.maxBadBlocks, p.mainWords,
                    p.spareWords, p.progApi, p.busWidth, p.dieAreaStart, p.dieImgStart,
                    p.dieAreaEnd, p.dieImgEnd, p.wholeMaxSize, mark_offset);
    s->prog = h.geometry().img_blocks;
    s->read = h.geometry().img_blocks;
    return *s;
  }
  PlainScheme& MakeInitialized() {
    Make();
    s->Initialize();
    return *s;
  }
  void Report(const bbmtest::SocketLists& bad) {
    s->NewDevicesNotify();
    std::map<u32, u16> masks;
    for (u32 k = 0; k < 4; ++k)
      for (u32 b : bad[k]) masks[b] = static_cast<u16>(masks[b] | (1u << k));
    for (auto [b, m] : masks) s->ReportBadBlock(m, b);
  }
  void TearDown() override {
    if (s) s->DeleteObj();
  }
  SchemeHarness h;
  PlainScheme* s = nullptr;
};

// ---- construction and defaults -----------------------------------------------------------------

TEST(BadBlockMgr, ConstructorDerivesTheGeometryFromTheThirteenValues) {
  const Geometry g{.dev_blocks = 1000, .img_blocks = 900, .pages_per_block = 32, .max_bad = 20,
                   .main_words = 1024, .spare_words = 32, .bus_width = 16, .die_area_start = 1,
                   .die_img_start = 2, .die_area_end = 3, .die_img_end = 4, .whole_max_size = 5};
  SchemeHarness h16(g);
  const auto p = h16.Params();
  PlainScheme x(p.numDevBlocks, p.numImgBlocks, p.pagesPerBlock, p.maxBadBlocks, p.mainWords,
                p.spareWords, p.progApi, p.busWidth, p.dieAreaStart, p.dieImgStart, p.dieAreaEnd,
                p.dieImgEnd, p.wholeMaxSize, 7);
  const std::vector<std::pair<const char*, u64>> fields = {
      {"m_dev_blocks", x.m_dev_blocks},         {"m_img_blocks", x.m_img_blocks},
      {"m_die_area_start", x.m_die_area_start}, {"m_die_img_start", x.m_die_img_start},
      {"m_die_area_end", x.m_die_area_end},     {"m_die_img_end", x.m_die_img_end},
      {"m_whole_max_size", x.m_whole_max_size}, {"m_pages_per_block", x.m_pages_per_block},
      {"m_page_size", x.m_page_size},           {"m_page_size_copy", x.m_page_size_copy},
      {"m_spare_size", x.m_spare_size},         {"m_total_page_size", x.m_total_page_size},
      {"m_mainarea_sz_bytes", x.m_mainarea_sz_bytes},
      {"m_spare_sz_bytes", x.m_spare_sz_bytes}, {"m_page_bytes", x.m_page_bytes},
      {"m_page_sz_bytes", x.m_page_sz_bytes},   {"m_dev_word_size", u64(x.m_dev_word_size)},
      {"m_bus_width", x.m_bus_width},           {"m_prog_spare", x.m_prog_spare},
      {"m_blk_bad_max", x.m_blk_bad_max},       {"m_needed_good_size", x.m_needed_good_size},
      {"m_initialized", x.m_initialized},       {"m_bb_mark_offset", x.m_bb_mark_offset},
      {"m_post_count", x.m_post_count},         {"m_bb_list_p", x.m_bb_list_p != nullptr},
      {"m_bb_table_p[3]", x.m_bb_table_p[3] != nullptr},
  };
  const std::vector<u64> want = {1000, 900, 1,    2,    3,    4,  5, 32, 1024, 1024, 32, 1056, 2048,
                                 64,   2112, 2112, 2, 16, 0, 20, 0, 0, 7,  0,    0,    0};
  ASSERT_EQ(fields.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(fields[i].second, want[i]) << fields[i].first;
  EXPECT_EQ(x.m_api_p, &h16.host());
}

// Every default of the virtual operations, on a scheme that overrides only the pure ones.
TEST_F(BaseTest, DefaultsOfTheVirtualOperations) {
  PlainScheme& x = Make(9);
  int count[4] = {};
  u32* lists[4] = {};
  u8 page[4] = {};
  int pages = 0;
  int out_page = 0;
  int out_block = 0;
  u16 w[4] = {};
  u16* wp[4] = {w, w, w, w};
  u32 phys[4] = {};
  u32 values[2] = {};
  const std::vector<std::pair<const char*, std::function<u64()>>> cases = {
      {"5 NumWordsProgPerPageGet before Initialize", [&] { return x.NumWordsProgPerPageGet(0, 0); }},
      {"6 NumWordsReadPerPageGet before Initialize", [&] { return x.NumWordsReadPerPageGet(3, 1); }},
      {"10 ReportBackBadBlock", [&] { return x.ReportBackBadBlock(page); }},
      {"14 GetBadBlockMarkOffset", [&] { return x.GetBadBlockMarkOffset(); }},
      {"16 GetBlocksToMarkBad", [&] { return x.GetBlocksToMarkBad(count, lists, page, &pages); }},
      {"18 FillBadBlocksWithZeros", [&] { return x.FillBadBlocksWithZeros(); }},
      {"19 EraseBadBlockBeforeFillWithZeros", [&] { return x.EraseBadBlockBeforeFillWithZeros(); }},
      {"20 HasSpecialBBmark", [&] { return x.HasSpecialBBmark(); }},
      {"21 GetSpecialBBmark", [&] { return x.GetSpecialBBmark() != nullptr; }},
      {"23 GetNumBlocksPreProg", [&] { return x.GetNumBlocksPreProg(); }},
      {"24 GetPreProgBlock", [&] { return x.GetPreProgBlock(0, phys); }},
      {"27 BBMDisturbBlankCheck", [&] { return x.BBMDisturbBlankCheck(); }},
      {"29 BB_QueryStyle", [&] { return x.BB_QueryStyle(); }},
      {"30 BB_InitialHandleBBMark", [&] { return x.BB_InitialHandleBBMark(); }},
      {"31 BB_MarkQueryPage", [&] { return x.BB_MarkQueryPage(0, 0, out_page, w, w); }},
      {"32 BB_MarkAnalyzePageResult", [&] { return x.BB_MarkAnalyzePageResult(0, 0, w); }},
      {"33 BB_MarkGetNumPages", [&] { return x.BB_MarkGetNumPages(0); }},
      {"34 BB_TableQueryPage", [&] { return x.BB_TableQueryPage(0, out_block, out_page); }},
      {"35 BB_TableAnalyzeResult", [&] { return x.BB_TableAnalyzeResult(0, wp); }},
      {"36 BB_TableGetNumPages", [&] { return x.BB_TableGetNumPages(); }},
      {"37 BB_GetBadBlockInfo", [&] { return x.BB_GetBadBlockInfo(page); }},
      {"38 GetPIValue", [&] { return x.GetPIValue(values, 2); }},
      {"39 QueryExpOnChipECCState", [&] { return x.QueryExpOnChipECCState(5); }},
      {"40 NeedBBMStyleErase", [&] { return x.NeedBBMStyleErase(); }},
      {"41 ErrorBitsAllowedPerPage", [&] { return x.ErrorBitsAllowedPerPage(1); }},
      {"42 ErrorBitsAllowedPerSector", [&] { return x.ErrorBitsAllowedPerSector(1); }},
      {"43 TotallyErrorBitsAllowedInBlock", [&] { return x.TotallyErrorBitsAllowedInBlock(1); }},
      {"5 NumWordsProgPerPageGet after Initialize",
       [&] { x.Initialize(); return x.NumWordsProgPerPageGet(0, 0); }},
      {"6 NumWordsReadPerPageGet after Initialize", [&] { return x.NumWordsReadPerPageGet(0, 0); }},
  };
  const std::vector<u64> want = {512, 512, 0, 9, 2, 0, 0, 0, 0, 0, 0xFFFFFFFFu, 0, 0, 1, 0,
                                 0xFF00, 0, 0, 0, 0, 0, 0, 0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu,
                                 0xFFFFFFFFu, 528, 528};
  ASSERT_EQ(cases.size(), want.size());
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(cases[i].second(), want[i]) << cases[i].first;

  // The operations that do nothing leave the host untouched.
  const auto log_size = h.host().log().size();
  x.NewImageDataNotify();
  x.ResetVariantBeforeBBScan();
  x.CleanUpGetBlocksToMarkBad(count, lists);
  EXPECT_EQ(h.host().log().size(), log_size);
  EXPECT_TRUE(h.host().socket_fails().empty());
}

TEST_F(BaseTest, DerivedOperationsGoThroughTheTable) {
  struct Limited : PlainScheme {
    using PlainScheme::PlainScheme;
    u32 ErrorBitsAllowedPerPage(int n) override { return 100u + static_cast<u32>(n); }
    u32 NumWordsProgPerPageGet(u32 blk, u32 page) override { return blk * 10 + page; }
  };
  const auto p = h.Params();
  Limited x(p.numDevBlocks, p.numImgBlocks, p.pagesPerBlock, p.maxBadBlocks, p.mainWords,
            p.spareWords, p.progApi, p.busWidth, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(x.ErrorBitsAllowedPerSector(4), 104u);
  EXPECT_EQ(x.NumWordsReadPerPageGet(3, 2), 32u);
}

TEST_F(BaseTest, ObjectsLiveInTheAlignedPoolAndDeleteObjGivesTheBufferBack) {
  const int before = LM_Phapi::AlignedBufInUse();
  Make();
  EXPECT_EQ(LM_Phapi::AlignedBufInUse(), before + 1);
  ose::console_clear();
  s->DeleteObj();
  s = nullptr;
  EXPECT_EQ(LM_Phapi::AlignedBufInUse(), before);
  EXPECT_EQ(ose::console_text(), "BadBlockMgr: dtor\n");
}

}  // namespace
