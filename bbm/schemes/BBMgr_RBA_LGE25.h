// BBMgrRBALGE25 ("RBALGE25"): the last blocks of the device, from block 1984, form a reserved
// block area (RBA). Image blocks 0 to 1975 lie on their own blocks; a bad one is replaced by a
// good reserved block handed out from the device's last block downwards. A per-socket table of
// the replacements goes, in two copies, into the table window 1976 to 1983 (the first good block
// from 1976 and the highest good block above it), page 0 of each copy; the copies' other pages
// are blank pages. The table pages and blank pages carry a 4-error BCH code of every 512-byte
// sector and nine of its spare bytes in the spare area. RBALGE22 derives from it with the layout
// 1976 blocks further up.
#pragma once

#include "bbm/kit/host_mem.h"
#include "bbm/kit/page_buffers.h"
#include "bbm/kit/reserve_walk.h"
#include "bbm/scheme_registration.h"

class BBMgrRBALGE25 : public BadBlockMgr {
 public:
  using BadBlockMgr::BadBlockMgr;
  BBM_SCHEME_MEMBERS;

  u32 Initialize() override;
  // phys[s] = the socket's map entry; 0xFFFFFFFF beyond the map.
  void BlockNumTranslate(u32 logical, u32* phys) override;
  // The user area and the two table copies.
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override;
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  bool BadBlocksReadNotify() override;
  ~BBMgrRBALGE25() override;

  static constexpr u32 kSignature = 0x8192A5A7;

  u32 m_usRBAStartNo = 0;                                // first block of the reserved area
  u32 m_usRBABlkAmount = 0;                              // m_dev_blocks - m_usRBAStartNo
  u32 m_usUBAStartNo = 0;                                // first block of the user area
  u32 m_usUBABlkAmount = 0;                              // user-area blocks below the table window
  bbm::kit::PageBuffers m_pBMPBuffer;                    // per socket: its table page
  bbm::kit::ReserveHeader m_stBadBlkInfo[kMaxSockets];   // per socket: the table header
  bbm::kit::PerSocket<bbm::kit::BlockMap> m_dwBlockMap;  // per socket: logical -> physical
  u32 m_dwBBTBlk = 0;                                    // logical block of the first table copy
  u32 m_dwBBTDupBlk = 0;                                 // logical block of the duplicate
  hostif::HostArray<u8> m_PBankpage;  // main area 0, spare 0xFF with the sector codes

 protected:
  // The layout constants of this format and of the one derived from it.
  struct Layout {
    u32 bbtBlk;    // first table copy, and the number of user-area blocks
    u32 rbaStart;  // first reserved block; the table window ends just below it
  };
  static constexpr Layout kLayout{1976, 1984};
  // Initialize with `layout`; the layout checks raise with `file`.
  u32 InitializeLayout(const Layout& layout, const char* file);

 private:
  bool MapBlocks();
  void BMPBufferGenerate();
  // The 7-byte code of each 512-byte sector and spare bytes 16c to 16c + 8 into spare bytes
  // 16c + 9 to 16c + 15.
  void SetSpareAreaValues(u8* main, u8* spare);
  u32 PageBytes() const;
};
