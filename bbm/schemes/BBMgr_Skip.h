// BBMgr_Skip ("Skip Bad Blocks"): image block n goes to the (n+1)-th good block of each device.
// It is also the base of a large family of schemes, which inherit its counts and its
// translation and often change only the first block (the three-argument BlockNumTranslate).
#pragma once

#include "bbm/BadBlockMgr.h"

class BBMgr_Skip : public BadBlockMgr {
 public:
  BBMgr_Skip(BBM_CTOR_PARAMS);

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  // The three-argument form with from = 0, called through the table.
  void BlockNumTranslate(u32 blk, u32* phys) override;
  // min(m_img_blocks, m_dev_blocks - m_blk_bad_max), unsigned.
  u32 NumBlocksProgGet() override;
  // NumBlocksProgGet(), called through the table.
  u32 NumBlocksReadGet() override;
  ~BBMgr_Skip() override;

  // Added slot (after the destructor): the skip walk from `from` for every socket; error 40 when
  // any socket, active or not, runs past the device.
  virtual void BlockNumTranslate(u32 blk, u32* phys, u32 from);
};
