// BBMgrDatalight_v33_BCM5892 ("FlashFX Pro 3.3 with BCM5892"): the Datalight FlashFX Pro 3.3
// layout whose header pages also carry, in their spare area, the BCM5892 driver's header tag,
// the software Hamming code of every 512 main bytes (three bytes each from "ECC store from") and
// the code of the tag area right behind them, as the target's driver checks generated pages:
//   512-byte pages:  tag 42 64 D9 12 0F at spare 0-4, tag area 8 bytes, codes from 8
//   2048-byte pages: tag 0F 42 64 D9 12 at spare 1-5, tag area 32 bytes, codes from 32
// A code R is stored as ~R bits 0-7, 8-15, 16-23; the tag area's as ~R bits 0-7 and then ~R bits
// 12-15 | bits 16-19 << 4. On a 16-bit bus all of it is placed and computed on the page with its
// byte pairs exchanged.
#pragma once

#include "bbm/schemes/BBMgr_Datalight_v33.h"

class BBMgrDatalight_v33_BCM5892 : public BBMgrDatalight_v33 {
 public:
  BBMgrDatalight_v33_BCM5892(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;

  // The 3.3 initialisation, then where the codes go.
  u32 Initialize() override;
  // The 3.3 pages; header pages get the tag and the codes.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  bool BadBlocksReadNotify() override;
  ~BBMgrDatalight_v33_BCM5892() override;

  u16 m_EccStoreFrom = 8;  // spare offset of the first data code byte

 private:
  // The tag and the codes of one header page.
  void TagHeaderPage(u8* page);
};
