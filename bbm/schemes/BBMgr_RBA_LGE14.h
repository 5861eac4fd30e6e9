// BBMgrRBALGE14 ("RBALGE14"): a reserved-block-area layout for pages of 528-byte sectors (512
// data bytes and their 16 spare bytes) protected by a Reed-Solomon code. Block 0 holds the
// socket's bad-block table (page 0) and blank pages; image block m (1 to 959) lies on block m + 1
// (block 1 is not programmed), and a bad one is replaced by a good block of the reserved area
// from block 960 on, handed out from the device's last block downwards. The table's words are
// stored least significant byte first.
#pragma once

#include "bbm/kit/host_mem.h"
#include "bbm/kit/page_buffers.h"
#include "bbm/kit/reserve_walk.h"
#include "bbm/scheme_registration.h"

class BBMgrRBALGE14 : public BadBlockMgr {
 public:
  using BadBlockMgr::BadBlockMgr;
  BBM_SCHEME_MEMBERS;

  u32 Initialize() override;
  // Logical 0 is block 0 on every socket; the others the socket's map entry (0xFFFFFFFF beyond
  // the map).
  void BlockNumTranslate(u32 logical, u32* phys) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override;
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  bool BadBlocksReadNotify() override;
  ~BBMgrRBALGE14() override;

  static constexpr u32 kSignature = 0x8192A5A6;
  static constexpr u32 kSectorBytes = 528;  // 512 data bytes and 16 spare bytes

  u32 m_usRBAStartNo = 0;              // first block of the reserved area: 960
  u32 m_usRBABlkAmount = 0;            // m_dev_blocks - 960
  u32 m_usUBAStartNo = 0;              // 1
  u32 m_usUBABlkAmount = 0;            // 959
  bbm::kit::PageBuffers m_pBMPBuffer;  // per socket: its table page
  hostif::HostArray<u8> m_PBankpage;   // every sector's data 0, spare 0xFF with its code
  // Per socket: the table header. The words are kept as values and written least significant
  // byte first.
  bbm::kit::ReserveHeader m_stBadBlkInfo[kMaxSockets];
  bbm::kit::PerSocket<bbm::kit::BlockMap> m_dwBlockMap;  // per socket: logical -> physical
  u32 m_dwBBTBlk = 0;  // logical and physical block of the table: 0

 private:
  bool MapBlocks();
  void BMPBufferGenerate();
  // The ten code bytes of the 528-byte sector at `sector` into its spare bytes 6 to 15.
  static void Calculate_ECC(u8* sector, u8* spare);
  u32 PageBytes() const;
  u32 Sectors() const;
};
