// The scheme base class: construction, defaults of every virtual operation, the bad-block lists
// and their checks, page data, the skip walk and the byte helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bbm/BadBlockMgr.h"
#include "bbm/kit/bus_words.h"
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

namespace {

// ---- Initialize ---------------------------------------------------------------------------------

TEST_F(BaseTest, InitializeReadsTheRequiredAreaAndRegistersTheScheme) {
  h.host().set_param(BadBlockMgr::m_spec_func_needed_good_blk_start, 10);
  h.host().set_param(BadBlockMgr::m_spec_func_needed_good_blk_size, 54);  // ends at the device end
  ose::console_clear();
  PlainScheme& x = MakeInitialized();
  EXPECT_EQ(x.m_needed_good_start, 10u);
  EXPECT_EQ(x.m_needed_good_size, 54u);
  EXPECT_EQ(x.m_prog_spare, 1u);
  EXPECT_TRUE(x.m_initialized);
  EXPECT_EQ(LM_Phapi::m_BBMgr_p, &x);
  EXPECT_EQ(ose::console_text(), "BadBlockMgr: _BB_DEBUG defined, parameterchecks are enabled\n");
  EXPECT_TRUE(h.host().log().empty());
}

TEST_F(BaseTest, RequiredAreaBeyondTheDeviceIsRefused) {
  for (u32 start : {60u, 0xFFFFFFF0u}) {  // the second one wraps around in 32 bits
    h.host().set_param(BadBlockMgr::m_spec_func_needed_good_blk_start, start);
    h.host().set_param(BadBlockMgr::m_spec_func_needed_good_blk_size, 0x20);
    Make();
    const auto e = CatchHostError([&] { s->Initialize(); });
    EXPECT_EQ(e.number, 553u);
    EXPECT_EQ(e.file, "..\\BadBlockMgr");
    EXPECT_EQ(e.text, "NeededGoodBlock area exceeds device size.");
    s->DeleteObj();
    s = nullptr;
  }
}

TEST_F(BaseTest, SpareAreaSettingIsLoggedByName) {
  const char* names[] = {"unused", "enabled", "ecc", "ecc linux", "update ecc field",
                         "ecc imx31", "unkonw option"};
  for (u32 v = 0; v < 7; ++v) {
    h.host().clear_log();
    ose::console_clear();
    h.host().set_param(BadBlockMgr::m_spec_func_spare_area_type, v);
    Make().Initialize();
    ASSERT_EQ(h.host().log().size(), 1u);
    EXPECT_EQ(h.host().log()[0], std::string("Spare Area settings = ") + names[v]);
    EXPECT_EQ(ose::console_text(),
              "Please note spare area will normally programmed even set as DISABLED unless BBM "
              "has other handling\nBadBlockMgr: _BB_DEBUG defined, parameterchecks are enabled\n");
    s->DeleteObj();
    s = nullptr;
  }
}

TEST_F(BaseTest, ListsAreRefusedBeforeInitialize) {
  Make();
  for (auto op : std::vector<std::function<void()>>{[&] { s->ReportBadBlock(1, 3); },
                                                   [&] { s->NewDevicesNotify(); }}) {
    const auto e = CatchHostError(op);
    EXPECT_EQ(e.number, 32u);
    EXPECT_EQ(e.text, "not intialized");
    EXPECT_EQ(e.file, "..\\BadBlockMgr");
  }
}

// ---- bad-block lists and their checks ---------------------------------------------------------

TEST_F(BaseTest, ListsHoldAllowancePlusOneAndFoundCountsGoOn) {
  PlainScheme& x = MakeInitialized();  // m_blk_bad_max 8
  Report({{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {20}, {}, {}}});
  EXPECT_EQ(x.m_bb_count[0], 9u);
  EXPECT_EQ(x.m_bb_found[0], 11u);
  EXPECT_EQ(x.m_bb_table_p[0][8].blockNum, 9u);
  EXPECT_EQ(x.m_bb_count[1], 1u);
  u32* list = nullptr;
  EXPECT_EQ(x.GetBadBlockTable(1, &list), 1u);
  EXPECT_EQ(list[0], 20u);
  EXPECT_EQ(list[1], 0u);
  EXPECT_EQ(x.GetBadBlockTable(0, &list), 9u);
  EXPECT_EQ(list[8], 9u);
  // A new set of devices starts empty, and so does a repeated Initialize with its new lists.
  x.NewDevicesNotify();
  for (int k = 0; k < 4; ++k) EXPECT_EQ(x.m_bb_count[k] + x.m_bb_found[k], 0u);
  Report({{{4}, {}, {}, {}}});
  x.Initialize();
  EXPECT_EQ(x.m_bb_count[0] + x.m_bb_found[0], 0u);
}

TEST_F(BaseTest, GetBadBlockTableChecksItsArguments) {
  u32* list = nullptr;
  EXPECT_EQ(CatchHostError([&] { Make().GetBadBlockTable(0, &list); }).text, "not intialized");
  PlainScheme& x = *s;
  x.Initialize();
  EXPECT_EQ(CatchHostError([&] { x.GetBadBlockTable(0, nullptr); }).text,
            "assert failed: pBBTable != NULL");
  const auto e = CatchHostError([&] { x.GetBadBlockTable(4, &list); });
  EXPECT_EQ(e.number, 32u);
  EXPECT_EQ(e.text, "assert failed: nDUT < MAX_SOCKET_NUM");
}

TEST_F(BaseTest, AllowanceBeyondTheDeviceDoesNotOverrunTheLists) {
  // An allowance of all ones would make m_blk_bad_max + 1 wrap to 0 entries.
  struct Huge : PlainScheme {
    using PlainScheme::PlainScheme;
  };
  const auto p = h.Params();
  Huge x(p.numDevBlocks, p.numImgBlocks, p.pagesPerBlock, 0xFFFFFFFFu, p.mainWords, p.spareWords,
         p.progApi, p.busWidth, 0, 0, 0, 0, 0, 0);
  x.Initialize();
  x.NewDevicesNotify();
  // The lists hold one entry more than the device has blocks; reports beyond are counted only.
  for (u32 b = 0; b < 64; ++b) x.ReportBadBlock(0xF, b);
  x.ReportBadBlock(0xF, 5);
  x.ReportBadBlock(0xF, 6);
  EXPECT_EQ(x.m_bb_count[2], 65u);
  EXPECT_EQ(x.m_bb_found[2], 66u);
  EXPECT_EQ(x.m_bb_table_p[2][64].blockNum, 5u);
}

struct NotifyCase {
  const char* what;
  bbmtest::SocketLists bad;
  u32 area_start, area_size;
  std::vector<std::string> log;  // expected event-log lines
  u32 failed_mask;               // sockets reported through SocketFail, in order 0..3
};

TEST_F(BaseTest, BadBlocksReadNotifyChecksEverySocket) {
  const std::vector<NotifyCase> cases = {
      {"clean", {{{5}, {6}, {}, {}}}, 0, 0, {}, 0},
      {"allowance + 1 listed: need shows allowance + 2",
       {{{1, 2, 3, 4, 5, 6, 7, 8, 9}, {}, {}, {}}}, 0, 0,
       {"To many bad blocks on Skt4, need:10 blocks"}, 0x1},
      {"block 0 outside the required area", {{{}, {0, 7}, {}, {}}}, 20, 4,
       {"Block 0 is bad on Skt3"}, 0x2},
      {"bad block inside the required area", {{{}, {}, {3, 12}, {23}}}, 20, 4,
       {"Bad block in Required good block area on Skt1"}, 0x8},
      {"area end is exclusive", {{{24}, {}, {}, {}}}, 20, 4, {}, 0},
      {"empty area never fails", {{{20}, {}, {}, {}}}, 20, 0, {}, 0},
      {"several sockets in order", {{{0}, {}, {21}, {}}}, 20, 4,
       {"Block 0 is bad on Skt4", "Bad block in Required good block area on Skt2"}, 0x5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    h.host().set_param(BadBlockMgr::m_spec_func_needed_good_blk_start, c.area_start);
    h.host().set_param(BadBlockMgr::m_spec_func_needed_good_blk_size, c.area_size);
    PlainScheme& x = MakeInitialized();
    Report(c.bad);
    h.host().clear_log();
    h.host().clear_socket_fails();
    EXPECT_FALSE(x.BadBlocksReadNotify());  // the host lets the other sockets go on
    EXPECT_EQ(h.host().log(), c.log);
    u32 mask = 0;
    for (const auto& f : h.host().socket_fails()) {
      EXPECT_EQ(f, (host::SocketFailRecord{AlgorithmTypes::DEV_OP_MISC, f.mask, 0, 1}));
      EXPECT_EQ(f.mask & mask, 0u);
      mask |= f.mask;
    }
    EXPECT_EQ(mask, c.failed_mask);
    x.DeleteObj();
    s = nullptr;
  }
}

TEST_F(BaseTest, AStopAnswerFailsTheScanAndTheCountIsClamped) {
  PlainScheme& x = MakeInitialized();
  Report({{{}, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {0}, {}}});
  h.host().socket_fail_policy = [](const host::SocketFailRecord& r) { return r.mask != 0x2; };
  EXPECT_TRUE(x.BadBlocksReadNotify());
  EXPECT_EQ(h.host().socket_fails().size(), 2u);  // the later socket is still checked
  EXPECT_EQ(x.m_bb_count[1], 8u);
}

// ---- PostBadBlockInfo ---------------------------------------------------------------------------

// The lines of one socket, built independently: items " %d," wrapped before 85 characters.
std::vector<std::string> ExpectedInfoLines(std::string head, const std::vector<u32>& blocks) {
  std::vector<std::string> out;
  for (u32 b : blocks) {
    const std::string item = " " + std::to_string(b) + ",";
    if (head.size() + item.size() > 85) {
      out.push_back(head);
      head.clear();
    }
    head += item;
  }
  out.push_back(head);
  return out;
}

TEST_F(BaseTest, PostBadBlockInfoLinesPerSocket) {
  PlainScheme& x = MakeInitialized();
  std::vector<u32> many;
  for (u32 b = 30; b < 64; b += 1) many.push_back(b);  // more than the list holds
  Report({{{2, 9}, many, {}, {4, 5}}});
  h.SetActiveSockets(0x7);  // socket 3 (Skt1) has no device
  h.host().clear_log();
  x.PostBadBlockInfo();
  std::vector<std::string> want;
  for (auto& l : ExpectedInfoLines("Skt4 bad blocks= < 2>", {2, 9})) want.push_back(l);
  const std::vector<u32> listed(many.begin(), many.begin() + 9);
  for (auto& l : ExpectedInfoLines("Skt3 bad blocks= <34> found(only  9 listed)", listed))
    want.push_back(l);
  want.push_back("Skt2 bad blocks= < 0>");
  for (auto& l : ExpectedInfoLines("Skt1 bad blocks= <disabled> ", {4, 5})) want.push_back(l);
  EXPECT_EQ(h.host().log(), want);
  EXPECT_EQ(x.m_post_count, 1u);
}

TEST(BadBlockMgrInfo, LongListsWrapBefore85Characters) {
  SchemeHarness h({.dev_blocks = 4000, .img_blocks = 1, .max_bad = 40});
  auto& x = h.Create(1);
  std::vector<u32> bad;
  for (u32 b = 1000; b < 1040; ++b) bad.push_back(b);
  h.Report({{bad, {}, {}, {}}});
  h.host().clear_log();
  x.PostBadBlockInfo();
  const auto want = ExpectedInfoLines("Skt4 bad blocks= <40>", bad);
  ASSERT_GT(want.size(), 2u);
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(h.host().log()[i], want[i]);
    EXPECT_LE(h.host().log()[i].size(), 85u);
  }
  // The first line is full: one more item would have passed 85 characters.
  EXPECT_GT(h.host().log()[0].size() + 6, 85u);
}

// ---- skip walk ----------------------------------------------------------------------------------

struct SkipCase {
  const char* what;
  std::vector<u32> bad;  // socket 0's list
  u32 blk, from, want;
};

TEST_F(BaseTest, SkipWalk) {
  const std::vector<SkipCase> cases = {
      {"no bad blocks", {}, 7, 0, 7},
      {"bad 0 and 1", {0, 1}, 0, 0, 2},
      {"a bad block just after the first result", {3, 4}, 3, 0, 5},
      {"a chain found pass by pass", {1, 3, 4}, 2, 0, 5},
      {"bad blocks below from do not count", {1, 2, 9}, 5, 3, 5},
      {"a bad block at from - 1 does not shift", {4}, 5, 5, 5},
      {"the (blk - from + 1)-th good block from from", {10, 11, 13}, 12, 10, 15},
      {"last good block of the device", {60, 61, 62}, 60, 0, 63},
  };
  PlainScheme& x = MakeInitialized();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Report({{c.bad, {}, {}, {}}});
    u32 phys[4] = {};
    x.BlockNumTranslate_Skip(c.blk, phys, c.from);
    EXPECT_EQ(phys[0], c.want);
    EXPECT_EQ(phys[1], c.blk);
  }
}

TEST_F(BaseTest, SkipWalkPastTheDeviceFailsOnlyForActiveSockets) {
  PlainScheme& x = MakeInitialized();
  Report({{{}, {}, {}, {61, 62, 63}}});
  u32 phys[4] = {};
  EXPECT_EQ(CatchHostError([&] { x.BlockNumTranslate_Skip(61, phys, 0); }).number, 40u);
  h.SetActiveSockets(0x7);
  x.BlockNumTranslate_Skip(61, phys, 0);
  EXPECT_EQ(phys[3], 64u);
  EXPECT_EQ(phys[0], 61u);
  // Near the top of the 32-bit range the walk must not wrap around to a small block.
  Report({{{5}, {}, {}, {}}});
  const auto e = CatchHostError([&] { x.BlockNumTranslate_Skip(0xFFFFFFFFu, phys, 0); });
  EXPECT_EQ(e.number, 40u);
  EXPECT_EQ(e.text, "");
}

// ---- page data ----------------------------------------------------------------------------------

class PageDataTest : public BaseTest {
 protected:
  // 8 image blocks of 4 pages of 528 bytes.
  PageDataTest() : BaseTest({.dev_blocks = 64, .img_blocks = 8}) {}
  static constexpr u32 kPage = 528;
  ImagePageInfo WindowOf(u32 first_page, u32 pages) {
    ImagePageInfo info;
    info.data = h.image().data() + u64{first_page} * kPage;
    info.dataEnd = info.data + u64{pages} * kPage - 1;
    info.SetImageOffset(u64{first_page} * kPage);
    return info;
  }
  u32 Raised(u32 blk, u32 page, ImagePageInfo info) {
    BadBlockMgr::DATA_MODE_E mode;
    u8* d[4];
    try {
      s->PageDataGet(blk, page, mode, d, info);
    } catch (const host::HostError& e) {
      EXPECT_EQ(e.text, "");
      return e.number;
    }
    return 0;
  }
};

TEST_F(PageDataTest, PageInsideTheWindowForEverySocket) {
  MakeInitialized();
  ImagePageInfo info = WindowOf(4, 8);  // image blocks 1 and 2
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::per_socket;
  u8* d[4] = {};
  s->PageDataGet(2, 3, mode, d, info);  // the window's last page: last bytes equal
  EXPECT_EQ(mode, BadBlockMgr::common);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(d[k], h.image().data() + 11 * kPage);
  u8* r = nullptr;
  s->PageDataGetRead(1, 0, r, info);
  EXPECT_EQ(r, h.image().data() + 4 * kPage);
}

TEST_F(PageDataTest, OutOfRangeRequestsRaise40) {
  MakeInitialized();
  EXPECT_EQ(Raised(2, 3, WindowOf(4, 8)), 0u);
  EXPECT_EQ(Raised(1, 0, WindowOf(4, 8)), 0u);
  ImagePageInfo short_end = WindowOf(4, 8);
  short_end.dataEnd -= 1;  // last page one byte short
  EXPECT_EQ(Raised(2, 3, short_end), 40u);
  EXPECT_EQ(Raised(0, 3, WindowOf(4, 8)), 40u);   // before the window's start
  EXPECT_EQ(Raised(3, 0, WindowOf(4, 8)), 40u);   // after its end
  EXPECT_EQ(Raised(8, 0, WindowOf(0, 32)), 40u);  // beyond the image
  EXPECT_EQ(Raised(0, 5, WindowOf(0, 32)), 40u);  // page beyond the block
  // page == pages per block and blk == block count pass the stated comparisons.
  EXPECT_EQ(Raised(0, 4, WindowOf(0, 32)), 0u);
  s->prog = 2;
  s->read = 3;
  EXPECT_EQ(Raised(3, 0, WindowOf(0, 32)), 0u);  // within the read count
  EXPECT_EQ(Raised(4, 0, WindowOf(0, 32)), 40u);  // beyond both counts
  ImagePageInfo none;
  EXPECT_EQ(Raised(0, 0, none), 40u);
}

TEST_F(PageDataTest, PageDataGetReadUsesTheBaseEvenWhenOverridden) {
  struct Per : PlainScheme {
    using PlainScheme::PlainScheme;
    int PageDataGet(u32, u32, DATA_MODE_E& mode, u8** data, ImagePageInfo&) override {
      mode = per_socket;
      for (int k = 0; k < 4; ++k) data[k] = nullptr;
      return 0;
    }
  };
  const auto p = h.Params();
  Per x(p.numDevBlocks, p.numImgBlocks, p.pagesPerBlock, p.maxBadBlocks, p.mainWords,
        p.spareWords, p.progApi, p.busWidth, 0, 0, 0, 0, 0, 0);
  x.prog = x.read = 8;
  ImagePageInfo info = WindowOf(0, 32);
  u8* r = nullptr;
  x.PageDataGetRead(1, 1, r, info);
  EXPECT_EQ(r, h.image().data() + 5 * kPage);
}

// ---- size check and parameters -----------------------------------------------------------------

struct SizeCase {
  const char* what;
  u64 image;
  u64 limit;
  u32 whole, area_start, area_end, img_start, img_end;
  const char* text;  // null: passes
};

TEST(BadBlockMgrSize, UserDataSizeCheck) {
  const std::vector<SizeCase> cases = {
      {"fits", 1000, 1000, 0, 0, 0, 0, 0, nullptr},
      {"too large", 1001, 1000, 0, 0, 0, 0, 0,
       "User data image size exceeds maximum available size (1001 bytes provided, 1000 bytes "
       "max)"},
      {"beyond the whole device", 5001, 1, 5000, 0, 0, 0, 0,
       "Whole user data image size exceeds whole maximum available size on the devic (5001 "
       "bytes provided, 5000 bytes max)"},
      {"die slice larger than the die", 4000, 9999, 5000, 100, 300, 0, 201,
       "User data image size for the Die exceeds maximum available size on the Die (201 bytes "
       "provided, 200 bytes max)"},
      {"die larger than the scheme takes", 4000, 150, 5000, 100, 300, 0, 200,
       "User data image size exceeds maximum available size on the Die for the requirement of "
       "the BadBlockScheme (200 bytes provided, 150 bytes max)"},
      {"die split fits", 4000, 200, 5000, 100, 300, 0, 200, nullptr},
      {"beyond 32 bits", 0x100000000ull, 0xFFFFFFFFull, 0, 0, 0, 0, 0,
       "User data image size exceeds maximum available size (0 bytes provided, -1 bytes max)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h({.die_area_start = c.area_start, .die_img_start = c.img_start,
                     .die_area_end = c.area_end, .die_img_end = c.img_end,
                     .whole_max_size = c.whole});
    h.host().set_image_size(c.image);
    auto& x = h.Create(1);
    if (!c.text) {
      EXPECT_EQ(x.UserDataSizeCheck(c.limit), static_cast<u32>(c.image));
      continue;
    }
    const auto e = CatchHostError([&] { x.UserDataSizeCheck(c.limit); });
    EXPECT_EQ(e.number, 41u);
    EXPECT_EQ(e.text, c.text);
  }
}

TEST_F(BaseTest, MandatoryParameters) {
  PlainScheme& x = Make();
  h.host().set_param("QMP Partition 1 Start", 12);
  u32 v = 0;
  EXPECT_TRUE(x.SFValueGetPrivate("QMP Partition 1 Start", &v, 77, "..\\Caller"));
  EXPECT_EQ(v, 12u);
  const auto e = CatchHostError([&] { x.SFValueGetPrivate("QMP Partition 2 Start", &v, 78, "..\\Caller"); });
  EXPECT_EQ(e.number, 553u);
  EXPECT_EQ(e.line, 78u);
  EXPECT_EQ(e.file, "..\\Caller");
  EXPECT_EQ(e.text, "Missing parameter: QMP Partition 2 Start");
  EXPECT_EQ(BadBlockMgr::SocketNumChange(1), 4u);
  EXPECT_EQ(BadBlockMgr::SocketNumChange(4), 1u);
}

// ---- byte helpers -------------------------------------------------------------------------------

TEST_F(BaseTest, SwapEndian) {
  PlainScheme& x = Make();
  const std::vector<u8> src = {1, 2, 3, 4, 5, 6, 7, 8};
  std::vector<u8> dst(8, 0);
  auto run = [&](u8 width, u32 len, bool in_place) {
    std::vector<u8> a = src;
    if (in_place) {
      x.BBMgr_SwapEndian(a.data(), len, nullptr, width);
      return a;
    }
    dst.assign(8, 0);
    x.BBMgr_SwapEndian(a.data(), len, dst.data(), width);
    EXPECT_EQ(a, src);
    return dst;
  };
  EXPECT_EQ(run(8, 8, false), src);
  EXPECT_EQ(run(16, 8, false), (std::vector<u8>{2, 1, 4, 3, 6, 5, 8, 7}));
  EXPECT_EQ(run(32, 8, true), (std::vector<u8>{4, 3, 2, 1, 8, 7, 6, 5}));
  EXPECT_EQ(run(0, 4, true), src);  // width 0: the 8-bit bus
  EXPECT_EQ(run(16, 4, true), (std::vector<u8>{2, 1, 4, 3, 5, 6, 7, 8}));
  const auto err = [&](u8* a, u32 len, u8* b, u8 width) {
    return CatchHostError([&] { x.BBMgr_SwapEndian(a, len, b, width); }).text;
  };
  std::vector<u8> a = src;
  EXPECT_EQ(err(nullptr, 8, nullptr, 8), "wrong parameters 1\n");
  EXPECT_EQ(err(nullptr, 8, a.data(), 8), "wrong parameters 1\n");  // nothing to read from
  EXPECT_EQ(err(a.data(), 7, nullptr, 16), "wrong parameters A\n");
  EXPECT_EQ(err(a.data(), 6, nullptr, 32), "wrong parameters A\n");
  EXPECT_EQ(err(a.data(), 8, nullptr, 24), "wrong parameters 2\n");
}

TEST(BadBlockMgrBytes, SwapEndianDefaultsToOneWholePageOfTheBus) {
  SchemeHarness h({.main_words = 4, .spare_words = 2, .bus_width = 16});
  auto& x = h.Construct(0);
  std::vector<u8> page(14, 0xEE);
  for (u8 i = 0; i < 12; ++i) page[i] = i;
  x.BBMgr_SwapEndian(page.data(), 0, nullptr, 0);
  EXPECT_EQ(page, (std::vector<u8>{1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 0xEE, 0xEE}));
}

TEST_F(BaseTest, FlexmemcpyCondensesBusUnits) {
  PlainScheme& x = Make();
  const std::vector<u8> units = {0xA0, 0x01, 0xA1, 0x02, 0xA2, 0x03, 0xA3, 0x04};
  std::vector<u8> in = units;
  std::vector<u8> out(8, 0);
  x.BBTable_Flexmemcpy(out.data(), in.data(), 3, 8);
  EXPECT_EQ(out, (std::vector<u8>{1, 2, 3, 0, 0, 0, 0, 0}));
  out.assign(8, 0);
  x.BBTable_Flexmemcpy(out.data(), in.data(), 2, 16);
  EXPECT_EQ(out, (std::vector<u8>{0xA0, 0x01, 0xA1, 0x02, 0, 0, 0, 0}));
  // n 0: a whole page of main + spare words; width 0: the bus width (8 here).
  std::vector<u8> page(2 * 528, 0);
  for (std::size_t i = 0; i < page.size(); ++i) page[i] = static_cast<u8>(i);
  std::vector<u8> bytes(530, 0xEE);
  x.BBTable_Flexmemcpy(bytes.data(), page.data(), 0, 0);
  for (u32 i = 0; i < 528; ++i) ASSERT_EQ(bytes[i], static_cast<u8>(2 * i + 1)) << i;
  EXPECT_EQ(bytes[528], 0xEE);
  for (u8 w : {u8{4}, u8{32}})
    EXPECT_EQ(CatchHostError([&] { x.BBTable_Flexmemcpy(out.data(), in.data(), 1, w); }).text,
              "BBTable_Flexmemcpy Error\n");
  EXPECT_EQ(CatchHostError([&] { x.BBTable_Flexmemcpy(nullptr, in.data(), 1, 8); }).number, 553u);
}

// The accessor of table pages reads the layout BBTable_Flexmemcpy condenses: bus word w at
// bytes 2w (high) and 2w + 1 (low), whatever the host's byte order.
TEST(BusWords, PagesHoldBusWordsMostSignificantByteFirst) {
  alignas(2) u8 bytes[10] = {0xA0, 0x01, 0xA1, 0x02, 0xA2, 0x03, 0, 0, 0, 0};
  const u16* page = reinterpret_cast<const u16*>(bytes);
  EXPECT_EQ(bbm::kit::BusWord(page, 0), 0xA001);
  EXPECT_EQ(bbm::kit::BusWord(page, 2), 0xA203);
  EXPECT_EQ(bbm::kit::BusByte(page, 1), 0x02);  // a x8 device's byte
  bbm::kit::StoreBusWord(reinterpret_cast<u16*>(bytes), 4, 0x1234);
  EXPECT_EQ(bytes[8], 0x12);
  EXPECT_EQ(bytes[9], 0x34);
  EXPECT_EQ(bbm::kit::BusWord(page, 4), 0x1234);
}

}  // namespace
