#include "bbm/schemes/BBMgr_Skip_BCH4_7B.h"

BBM_SCHEME_DTOR(BBMgr_Skip_BCH4_7B)

int BBMgr_Skip_BCH4_7B::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                    ImagePageInfo& info) {
  if (blk >= NumBlocksProgGet() || page >= m_pages_per_block) Raise(40, __LINE__, kSchemeFile);
  mode = common;
  return BadBlockMgr::PageDataGet(blk, page, mode, data, info);
}

BBM_SCHEME(BBMgr_Skip_BCH4_7B, "Skip MPF BCH4 7B", 0x15b, "BBMgr_Skip_MPF_BCH4_7B");
