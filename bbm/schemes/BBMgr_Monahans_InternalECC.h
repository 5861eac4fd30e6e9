// BBMgr_Monahans_InternalECC ("Monahans with InternalECC"): the Monahans relocation layout
// (bbm/kit/relocation.h) for devices whose on-chip ECC fills in the code bytes of the spare
// area. With "Spare area" set, the relocation table page leaves the eight code bytes of every
// 512 main bytes erased (0xFF at spare bytes 16k + 8 .. 16k + 15) instead of carrying a software
// code, and every block of every socket expects the device's on-chip ECC.
#pragma once

#include "bbm/kit/relocation.h"
#include "bbm/scheme_registration.h"

class BBMgr_Monahans_InternalECC : public bbm::kit::RelocationRules<BBMgr_Monahans_InternalECC> {
 public:
  using RelocationRules::RelocationRules;
  BBM_SCHEME_MEMBERS;

  // The geometry, the reserve, the options, the deselection of the top reserved blocks and the
  // per-socket buffers.
  u32 Initialize() override;
  // 15 for every block: all four sockets expect the on-chip ECC.
  u32 QueryExpOnChipECCState(int block) override;
  ~BBMgr_Monahans_InternalECC() override;

  // The erased code groups when "Spare area" is set.
  void TableEcc(u8* page);
};
