#include "bbm/schemes/BBMgr_Skip_MTK8636.h"

#include "hw/lm_phapi.h"

BBMgr_Skip_MTK8636::BBMgr_Skip_MTK8636(BBM_CTOR_PARAMS) : BBMgr_Skip(BBM_CTOR_ARGS) {
  LM_Phapi::fc_printf("BBMgr_Skip_MTK8636: Ctor\n");
}

BBMgr_Skip_MTK8636::~BBMgr_Skip_MTK8636() {
  LM_Phapi::fc_printf("BBMgr_Skip_MTK8636: dtor\n");
  m_bb_marks.reset();
}

u32 BBMgr_Skip_MTK8636::Initialize() {
  BadBlockMgr::Initialize();
  if (!m_bb_marks.Alloc(m_dev_blocks))
    Raise(553, __LINE__, kSchemeFile, "Not Enough Available Memory.");
  m_bb_marks.Clear();
  LM_Phapi::fc_printf("BBMARKPOS1 = 0x%d\n", static_cast<int>(MarkPos()));
  LM_Phapi::fc_printf("BBMARKPOS2 = 0x%d\n", static_cast<int>(MarkPos() + 1));
  if (m_dev_word_size != 1) Raise(553, __LINE__, kSchemeFile, "Current only support 8 bit device.");
  if (m_page_size != 2048 || m_spare_size != 64)
    Raise(553, __LINE__, kSchemeFile, "Current only support 2048+64 8bit.");
  return 0;
}

bool BBMgr_Skip_MTK8636::BB_InitialHandleBBMark() {
  m_bb_marks.Clear();
  return true;
}

int BBMgr_Skip_MTK8636::BB_MarkQueryPage(int query, int block, int& page, u16* expected,
                                         u16* mask) {
  (void)block;
  page = query;
  bbm::kit::CompareLowBytes(m_total_page_size, expected, mask, {MarkPos(), MarkPos() + 1}, 0);
  return 1;
}

u16 BBMgr_Skip_MTK8636::BB_MarkAnalyzePageResult(int query, int block, u16* results) {
  (void)query;
  m_bb_marks.Mark(block, bbm::kit::SocketsMatching(results, {MarkPos(), MarkPos() + 1}));
  return 0;
}

bool BBMgr_Skip_MTK8636::BB_GetBadBlockInfo(u8* info) { return m_bb_marks.CopyTo(info); }

BBM_SCHEME(BBMgr_Skip_MTK8636, "Skip MTK8636", 290, "BBMgr_Skip_MTK8636");
