// BBMgr_None ("None"): image block n goes to physical block n; bad blocks are ignored.
#pragma once

#include "bbm/scheme_registration.h"

class BBMgr_None : public BadBlockMgr {
 public:
  // After the base: "Bad Block Marker Offset" = 1 moves the mark offset to 48 on a page of 2048
  // main words and is refused (error 553) on any other page size.
  BBMgr_None(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;

  void BlockNumTranslate(u32 blk, u32* phys) override;  // phys[s] = blk
  u32 NumBlocksProgGet() override;                      // min(m_dev_blocks, m_img_blocks)
  u32 NumBlocksReadGet() override;                      // m_img_blocks
  bool BadBlocksReadNotify() override;                  // false: no checks
  ~BBMgr_None() override;
};
