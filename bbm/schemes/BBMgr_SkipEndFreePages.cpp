#include "bbm/schemes/BBMgr_SkipEndFreePages.h"

#include <algorithm>

BBM_SCHEME_DTOR(BBMgr_SkipEndFreePages)

u32 BBMgr_SkipEndFreePages::Initialize() {
  m_lastprogblk = kNone;
  m_lastprogpage = kNone;
  return BadBlockMgr::Initialize();
}

bool BBMgr_SkipEndFreePages::IsLastProgBlk(u32 block) {
  if (!m_api_p->BlockSelected(1, block)) return true;
  for (u32 b = block + 1; b < m_dev_blocks && b > block; ++b)
    if (m_api_p->BlockSelected(1, b)) return false;
  return true;
}

bool BBMgr_SkipEndFreePages::IsPageFree(u32 block, u32 page, DATA_MODE_E& mode, u8** data,
                                        ImagePageInfo& info) {
  mode = common;
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  const u8* p = data[0];
  return std::all_of(p, p + m_mainarea_sz_bytes, [](u8 b) { return b == 0xFF; });
}

u32 BBMgr_SkipEndFreePages::GetLastProgPage(u32 block, u32, DATA_MODE_E& mode, u8** data,
                                            ImagePageInfo& info) {
  // The first page from which every page to the end is free, found from the end: the search
  // stops at the last page that holds data.
  u32 first_free = m_pages_per_block;
  while (first_free > 0 && IsPageFree(block, first_free - 1, mode, data, info)) --first_free;
  if (first_free == 0 || first_free == m_pages_per_block) return kNone;
  return first_free - 1;
}

int BBMgr_SkipEndFreePages::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                        ImagePageInfo& info) {
  mode = common;
  if (m_lastprogblk == kNone && IsLastProgBlk(blk)) {
    m_lastprogblk = blk;
    m_lastprogpage = GetLastProgPage(blk, page, mode, data, info);
    LM_Phapi::fc_printf("m_lastprogblk = %X, m_lastprogpage = %X\n", m_lastprogblk, m_lastprogpage);
  }
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  if (blk >= m_lastprogblk && page > m_lastprogpage) bbm::kit::NoPage(data);
  return 0;
}

BBM_SCHEME(BBMgr_SkipEndFreePages, "Skip End Free Pages", 0x155, "BBMgr_Skip_EndFreePages");
