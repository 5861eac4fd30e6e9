// BBMgr_ReadBack ("BBM_ReadBack", 140): for reading a device into an image (a master load or a
// read job), not for programming. It reads a window of chip blocks, placed at the same block
// numbers in the image or from image block 0 on ("BBM RB: Move Read Blocks"), and withholds the
// data of blocks outside the window and, unless "BBM RB: Read Bad Blocks" is set, of bad
// blocks. It neither skips bad blocks nor checks their number or position. Optionally it
// declares a one-code special bad-block mark record built from two host parameters.
#pragma once

#include "bbm/BadBlockMgr.h"
#include "bbm/kit/mark_list.h"
#include "bbm/scheme_registration.h"

class BBMgr_ReadBack : public BadBlockMgr {
 public:
  using BadBlockMgr::BadBlockMgr;
  BBM_SCHEME_MEMBERS;

  // The notice lines, the window parameters and the mark record.
  u32 Initialize() override;
  // phys[s] = the chip block read for image block `blk`; 0 where that chip block is bad in
  // socket s (unless bad blocks are read).
  void BlockNumTranslate(u32 blk, u32* phys) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  // Mode common: PageDataGetRead's target for every socket.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  // The page's place in the host's window, or null outside the read window or (unless bad
  // blocks are read) when the chip block is bad in any socket; error 40 when the page does not
  // lie wholly in the window.
  int PageDataGetRead(u32 blk, u32 page, u8*& data, ImagePageInfo& info) override;
  // None of the base's checks. Unless bad blocks are read, a socket whose scan found more bad
  // blocks than its list holds fails: the blocks left off the list could not be withheld.
  bool BadBlocksReadNotify() override;
  bool HasSpecialBBmark() override { return !m_default_mark; }
  u16* GetSpecialBBmark() override { return m_special_mark_p.get(); }
  ~BBMgr_ReadBack() override;

  bool m_read_bad = false;
  bool m_move_blocks = false;
  u32 m_read_start = 0;
  u32 m_read_count = 0;
  bool m_default_mark = true;
  bbm::kit::MarkList m_special_mark_p;

 private:
  // The chip block read for image block `blk`.
  u32 ChipBlock(u32 blk) const { return m_move_blocks ? blk + m_read_start : blk; }
};
