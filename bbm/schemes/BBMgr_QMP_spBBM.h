// BBMgr_QMP_spBBM ("QMP with Special BB Mark"): the Qualcomm sixteen-partition scheme with its
// own bad-block detection. The scan asks, for every block, a run of pages ("BBM location Page
// within Block", "BBM location Pages"; default pages 0 and 1) and compares a run of main-area
// bytes of each ("BBM location in Main Area", "BBM bytes in Main Area"; default the first bus
// word) with 0xFF: a block is bad on a socket when any checked byte of any checked page is not
// erased there (the mark-query style). Layout, selection, translation and the special mark
// list are the base's.
#pragma once

#include <memory>

#include "bbm/schemes/BBMgr_QualcommMPF.h"

class BBMgr_QMP_spBBM : public BBMgr_QualcommMPF {
 public:
  BBMgr_QMP_spBBM(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;

  // The base's Initialize, the block table, then the four detection parameters (each taken
  // only when defined and within its bound, in the order above) and their log lines.
  u32 Initialize() override;
  int BB_QueryStyle() override { return BBMARK_PAGECHECK; }
  // Clears the table of every block's socket bits.
  bool BB_InitialHandleBBMark() override;
  // Query q reads page q + m_bbmStartPage; the checked main-area words are unmasked (a whole
  // word, or on an 8-bit bus and for an odd last byte only the low-order byte).
  int BB_MarkQueryPage(int query, int block, int& page, u16* expected, u16* mask) override;
  // The sockets whose checked words differ join the block's bits; returned in the low byte
  // (the high byte 0 never ends the scan).
  u16 BB_MarkAnalyzePageResult(int query, int block, u16* results) override;
  int BB_MarkGetNumPages(int block) override;
  // The table as the bad blocks (true once Initialize has built it).
  bool BB_GetBadBlockInfo(u8* info) override;
  ~BBMgr_QMP_spBBM() override;

  std::unique_ptr<u8[]> m_BBTable;  // per block, bit s = bad on socket s
  u16 m_bbmStartPage = 0;
  u16 m_bbmPageCount = 2;
  u16 m_bbmOffset = 0;
  u16 m_bbmBytes = 0;

 private:
  // The bus words of the main area that the check reads (bounded by Initialize to the page).
  u32 CheckedWords() const;
};
