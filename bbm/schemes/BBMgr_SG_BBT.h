// BBMgr_SG_BBT ("Skip_SG_BBT", 227): the image skips bad blocks from block 0 up; each socket's
// bad-block table goes twice into the two highest good blocks of its device (copy 0 into the
// highest, copy 1 into the next lower one), each copy a header page and a page of 2-bit block
// states, with a software 1-bit code in the spare area unless "Hardware ECC" is set. The table
// pages are built in the host work space (bbm/kit/two_copy_bbt.h). Pages of 2048 data words.
// Image blocks D - max .. D - 3 go to no block on any socket: an image holding data there is
// refused (553) rather than programmed without it.
#pragma once

#include "bbm/kit/host_mem.h"
#include "bbm/kit/two_copy_bbt.h"
#include "bbm/schemes/BBMgr_Skip.h"

class BBMgr_SG_BBT : public BBMgr_Skip {
 public:
  BBMgr_SG_BBT(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;

  u32 Initialize() override;
  // phys[s] = m_blockMap[s][block] (0xFFFFFFFF past the maps).
  void BlockNumTranslate(u32 block, u32* phys) override;
  using BBMgr_Skip::BlockNumTranslate;
  u32 NumBlocksProgGet() override { return m_dev_blocks; }
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  // Pages 0 and 1 of image blocks D - 1 and D - 2 from the tables, else the image page.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  void NewDevicesNotify() override;
  // The base checks, the maps and the tables; true when either asked to stop.
  bool BadBlocksReadNotify() override;
  ~BBMgr_SG_BBT() override;

  u32 m_pageDataSize;
  u32 m_pageSpareSize;
  u32 m_pageSize;
  u32 m_blockSize;
  bbm::kit::PerSocket<bbm::kit::BlockMap> m_blockMap;
  u32 m_hardwareEcc = 0;
  bbm::kit::TwoCopyBbt m_bbt;
};
