// BBMgrHYUNDAI ("HYUNDAI", 218): every image block keeps its block number; a listed bad block
// of the user area is replaced by a block of the reserved area (20 blocks per 1024, just below
// the device's last two blocks), handed out from the top down. The two last image blocks are
// the table blocks: page 0 of each carries the socket's bad-block table (signature 81 7E, the
// reserved blocks used, one entry {block, replacement} per listed block) with the inverted
// SmartMedia code of its first 512 bytes at spare bytes 6-8. Devices of 1024, 2048 or 4096
// blocks only.
#pragma once

#include "bbm/BadBlockMgr.h"
#include "bbm/kit/host_mem.h"
#include "bbm/kit/page_buffers.h"
#include "bbm/scheme_registration.h"

class BBMgrHYUNDAI : public BadBlockMgr {
 public:
  static constexpr u16 kSignature = 0x817E;
  // Entries a table page holds in its first 512 bytes, behind the 4-byte head.
  static constexpr u32 kMaxEntries = 127;

  using BadBlockMgr::BadBlockMgr;
  BBM_SCHEME_MEMBERS;

  // Areas, checks, buffers and the host's program list (table blocks in, reserved area out).
  u32 Initialize() override;
  // phys[s] = the socket's map entry.
  void BlockNumTranslate(u32 blk, u32* phys) override;
  u32 NumBlocksProgGet() override { return m_dev_blocks; }
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  // The image page; page 0 of the table blocks from the socket's table page.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  // The base checks, then MapBlocks and BMPBufferGenerate; true when the host asked to stop.
  bool BadBlocksReadNotify() override;
  ~BBMgrHYUNDAI() override;

  // Replacements, counts and maps of every socket; true when the host asked to stop.
  bool MapBlocks();
  // The table page of every socket.
  void BMPBufferGenerate();
  // The code of page's first 512 bytes into spare bytes 6-8.
  static void SetSpareAreaValues(const u8* page, u8* spare);

  u32 m_usRBAStart = 0;
  u32 m_rbaBlocks = 0;
  u32 m_tableBlock1 = 0;
  u32 m_tableBlock2 = 0;
  u16 m_badBlkCnt[kMaxSockets] = {};  // the reserved blocks used per socket
  bbm::kit::PerSocket<bbm::kit::BlockMap> dwBlockMap;
  bbm::kit::PageBuffers m_tablePage;
};
