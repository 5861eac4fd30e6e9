// BBMgr_MTK_WCT ("MTK WCT/SE2/CS5 Style", 178): the MTK WCT/SE2/CS5 layout (bbm/kit/mtk_wct.h):
// boot area, up to 16 code partitions and an optional FMD4 or FMD5 file system, laid per socket
// into a block map after the bad-block scan; the pages that carry block numbers are patched with
// the socket's map. An image block without a place goes to the device's last block.
#pragma once

#include "bbm/kit/mtk_wct.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_MTK_WCT : public bbm::kit::WctRules<BBMgr_MTK_WCT, BBMgr_Qualcomm, false> {
 public:
  using WctRules::WctRules;
  BBM_SCHEME_MEMBERS;
  ~BBMgr_MTK_WCT() override;
};
