// BBMgr_MPF_Uboot ("Multiple Partition Uboot", 184): the generic sixteen-partition layout, plus
// each socket's bad-block table for the boot loader in page 0 of the device's last two blocks
// (main table in block D - 1, mirror in D - 2, the i.MX35 chunked table page of
// bbm/kit/imx_table.h); the other pages of those two blocks are written erased. The scheme finds
// the bad blocks itself in the mark-query style: a block is bad on a socket when page 0 is not
// erased at all three byte positions 512, 517 and 2048. A socket with a bad block among the
// last four blocks (the table area) fails, and so does one whose bad blocks push a partition's
// data onto a table block; a partition whose data reach block D - 2 by its Start and Length is
// refused (553).
//
// The table pages need pages of 2048 + 64 bytes on an 8-bit bus.
#pragma once

#include <array>
#include <vector>

#include "bbm/schemes/BBMgr_GenericMPF.h"

class BBMgr_MPF_Uboot : public BBMgr_GenericMPF {
 public:
  BBMgr_MPF_Uboot(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;

  u32 Initialize() override;
  // The table blocks D - 2 and D - 1 stay on their own numbers in every socket.
  void BlockNumTranslate(u32 block, u32* phys) override;
  using BBMgr_GenericMPF::BlockNumTranslate;
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  // The generic checks and maps, then every socket with a bad block in the table area fails.
  bool BadBlocksReadNotify() override;
  int BB_QueryStyle() override { return BBMARK_PAGECHECK; }
  bool BB_InitialHandleBBMark() override;
  int BB_MarkQueryPage(int query, int block, int& page, u16* expected, u16* mask) override;
  u16 BB_MarkAnalyzePageResult(int query, int block, u16* result) override;
  int BB_MarkGetNumPages(int block) override;
  bool BB_GetBadBlockInfo(u8* info) override;
  ~BBMgr_MPF_Uboot() override;

  // mode 0 and the all-0xFF page for every socket.
  virtual void GetBlankPage(DATA_MODE_E& mode, u8** data);
  // mode 1 and each socket's table page of `type` (1 main, 2 mirror).
  virtual void GetBBTable(int type, DATA_MODE_E& mode, u8** data);
  // Socket table page of `type` from `count` entries of `list`, with its chunk codes.
  virtual void GenerateBBTable(int type, u8* page, const BadBlkTable* list, int count);

  std::vector<u8> m_blankPage;
  std::array<std::vector<u8>, kMaxSockets> m_tablePage;
  std::vector<u16> m_markExpected;
  std::vector<u16> m_markMask;
  std::vector<u8> m_bbInfo;
};
