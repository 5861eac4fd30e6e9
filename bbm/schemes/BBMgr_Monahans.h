// BBMgr_Monahans ("Monahans BBM"): the Monahans application processor's NAND boot. No block
// moves unless it is bad: each bad block is relocated to a good block of a reserved area counted
// down from "MON: Next Block of Reserved Area" (the device's end by default), and each socket's
// relocation table is written into the last page of block 0, with the Monahans 6-byte ECC of
// every 512 bytes in its spare area when "Spare area" is set. Large-page devices (64 spare bytes).
// The layout and the table page are bbm/kit/relocation.h's.
#pragma once

#include "bbm/kit/relocation.h"
#include "bbm/scheme_registration.h"

class BBMgr_Monahans : public bbm::kit::RelocationRules<BBMgr_Monahans> {
 public:
  using RelocationRules::RelocationRules;
  BBM_SCHEME_MEMBERS;

  // The geometry, the reserve, the options, the deselection of the top reserved blocks and the
  // per-socket buffers.
  u32 Initialize() override;
  ~BBMgr_Monahans() override;

  // The Monahans code of every 512 bytes when "Spare area" is set.
  void TableEcc(u8* page);
};
