#include "bbm/schemes/BBMgr_MTK_WCT_V306.h"

BBMgr_MTK_WCT_V306::~BBMgr_MTK_WCT_V306() = default;  // no line of its own

u32 BBMgr_MTK_WCT_V306::Initialize() {
  m_wct.Initialize();
  return 0;
}

void BBMgr_MTK_WCT_V306::BlockNumTranslate(u32 blk, u32* phys) { m_wct.Translate(blk, phys); }

u32 BBMgr_MTK_WCT_V306::NumBlocksProgGet() { return m_dev_blocks - m_blk_bad_max; }

int BBMgr_MTK_WCT_V306::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                    ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  m_wct.PageData(blk, page, mode, data);
  return 0;
}

void BBMgr_MTK_WCT_V306::NewDevicesNotify() {
  BadBlockMgr::NewDevicesNotify();
  m_wct.NewDevicesNotify();
}

bool BBMgr_MTK_WCT_V306::BadBlocksReadNotify() { return m_wct.BadBlocksReadNotify(); }

BBM_SCHEME(BBMgr_MTK_WCT_V306, "MTK WCT/SE2/CS5 Style V306", 185, "BBMgr_MTK_WCT_V306");
