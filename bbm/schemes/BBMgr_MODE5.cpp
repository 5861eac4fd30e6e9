#include "bbm/schemes/BBMgr_MODE5.h"

BBM_SCHEME_DTOR(BBMgr_MODE5)

u32 BBMgr_MODE5::Initialize() {
  TableBlockLayout::Initialize();
  const u32 table = NumBlocksProgGet() - 1;
  m_api_p->BlockSelect(1, table, 1);
  m_api_p->BlockSelect(0, table, 1);
  m_api_p->BlockSelectDone();
  return 0;
}

u32 BBMgr_MODE5::NumBlocksProgGet() {
  if (m_img_blocks < Available()) return m_img_blocks;
  return Available() + (m_blocksOffset == 0 ? 1 : 0);
}

BBM_SCHEME(BBMgr_MODE5, "Techsonic Mode5 style", 72, "BBMgr_MODE5");
