// BBMgr_Monahans_FX41_MIX ("Monahans_FX41_MIX"): a device in three areas, laid out by two
// registered schemes that this one builds through the registry and routes to:
//   blocks 0 .. M - 1            the Monahans area ("Monahans BBM", 108), M = "MONFX41_MIX:
//                                Monahans blocks" (6)
//   blocks M .. N - R - 1        the FlashFX area ("Datalight FlashFX Pro 4.1", 210), laid out as
//                                a device of its own from block 0
//   blocks N - R .. N - 1        the reserved area, R = "MON: Number of Reserved blocks" (M - 1)
// Page 0 of the FlashFX area's two map blocks (the end blocks) carries FF FF 8A 0C 13 0F BB BB
// in its first eight spare bytes; every other page is the Monahans scheme's. No socket expects
// on-chip ECC in the Monahans area, all of them elsewhere. Pages of 2048 main bytes.
#pragma once

#include "bbm/kit/region_host.h"
#include "bbm/scheme_registration.h"

class BBMgr_Monahans_FX41_MIX : public BadBlockMgr {
 public:
  using BadBlockMgr::BadBlockMgr;
  BBM_SCHEME_MEMBERS;
  // Builds the registered scheme with unique ID `id`; error 553 when there is none or it cannot
  // be built.
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params, int id);

  // The areas, both sub-schemes built and initialised, the FlashFX end blocks selected.
  u32 Initialize() override;
  // The Monahans area through its scheme, the FlashFX area through its own (shifted by M);
  // error 553 for a block of the reserved area.
  void BlockNumTranslate(u32 logical, u32* phys) override;
  // min(FlashFX blocks + M, N, image blocks).
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  int PageDataGetRead(u32 blk, u32 page, u8*& data, ImagePageInfo& info) override {
    return BadBlockMgr::PageDataGetRead(blk, page, data, info);
  }
  // The own lists, the Monahans scheme's (device numbers) and, inside the FlashFX area, the
  // FlashFX scheme's (numbers from M).
  int ReportBadBlock(u16 socketMask, u32 blk) override;
  void NewDevicesNotify() override;
  // The base's, the Monahans scheme's, the FlashFX scheme's (its block 0, block M, may be bad:
  // its map replaces it): the first true is the answer.
  bool BadBlocksReadNotify() override;
  // 0 in the Monahans area, 15 elsewhere.
  u32 QueryExpOnChipECCState(int block) override;
  ~BBMgr_Monahans_FX41_MIX() override;

  BadBlockMgr* m_monahansScheme = nullptr;  // "Monahans BBM", owned
  BadBlockMgr* m_fxScheme = nullptr;        // "Datalight FlashFX Pro 4.1", owned
  u32 m_monahansBlocks = 0;                 // M
  u32 m_reservedCount = 0;                  // R

 private:
  // The first FlashFX end block: its program blocks + M - 2.
  u32 FirstEndBlock();

  // The FlashFX scheme's host: the required good block area in its numbering.
  bbm::kit::RegionHost m_fxHost;
};
