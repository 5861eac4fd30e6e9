// BBMgr_MTK_WCT_V306 ("MTK WCT/SE2/CS5 Style V306", 185): the V306 revision of the MTK WCT/SE2/CS5
// layout (bbm/kit/mtk_wct.h): B-image partitions, partitions whose block order is rotated, the
// ex-header patched where it lies in the image pages, the replacement records refilled for each new
// set of devices. It writes no debug lines of its own.
#pragma once

#include "bbm/kit/mtk_wct.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_MTK_WCT_V306 : public BBMgr_Qualcomm {
 public:
  using BBMgr_Qualcomm::BBMgr_Qualcomm;
  BBM_SCHEME_MEMBERS;

  // Features, partitions, buffers and the host's program list.
  u32 Initialize() override;
  // The socket's map; an image block without a place goes to the device's last block.
  void BlockNumTranslate(u32 blk, u32* phys) override;
  using BBMgr_Qualcomm::BlockNumTranslate;
  u32 NumBlocksProgGet() override;  // m_dev_blocks - m_blk_bad_max
  // The patched pages per socket; every other page is the image's.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  // The base's notification, then the replacement records all erased (FMD5).
  void NewDevicesNotify() override;
  // The base checks, the file-system allowance, then the maps.
  bool BadBlocksReadNotify() override;
  ~BBMgr_MTK_WCT_V306() override;

  bbm::kit::WctLayout m_wct{*this, kSchemeFile, true};
};
