// BBMgr_MPF_DaVinci ("MPF - Davinci"): the MPF IECC partition layout with a boot area at the
// start of the device. The first two partitions keep every block on its own number (a bad block
// there is not skipped); below "Kernel Block #" the pages of a block that is bad on a socket are
// withheld from that socket; the image's block 1 must carry the boot loader's signature. No
// on-chip ECC is requested and the blank check skips what is withheld.
#pragma once

#include "bbm/kit/qmp_core.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_MPF_DaVinci : public bbm::kit::QmpCore<BBMgr_MPF_DaVinci, BBMgr_Qualcomm> {
 public:
  static constexpr u32 kBootEntries = 2;

  using QmpCore::QmpCore;
  BBM_SCHEME_MEMBERS;

  // The banner, then as MPF IECC: the partition keys and their checks, the data selection, the
  // maps and the mark list.
  u32 Initialize() override;
  // The image page; in the boot area (blocks below m_kernel_block) the signature check of block
  // 1 and nothing for a socket whose block is bad.
  int PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  // The framework's checks, the maps, the partition tables and the moved bad blocks.
  bool BadBlocksReadNotify() override;
  u32 GetNumBlocksPreProg() override { return 0; }
  bool BBMDisturbBlankCheck() override { return true; }

  // Rebuilds the four maps: identity outside the partitions, the boot partitions kept in place,
  // the others walked past their bad blocks. True when the host asked to stop.
  bool MapBlocks();

  u32 m_kernel_block = 50;  // "Kernel Block #": the first block outside the boot area
  u32 m_debug_msgs = 1;     // "Debug Messages in Eventlog"
};
