// BBMgr_Monahans_InternalECC_V2 ("Monahans with InternalECC V2"): the Monahans relocation layout
// (bbm/kit/relocation.h) for targets whose first "OMAP ECC Block Cnt" blocks (1 by default) carry
// a software code and all later blocks the device's on-chip ECC. With "Spare area" set, the
// relocation table page gets the Monahans 6-byte code of every 512 main bytes at spare bytes
// 40 + 6k when block 0 lies in the software-code area, and the erased on-chip code groups of the
// InternalECC scheme otherwise. No socket expects on-chip ECC in the software-code area.
#pragma once

#include "bbm/kit/relocation.h"
#include "bbm/scheme_registration.h"

class BBMgr_Monahans_InternalECC_V2
    : public bbm::kit::RelocationRules<BBMgr_Monahans_InternalECC_V2> {
 public:
  using RelocationRules::RelocationRules;
  BBM_SCHEME_MEMBERS;

  // The geometry, the software-code area, the reserve, the options, the deselection of the top
  // reserved blocks and the per-socket buffers.
  u32 Initialize() override;
  // 0 for a block of the software-code area, else 15.
  u32 QueryExpOnChipECCState(int block) override;
  ~BBMgr_Monahans_InternalECC_V2() override;

  // The codes or the erased groups when "Spare area" is set.
  void TableEcc(u8* page);

  s32 m_soft_ecc_blocks = 1;  // "OMAP ECC Block Cnt": blocks from 0 on with the software code

 private:
  const bbm::kit::SpareLayout& TableLayout() const;
};
