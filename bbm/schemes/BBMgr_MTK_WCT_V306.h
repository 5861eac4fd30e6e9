// BBMgr_MTK_WCT_V306 ("MTK WCT/SE2/CS5 Style V306", 185): the V306 revision of the MTK WCT/SE2/CS5
// layout (bbm/kit/mtk_wct.h): B-image partitions, partitions whose block order is rotated, the
// ex-header patched where it lies in the image pages, the replacement records refilled for each new
// set of devices. It writes no debug lines of its own.
#pragma once

#include "bbm/kit/mtk_wct.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_MTK_WCT_V306 : public bbm::kit::WctRules<BBMgr_MTK_WCT_V306, BBMgr_Qualcomm, true> {
 public:
  using WctRules::WctRules;
  BBM_SCHEME_MEMBERS;
  ~BBMgr_MTK_WCT_V306() override;
};
