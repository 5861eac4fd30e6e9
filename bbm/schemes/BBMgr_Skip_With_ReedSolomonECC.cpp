#include "bbm/schemes/BBMgr_Skip_With_ReedSolomonECC.h"

#include <algorithm>

#include "bbm/kit/map_lookup.h"
#include "bbm/kit/spare_layout.h"

u32 BBMgr_Skip_With_ReedSolomonECC::Initialize() {
  BadBlockMgr::Initialize();
  u32 value = 0;
  if (m_api_p->ParamValueGet("BB: mark position", &value))
    m_markPosition = value == 0x0FFFFFFFu ? 0 : value;
  if (!bbm::kit::AllocPageBuffers(m_pageBuf, m_api_p, m_page_sz_bytes, 0x00))
    Raise(553, __LINE__, kSchemeFile, "Allocation of page buffers Failed.");
  m_lastBlock = static_cast<u16>(NumBlocksProgGet() - 1);
  return 0;
}

u32 BBMgr_Skip_With_ReedSolomonECC::NumBlocksProgGet() {
  return std::min(m_img_blocks, m_dev_blocks - m_blk_bad_max) + 1;
}

int BBMgr_Skip_With_ReedSolomonECC::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                                ImagePageInfo& info) {
  // The one block more than the skip capacity lies past a shorter image: nothing to program.
  if (PastImage(blk)) {
    mode = common;
    bbm::kit::NoPage(data);
    return 0;
  }
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  mode = common;
  return 0;
}

int BBMgr_Skip_With_ReedSolomonECC::PageDataGetRead(u32 blk, u32 page, u8*& data,
                                                    ImagePageInfo& info) {
  if (PastImage(blk)) {
    data = nullptr;
    return 0;
  }
  return BadBlockMgr::PageDataGetRead(blk, page, data, info);
}

bool BBMgr_Skip_With_ReedSolomonECC::BadBlocksReadNotify() {
  const bool stop = BadBlockMgr::BadBlocksReadNotify();
  u32 fill = 0;
  m_api_p->ParamValueGet("Fill00 to Initial BB", &fill);
  m_bSetBBTable = 1;
  LM_Phapi::fc_printf("m_bSetBBTable = %d\n", 1);
  return stop;
}

void BBMgr_Skip_With_ReedSolomonECC::BlockNumTranslate(u32 blk, u32* phys, u32 from) {
  const u32 past = bbm::kit::SkipTranslate(*this, blk, phys, from);
  if (!past) return;
  // The extra block past a shorter image carries nothing: where its walk runs past the device
  // it has no block, and the job goes on.
  if (!PastImage(blk)) Raise(40, __LINE__, kSchemeFile);
  for (u32 s = 0; s < kMaxSockets; ++s)
    if (past & (1u << s)) phys[s] = bbm::kit::kNoBlock;
}

void BBMgr_Skip_With_ReedSolomonECC::SwapBuff(u8* buf, u32 count) {
  if (buf) bbm::kit::SwapPairs(buf, count);
}

BBM_SCHEME(BBMgr_Skip_With_ReedSolomonECC, "Skip With ReedSolomonECC", 242,
           "BBMgr_Skip_With_ReedSolomonECC");
