#include "bbm/schemes/BBMgr_MTK_WCT_V306.h"

BBMgr_MTK_WCT_V306::~BBMgr_MTK_WCT_V306() = default;  // no line of its own

BBM_SCHEME(BBMgr_MTK_WCT_V306, "MTK WCT/SE2/CS5 Style V306", 185, "BBMgr_MTK_WCT_V306");
