// BBMgr_Skip_PRA ("Skip Bad Blocks within PrivateArea"): the plain skip layout limited to a
// private area at the bottom of a large-page device: only the first "Blocks of Private Area"
// image blocks are programmed, each in the (n+1)-th good block of its socket.
#pragma once

#include "bbm/kit/skip.h"
#include "bbm/scheme_registration.h"

class BBMgr_Skip_PRA : public bbm::kit::SkipRules<BBMgr_Skip_PRA> {
 public:
  BBMgr_Skip_PRA(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;

  // The base Initialize, the spare-size check, then "Blocks of Private Area" (mandatory, at
  // most the device less its allowance).
  u32 Initialize() override;
  // min(m_img_blocks, m_private_blocks), unsigned.
  u32 NumBlocksProgGet() override;
  ~BBMgr_Skip_PRA() override;

  u32 m_private_blocks;  // image blocks of the private area; 33 until the parameter is read
};
