// BBMgrPAN_No_Map_Config ("PAN No Map Config style"): the image in the boot storage area at the
// start of the device (size and reserve by page geometry, bbm/kit/boot_area.h). Image blocks
// keep their numbers; a bad one is replaced by a good reserve block counted down from the top
// of the area. The bad blocks the area may hold come from "# of Allowable Bad Blocks in Boot
// Area" (the reserve size by default). No map is written; pages come from the image unchanged.
#pragma once

#include "bbm/kit/boot_area.h"
#include "bbm/kit/host_mem.h"
#include "bbm/scheme_registration.h"

class BBMgrPAN_No_Map_Config : public BadBlockMgr {
 public:
  // Looks the boot area up (error 40 "Device with these parameters is not found in table")
  // and obtains the four maps.
  BBMgrPAN_No_Map_Config(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;

  // The allowance feature; the blocks from the reserve on are taken out of the program list.
  u32 Initialize() override;
  // phys[s] = socket s's map entry; error 40 for a block outside the boot area.
  void BlockNumTranslate(u32 blk, u32* phys) override;
  u32 NumBlocksProgGet() override;  // min(m_img_blocks, bootAreaBlocks - bootReserveBlocks)
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  // The base checks; per socket the boot area's bad blocks against the allowance, then its map
  // (error 40 "Too many bad blocks in Device" when the reserve runs out).
  bool BadBlocksReadNotify() override;
  ~BBMgrPAN_No_Map_Config() override;

  u32 bootAreaBlocks = 0;
  u32 bootReserveBlocks = 0;
  u32 bootBadAllowed = 0;
  bbm::kit::PerSocket<bbm::kit::BlockMap> bootBlockMap;
};
