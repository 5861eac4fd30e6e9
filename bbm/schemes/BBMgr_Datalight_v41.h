// BBMgrDatalight_v41 ("Datalight FlashFX Pro 4.1"): the Datalight FlashFX Pro 3.0 layout of
// BBMgrDatalight_v3 (user blocks in place, replacements and the two map copies in the reserved
// area at the top) whose two header pages (page 0 of the map copies) also carry a block-status
// byte 0x0F at spare byte "Block Status Position" (7) and two copies of the Datalight Hamming code
// of every 512 main bytes, at "ECC1 store from" (12) and "ECC2 store from" (8) + 3k, so that the
// file system can check its block map. A chunk's code E is stored as bits 14-21, bits 6-13 and
// (bits 0-5) << 2 | 3; a chunk whose copies would overlap gets none. On a 16-bit bus the codes
// are computed on, and placed into, the page with its byte pairs exchanged. With "Hardware ECC"
// 1 the host computes the code (the status byte moves to spare byte 3); with "FlashFX: Header
// ECC" 0 the header pages keep the base's erased spare area.
#pragma once

#include "bbm/schemes/BBMgr_Datalight_v3.h"

class BBMgrDatalight_v41 : public BBMgrDatalight_v3 {
 public:
  BBMgrDatalight_v41(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;

  // The 3.0 initialisation, then the spare positions and options.
  u32 Initialize() override;
  // The 3.0 pages; page 0 of the map blocks gets the status byte and the codes.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  bool BadBlocksReadNotify() override;
  ~BBMgrDatalight_v41() override;

  u16 m_Ecc1StoreFrom = 12;  // spare offset of the first code copy
  u16 m_Ecc2StoreFrom = 8;   // spare offset of the second code copy
  u16 m_BlockStatusPos = 7;  // spare offset of the block status byte
  u8 m_HwEcc = 0;            // the host computes the header's code in hardware
  u8 m_HeaderEcc = 1;        // header pages get the status byte and the codes

 private:
  // The status byte and the codes of one header page.
  void MarkHeaderPage(u8* page);
};
