// BBMgr_MTK_WSP ("WSP NAND Training", 148): a whole-device image. User blocks keep their block
// numbers; a listed bad block of the user area is replaced by a good block of the reserved area
// (the last "Bad Block Table Size" + 2 blocks), handed out upward from its first block. The two
// highest good blocks of the device are the table blocks: image blocks D - 1 and D - 2 are
// their templates, and pages 0 (the next free replacement), 3 (the bit mask of the user blocks)
// and 4 on (the list of the user area's bad blocks) carry each socket's tables, large pages
// with the 22-bit parity of their first 2048 data bytes in the spare area. The image blocks
// between the user area and the templates are not programmed.
#pragma once

#include "bbm/BadBlockMgr.h"
#include "bbm/kit/page_buffers.h"
#include "bbm/scheme_registration.h"

class BBMgr_MTK_WSP : public BadBlockMgr {
 public:
  // Prints "BBMgr_MTK_WSP::ctor\n".
  BBMgr_MTK_WSP(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;

  // Table sizes, areas, buffers, checks and the host's program list.
  u32 Initialize() override;
  // User blocks to their replacement, the templates to the table blocks; the reserved area has
  // no place (0xFFFFFFFF); a block at or past the device is error 40.
  void BlockNumTranslate(u32 blk, u32* phys) override;
  u32 NumBlocksProgGet() override { return m_dev_blocks; }
  u32 NumBlocksReadGet() override { return m_dev_blocks; }
  u32 NumWordsProgPerPageGet(u32 blk, u32 page) override;
  u32 NumWordsReadPerPageGet(u32 blk, u32 page) override;
  // User pages from the image; the table pages per socket; error 40 outside those.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  bool BadBlocksReadNotify() override;
  void NewImageDataNotify() override {}
  ~BBMgr_MTK_WSP() override;
  // Table blocks, replacements and tables of every socket; true when the host asked to stop.
  virtual bool CalculateReplacementBlks();

  // The parity of the page's first 2048 data bytes into `spare`.
  static void UpdateECCLargeBlk(const u8* page, u8* spare);

  u32 m_usBBTSize = 0;
  u32 m_usBitMaskSize = 0;
  u32 m_RbaStart = 0;
  u32 m_RbaBlocks = 0;
  u32 m_UserBlocks = 0;
  u32 m_pageBytes = 0;  // P: a whole page, spare included
  u32 m_nextReplacement[kMaxSockets] = {};
  u32 m_tableBlock[kMaxSockets][2] = {};
  bbm::kit::PageBuffers m_bbtBuf;
  bbm::kit::PageBuffers m_bitMaskBuf;
  bbm::kit::PageBuffers m_pageBuf;

 private:
  u32 TablePages() const;  // u: pages of the bad-block table
  bool IsTableBlock(u32 blk) const { return blk + 2 >= m_dev_blocks && blk < m_dev_blocks; }
  // Lays socket s's tables over its copy of table page `page`.
  void TablePage(u32 s, u32 page, u8* buf) const;
};
