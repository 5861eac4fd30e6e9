// BBMgr_NFC_ECC_Multiple_Parition ("NFC MPF"): the generic multiple-partition layout with a
// special bad-block mark record of its own (64 codes, by the bus width) on every device, and
// every bad block filled with zeros when the devices are programmed.
#pragma once

#include <memory>

#include "bbm/schemes/BBMgr_GenericMPF.h"

class BBMgr_NFC_ECC_Multiple_Parition : public BBMgr_GenericMPF {
 public:
  static constexpr u32 kMarkCodes = 64;

  // The generic scheme's constructor, then the mark record (error 553 on a bus neither 8 nor
  // 16 bits wide).
  BBMgr_NFC_ECC_Multiple_Parition(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;

  bool FillBadBlocksWithZeros() override { return true; }
  bool HasSpecialBBmark() override { return true; }
  u16* GetSpecialBBmark() override { return m_nfc_mark_p.get(); }

  // 8-bit bus: 3 at positions 0 and 53, the end at 54. 16-bit bus: 1 at 0 and 5, the end at 6.
  std::unique_ptr<u16[]> m_nfc_mark_p;
};
