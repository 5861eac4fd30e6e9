// BBMgr_Skip_MTK8636 ("Skip MTK8636"): the skip layout with the product's own bad-block
// detection. The scan reads pages 0 and 1 of every block and checks the two bytes in the middle
// of the page (M/2 and M/2 + 1, M the main-area bytes): a block is bad on a socket where either
// byte is 0x00 on either page. 8-bit devices with 2048 + 64-byte pages only.
#pragma once

#include "bbm/kit/page_mark_check.h"
#include "bbm/schemes/BBMgr_Skip.h"

class BBMgr_Skip_MTK8636 : public BBMgr_Skip {
 public:
  BBMgr_Skip_MTK8636(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;

  // The base's Initialize, the mark array, then the device checks.
  u32 Initialize() override;
  int BB_QueryStyle() override { return BBMARK_PAGECHECK; }
  // Clears the mark array.
  bool BB_InitialHandleBBMark() override;
  // Query q reads page q; bytes M/2 and M/2 + 1 are compared with 0x00, nothing else.
  int BB_MarkQueryPage(int query, int block, int& page, u16* expected, u16* mask) override;
  // Active sockets that matched 0x00 in either byte are marked bad in that block; answers 0.
  u16 BB_MarkAnalyzePageResult(int query, int block, u16* results) override;
  int BB_MarkGetNumPages(int block) override {
    (void)block;
    return 2;
  }
  bool BB_GetBadBlockInfo(u8* info) override;
  ~BBMgr_Skip_MTK8636() override;

  bbm::kit::PageMarks m_bb_marks;  // per block, the sockets found bad

 private:
  u32 MarkPos() const { return m_mainarea_sz_bytes / 2; }
};
