// BBMgr_MTK6516 ("MTK Android Nand Writer 6516"): the plain skip layout plus one image block,
// the mark block, always on the last device block. Its pages 0, 1, P - 4 and P - 2 carry the
// text MARK with a zero byte at spare byte 2 x "BB: mark position" (24 by default), its last
// page each socket's bad blocks as 32-bit big-endian numbers followed by zeros (once the scan
// has run; the image page before), every other page 0xFF. Data blocks never land on the last
// block: a walk that reaches it is refused like a walk past the device. The engine erases
// through the scheme.
#pragma once

#include "bbm/kit/page_buffers.h"
#include "bbm/schemes/BBMgr_Skip.h"

class BBMgr_MTK6516 : public BBMgr_Skip {
 public:
  static const u8 MARK[41];  // "RE-MARK BAD BLOCK MECHANISM IS ENABLED!!" and its zero byte

  using BBMgr_Skip::BBMgr_Skip;
  BBM_SCHEME_MEMBERS;
  using BBMgr_Skip::BlockNumTranslate;

  // Mark position, geometry checks, buffers, the mark block and its selection.
  u32 Initialize() override;
  // min(m_img_blocks, m_dev_blocks - m_blk_bad_max) + 1: the skip capacity and the mark block.
  u32 NumBlocksProgGet() override;
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  // The base checks; a socket with more bad blocks than the list page holds fails; the list
  // page is enabled.
  bool BadBlocksReadNotify() override;
  bool NeedBBMStyleErase() override { return true; }
  ~BBMgr_MTK6516() override;
  // The mark block to the last device block on every socket; any other block by the skip
  // walk, error 40 (this scheme's file) when a socket's walk reaches the last block or beyond.
  void BlockNumTranslate(u32 blk, u32* phys, u32 from) override;
  // Exchanges buf[i] and buf[i + 1] for i = 0, 2, 4, ... below `count` (an odd count swaps
  // the byte after the last too).
  virtual void SwapBuff(u8* buf, u32 count);

  u16 m_markBlock = 0;                // image block of the mark block: NumBlocksProgGet() - 1
  u8 m_bSetBBTable = 0;               // the list page carries the bad-block list
  u32 m_markPos = 24;                 // the zero byte at spare byte 2 x m_markPos of the text pages
  bbm::kit::PageBuffers m_bbListBuf;  // per socket: the list page

 private:
  // The page the text and blank pages are built in (for every socket at once), so the
  // host's image is never written.
  bbm::kit::HostArray<u8> m_textPage;
  bbm::kit::HostArray<u8> m_blankPage;
  // The block numbers the list page holds.
  u32 ListCapacity() const { return m_page_sz_bytes / 4; }
};
