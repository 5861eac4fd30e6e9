// BBMgr_Segger_StorageLayer ("Skip with Segger StorageLayer"): the skip layout for a Segger
// storage-layer image on 2048-byte pages. The pages of image block 0 carry the storage layer's
// ECC-256 code of each 256-byte unit in the spare area (bbm/ecc/ecc256.h); every other block goes
// out as the image holds it and uses the device's on-chip ECC (bbm/kit/segger_skip.h).
//
// Spare layout of a block-0 page: unit i's three bytes E1 E0 E2 go to spare offset x = 13, 8,
// 29, 24, 45, 40, 61, 56 (i = 0..7), then the two byte pairs from the even offset at or below x
// are exchanged (bytes 8..11: E0 E1 image E2 of unit 1; 12..15: E1 image E2 E0 of unit 0; and so
// on every 16 bytes). The coded page is built in the scheme's own buffer.
#pragma once

#include "bbm/kit/host_mem.h"
#include "bbm/kit/segger_skip.h"
#include "bbm/schemes/BBMgr_Skip.h"

class BBMgr_Segger_StorageLayer
    : public bbm::kit::SeggerSkip<BBMgr_Segger_StorageLayer, BBMgr_Skip> {
 public:
  static constexpr u32 kPageMain = 2048;
  static constexpr u32 kSpareUsed = 64;  // the codes reach spare byte 63

  BBMgr_Segger_StorageLayer(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;

  // The base, the page geometry (2048 main bytes, 64 spare bytes or more), the page buffer.
  u32 Initialize() override;
  // The image page; for image block 0 the coded copy, for all sockets.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  ~BBMgr_Segger_StorageLayer() override;

  // Copies the page at data[0] into m_page_buf, adds the codes and points all four at it.
  void CaculateEccAndStore(u8** data);

  bbm::kit::HostArray<u8> m_page_buf;  // one image page, main and spare
};
