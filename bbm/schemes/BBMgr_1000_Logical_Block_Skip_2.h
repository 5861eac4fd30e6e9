// BBMgr_2_1000_LogBlock_Skip ("1000 Logical Block Skip 2.0"): the device in zones of 1024
// blocks; zone z takes image blocks 1000 z to 1000 z + 999, laid into its zone's good blocks by
// the skip rule. A zone whose bad blocks leave too few good blocks for its image blocks fails
// its socket instead of overwriting the next zone.
#pragma once

#include "bbm/kit/zones.h"
#include "bbm/scheme_registration.h"

class BBMgr_2_1000_LogBlock_Skip : public BadBlockMgr {
 public:
  BBMgr_2_1000_LogBlock_Skip(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;

  u32 Initialize() override;  // the zones (at least one), then the base Initialize
  void BlockNumTranslate(u32 logical, u32* phys) override;
  u32 NumBlocksProgGet() override;  // min(m_img_blocks, m_dev_blocks - 24 x zones), unsigned
  u32 NumBlocksReadGet() override;  // NumBlocksProgGet()
  // The base checks, then per socket a zone that its image blocks would overrun.
  bool BadBlocksReadNotify() override;
  ~BBMgr_2_1000_LogBlock_Skip() override;

  u16 m_num_zones;  // m_dev_blocks / 1024, held in 16 bits; set by Initialize
};
