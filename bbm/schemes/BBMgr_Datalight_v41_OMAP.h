// BBMgrDatalight_v41_OMAP ("FlashFX Pro 4.1 with OMAP"): the Datalight FlashFX Pro 3.0 layout of
// BBMgrDatalight_v3 for an OMAP host whose NAND controller computes the ECC: the two header
// pages (page 0 of the map copies) get 0x00 at spare byte 3 (on a 16-bit bus in the page with its
// byte pairs exchanged, so at byte 2 of the spare area as handed out), and the first "OMAP ECC
// Block Cnt" blocks (4) are the only ones programmed without the device's on-chip ECC.
#pragma once

#include "bbm/schemes/BBMgr_Datalight_v3.h"

class BBMgrDatalight_v41_OMAP : public BBMgrDatalight_v3 {
 public:
  BBMgrDatalight_v41_OMAP(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;

  // The 3.0 initialisation, then the block count and the reported code position.
  u32 Initialize() override;
  // The 3.0 pages; page 0 of the map blocks gets its marker byte.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  bool BadBlocksReadNotify() override;
  // 0 for the leading blocks (signed comparison), 15 for all others.
  u32 QueryExpOnChipECCState(int block) override;
  ~BBMgrDatalight_v41_OMAP() override;

  u16 m_EccStoreFrom = 2;     // "ECC store from": only reported
  s32 m_OmapEccBlockCnt = 4;  // leading blocks programmed without on-chip ECC
};
