#include "bbm/schemes/BBMgr_None.h"

#include <algorithm>

BBMgr_None::BBMgr_None(BBM_CTOR_PARAMS) : BadBlockMgr(BBM_CTOR_ARGS) {
  u32 offset = 0;
  if (m_api_p && m_api_p->ParamValueGet("Bad Block Marker Offset", &offset) && offset == 1) {
    if (m_page_size != 2048)
      Raise(553, __LINE__, kSchemeFile, "Invalid setting for \"BB Marker Offset\"");
    m_bb_mark_offset = 48;
  }
}

BBM_SCHEME_DTOR(BBMgr_None)

void BBMgr_None::BlockNumTranslate(u32 blk, u32* phys) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = blk;
}

u32 BBMgr_None::NumBlocksProgGet() { return std::min(m_dev_blocks, m_img_blocks); }

u32 BBMgr_None::NumBlocksReadGet() { return m_img_blocks; }

bool BBMgr_None::BadBlocksReadNotify() { return false; }

BBM_SCHEME(BBMgr_None, "None", 0, "BBMgr_None");
