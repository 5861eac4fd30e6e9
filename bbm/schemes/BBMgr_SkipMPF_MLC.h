// BBMgr_SkipMPF_MLC ("Multiple Parition Skip for MLC", 153): the sixteen-partition layout of the
// generic multiple-partition scheme ("QMP Partition <n> Start", "... End", "... Length", in
// blocks; each partition's data in its own window's good blocks), with only the partitions' data
// selected for programming (the gaps below each window and the device behind the last data are
// deselected), a 64-entry special mark list shaped by host parameters, and the MLC blank-page
// rule: while the host programs, an image page that is blank (all 0xFF) is programmed on no
// socket, so it stays erased.
#pragma once

#include <vector>

#include "bbm/kit/blank_page.h"
#include "bbm/kit/partition_formats.h"
#include "bbm/kit/partition_scheme.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_SkipMPF_MLC : public bbm::kit::PartitionMapLayout<BBMgr_SkipMPF_MLC, BBMgr_Qualcomm> {
 public:
  static constexpr u32 kPartitions = 16;

  BBMgr_SkipMPF_MLC(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;

  // Reads the 48 partition parameters, deselects the gaps (one BlockSelectDone per partition
  // index, from 15 down to 0), obtains the maps and the mark list.
  u32 Initialize() override;
  // The image page; on a program job a blank page gets no data for any socket.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  bool HasSpecialBBmark() override { return true; }
  ~BBMgr_SkipMPF_MLC() override;

  // Rebuilds the four maps; a Length above its window or a window with too few good blocks
  // fails its socket ("Not enough blocks in partition %d on DUT%d \n"). True when the host asked
  // to stop.
  bool MapBlocks();
  bool IsPartitionUsed(u32 i) const { return i < kPartitions && m_parts[i].used(); }

  std::vector<u32> m_part_gap = std::vector<u32>(kPartitions, 0);  // blocks deselected below i
  bbm::kit::BlankPageRule m_blank_page_p;
  bbm::kit::PartitionSet m_parts{bbm::kit::kQmpPartitions, kPartitions};
};
