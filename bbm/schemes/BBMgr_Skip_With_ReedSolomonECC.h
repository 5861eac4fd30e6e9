// BBMgr_Skip_With_ReedSolomonECC ("Skip With ReedSolomonECC"): the plain skip layout, every
// page from the image (the Reed-Solomon code the name refers to is in the image's spare areas),
// with one block more programmed than the plain scheme programs. When the image is shorter than
// that, the extra block lies past the image and is neither programmed, verified nor read.
#pragma once

#include "bbm/kit/page_buffers.h"
#include "bbm/schemes/BBMgr_Skip.h"

class BBMgr_Skip_With_ReedSolomonECC : public BBMgr_Skip {
 public:
  using BBMgr_Skip::BBMgr_Skip;
  BBM_SCHEME_MEMBERS;
  using BBMgr_Skip::BlockNumTranslate;

  // "BB: mark position", the page buffers, m_lastBlock.
  u32 Initialize() override;
  // min(m_img_blocks, m_dev_blocks - m_blk_bad_max) + 1.
  u32 NumBlocksProgGet() override;
  // The image page; the extra block, when it lies at or past the image's end, gets no page
  // (and is read into nothing).
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  int PageDataGetRead(u32 blk, u32 page, u8*& data, ImagePageInfo& info) override;
  // The base checks; reads "Fill00 to Initial BB" (its value changes nothing); m_bSetBBTable.
  bool BadBlocksReadNotify() override;
  // The skip walk, error 40 with this scheme's file for any socket that runs past the device;
  // the extra block past a shorter image gets no block (0xFFFFFFFF) there instead.
  void BlockNumTranslate(u32 blk, u32* phys, u32 from) override;
  // Exchanges the two bytes of every 2-byte pair of `count` bytes (a trailing odd byte stays).
  virtual void SwapBuff(u8* buf, u32 count);

  u16 m_lastBlock = 0;              // NumBlocksProgGet() - 1, set at Initialize
  u8 m_bSetBBTable = 0;             // 1 once BadBlocksReadNotify has run
  u32 m_markPosition = 0;           // "BB: mark position" (0x0FFFFFFF taken as 0)
  bbm::kit::PageBuffers m_pageBuf;  // per socket, m_page_sz_bytes zeroed bytes (not programmed)

 private:
  // The extra block past a shorter image.
  bool PastImage(u32 blk) { return blk >= m_img_blocks && blk < NumBlocksProgGet(); }
};
