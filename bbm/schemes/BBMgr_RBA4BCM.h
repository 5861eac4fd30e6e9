// BBMgrRBA4BCM ("BCM Rererved Style"): the last 32 blocks of every 1024 form a reserved block
// area at the top of the device. A bad block up to the first table block is replaced by a good
// reserved block handed out from the device's last block downwards; a per-socket table of the
// replacements goes into page 0 of two table blocks below the reserve (the first good block from
// the first table block up, the highest good block from the reserve's start down); a copy that
// moves onto the block of an image block holding data fails its socket. Every other page is the
// image's own. The table pages carry a 4-error BCH code over GF(2^13) of every 512-byte sector
// in the spare area.
#pragma once

#include "bbm/kit/host_mem.h"
#include "bbm/kit/page_buffers.h"
#include "bbm/kit/reserve_walk.h"
#include "bbm/scheme_registration.h"

class BBMgrRBA4BCM : public BadBlockMgr {
 public:
  using BadBlockMgr::BadBlockMgr;
  BBM_SCHEME_MEMBERS;

  u32 Initialize() override;
  // phys[s] = the socket's map entry; 0xFFFFFFFF beyond the map.
  void BlockNumTranslate(u32 logical, u32* phys) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override;
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  bool BadBlocksReadNotify() override;
  ~BBMgrRBA4BCM() override;

  static constexpr u32 kSignature = 0x8192A5A7;

  u32 m_usRBAStartNo = 0;              // first block of the reserved area: m_dev_blocks - R
  u32 m_usRBABlkAmount = 0;            // R = 32 for every whole 1024 blocks
  u32 m_usUBAStartNo = 0;              // first block of the user area: 0
  u32 m_usUBABlkAmount = 0;            // m_usRBAStartNo
  bbm::kit::PageBuffers m_pBMPBuffer;  // per socket: its table page
  bbm::kit::ReserveHeader m_stBadBlkInfo[kMaxSockets];   // per socket: the table header
  bbm::kit::PerSocket<bbm::kit::BlockMap> m_dwBlockMap;  // per socket: logical -> physical
  u32 m_dwBBTBlk = 0;                                    // first table block
  u32 m_dwBBTDupBlk = 0;  // duplicate table block: the block below the reserve

 private:
  bool MapBlocks();
  void BMPBufferGenerate();
  // The 7-byte code of each 512-byte sector followed by nine 0xFF bytes into spare bytes 16c + 9
  // to 16c + 15.
  void SetSpareAreaValues(u8* main, u8* spare);
  u32 PageBytes() const;
};
