// BBMgr_QualcommMPF_21_FX4 ("Qualcomm V2.1 FlashFXPro 4"): one image in two regions of the
// device, each handled by a registered scheme the composite builds and owns. The Qualcomm
// multiple-partition v2.1 scheme covers the device from block 0; the Datalight FlashFX Pro 4.1
// scheme covers the device from the start S of the last QMP partition, built for the blocks from
// S on. Image blocks below S + O (O the QMP data offset in blocks) go to the QMP scheme; the ones
// from there on to the FX scheme's blocks 0 to F - 3 - O, and the FX scheme's two table blocks
// (its last two) are image blocks T = S + F - 2 and T + 1, addressed without the offset. Every
// page comes from the QMP scheme except page 0 of the table blocks, which comes from the FX
// scheme with FF FF 8A 0C 13 0F BB BB in its first spare bytes. Reads compare against the plain
// image. Only 2048-byte main areas are supported.
#pragma once

#include <vector>

#include "bbm/kit/host_mem.h"
#include "bbm/kit/region_host.h"
#include "bbm/scheme_registration.h"

class BBMgr_QualcommMPF_21_FX4 : public BadBlockMgr {
 public:
  BBMgr_QualcommMPF_21_FX4(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;

  // The page size check, the keys, the inner schemes (built once) initialised, the FX table
  // blocks selected.
  u32 Initialize() override;
  // Routed to the inner scheme of the block's region.
  void BlockNumTranslate(u32 logical, u32* phys) override;
  // The smallest of S + F, the device's and the image's blocks.
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  int PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  // The plain image page (the framework's, past the inner schemes).
  int PageDataGetRead(u32 block, u32 page, u8*& data, ImagePageInfo& info) override;
  // The composite's own lists, then the inner scheme of the block's region (its own numbering).
  int ReportBadBlock(u16 socketMask, u32 block) override;
  void NewDevicesNotify() override;
  // BadBlockMgr's checks, then the QMP scheme's, then the FX scheme's (its block 0, block S,
  // may be bad: its map replaces it).
  bool BadBlocksReadNotify() override;
  u32 QueryExpOnChipECCState(int) override { return 0; }
  ~BBMgr_QualcommMPF_21_FX4() override;

  BadBlockMgr* m_pQMPV21 = nullptr;  // ID 115
  BadBlockMgr* m_pFX41 = nullptr;    // ID 210
  u32 m_FXstartBlock = 0;            // S
  u32 m_dwQMPDataOffset = 0;         // "QMP Data Offset", words
  u32 m_dwQMPDataOffsetBlks = 0;     // O

 private:
  // The registered scheme `id` built from `params`.
  BadBlockMgr* Construct(BB_SCHEME_PARAMS* params, int id);
  // T: the whole-device number of the FX scheme's first table block.
  u32 FirstTableBlock() const;

  bbm::kit::PerSocket<std::vector<u8>> m_marked;  // table pages with the marker, per socket
  bbm::kit::RegionHost m_fx_host;  // the FX scheme's host: the required good block area from S
};
