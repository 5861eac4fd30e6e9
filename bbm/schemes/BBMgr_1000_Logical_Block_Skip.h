// BBMgr_1000_Logical_Block_Skip ("1000 Logical Block Skip"): the device in zones of 1024 blocks;
// zone 0 takes image blocks 0 to 1000, zone z >= 1 image blocks 1000 z + 1 to 1000 z + 1000,
// each laid into its zone's good blocks by the skip rule. A zone with more than 22 bad blocks
// fails its socket.
#pragma once

#include "bbm/kit/zones.h"
#include "bbm/scheme_registration.h"

class BBMgr_1000_Logical_Block_Skip : public BadBlockMgr {
 public:
  // Also reads "Bad Block Marker Offset": 1 sets the mark offset of 2048-word pages.
  BBMgr_1000_Logical_Block_Skip(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;

  u32 Initialize() override;  // a device of at least one zone, then the base Initialize
  void BlockNumTranslate(u32 logical, u32* phys) override;
  // min(m_img_blocks, m_dev_blocks - (24 x zones - 1)), unsigned.
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override;  // NumBlocksProgGet()
  // The base checks, then the zone limit per socket.
  bool BadBlocksReadNotify() override;
  ~BBMgr_1000_Logical_Block_Skip() override;

  u16 m_num_zones;  // m_dev_blocks / 1024, held in 16 bits
};
