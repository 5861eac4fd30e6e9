/*
 * Every socket gets the same block number the image uses, and the bad-block step returns false
 * without reading a list.
 */
#include "bbm/schemes/BBMgr_None.h"

#include <algorithm>

#include "bbm/kit/marker_offset.h"

BBMgr_None::BBMgr_None(BBM_CTOR_PARAMS) : BadBlockMgr(BBM_CTOR_ARGS) {
  bbm::kit::ApplyMarkerOffsetParam(*this, kSchemeFile);
}

BBM_SCHEME_DTOR(BBMgr_None)

void BBMgr_None::BlockNumTranslate(u32 blk, u32* phys) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = blk;
}

u32 BBMgr_None::NumBlocksProgGet() { return std::min(m_dev_blocks, m_img_blocks); }

// Unlike the program count, this one is not capped at m_dev_blocks.
u32 BBMgr_None::NumBlocksReadGet() { return m_img_blocks; }

bool BBMgr_None::BadBlocksReadNotify() { return false; }

BBM_SCHEME(BBMgr_None, "None", 0, "BBMgr_None");
