// BBMgr_TD_HIFFS ("MTK_MTD_MP", 214): every image block keeps its block number; a listed bad
// block of the user area is written to a good block taken from the top of the reserved tail
// (the device's last m_blk_bad_max + 2 blocks). Two image blocks just below the tail are the
// BBM map blocks, placed on the tail's first two good blocks; page 0 of each carries the BBM
// map sector (signature, one entry per tail block saying what it holds, a 32-bit sum). Image
// blocks inside the tail are not programmed: the tail's blocks belong to the map blocks and
// the replacements.
#pragma once

#include "bbm/BadBlockMgr.h"
#include "bbm/kit/page_buffers.h"
#include "bbm/scheme_registration.h"

class BBMgr_TD_HIFFS : public BadBlockMgr {
 public:
  static constexpr u32 kMaxBad = 120;  // tail entries the sector holds
  static constexpr u32 kSectorBytes = 512;

  // Prints "BBMgr_TD_HIFFS: ctor\n".
  BBMgr_TD_HIFFS(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;

  // Buffers, the limit check, the map block numbers and the host's program list.
  u32 Initialize() override;
  // The replacement of a listed block; the map blocks to their tail blocks.
  void BlockNumTranslate(u32 blk, u32* phys) override;
  u32 NumBlocksProgGet() override;  // min(m_dev_blocks, m_img_blocks)
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  // The image page; page 0 of the map blocks from the socket's sector page.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  // The base checks, then the map blocks' places, the replacements and the sectors.
  bool BadBlocksReadNotify() override;
  ~BBMgr_TD_HIFFS() override;

  u32 mapImageBlock1 = 0;
  u32 mapImageBlock2 = 0;
  u32 tailStart = 0;
  u32 m_Map_PhyBlk_1[kMaxSockets] = {};
  u32 m_Map_PhyBlk_2[kMaxSockets] = {};
  bbm::kit::PageBuffers mapPage1;
  bbm::kit::PageBuffers mapPage2;

 private:
  // Socket s's sector into mapPage2[s] (flag 1) and mapPage1[s] (flag 0).
  void BuildSectors(u32 s);
};
