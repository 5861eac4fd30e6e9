// BBMgr_MPF_IECC ("MPF IECC"): a whole-device image laid into up to 16 partitions. Partition i
// ("QMP Partition <i+1> Start", "... End", "... Length", all required) is the window of device
// blocks [Start, End] whose first Length image blocks are programmed into the window's good
// blocks in ascending order; blocks outside the partitions translate to themselves, and only the
// partitions' data blocks are selected. The device's on-chip ECC is asked for from "Internal ECC
// Starting Block #" to the device end. The scan gets a 64-word special mark list and the table
// style (its table pages are the last four blocks' first pages).
//
// Members other schemes of the family read: m_parts (windows and parameter names),
// m_block_map_p (per-socket maps, m_block_map_p.bad(s, i)), m_num_partitions,
// m_iecc_start_block, m_debug_msgs, m_special_mark_p.
#pragma once

#include "bbm/kit/qmp_core.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_MPF_IECC : public bbm::kit::QmpCore<BBMgr_MPF_IECC, BBMgr_Qualcomm> {
 public:
  using QmpCore::QmpCore;
  BBM_SCHEME_MEMBERS;

  // The banner, then the core: the partition keys and their four checks, the selection of the
  // partitions' data, the maps and, on the first call, the mark list.
  u32 Initialize() override;
  // The framework's checks, the maps, then the partition table of each active socket and where
  // each socket's bad blocks went. True when the host asked to stop.
  bool BadBlocksReadNotify() override { return NotifyAndLog(bbm::kit::SameBlock::kNumber); }
  // Index 0-3: page 0 of block m_dev_blocks - 4 + index.
  int BB_TableQueryPage(int index, int& block, int& page) override;
  // 15 (on-chip ECC expected) from m_iecc_start_block on.
  u32 QueryExpOnChipECCState(int block) override;

  // Rebuilds the four maps: identity outside the partitions, each window walked past its bad
  // blocks; a window short of good blocks fails its socket. True when the host asked to stop.
  bool MapBlocks();

  u32 m_iecc_start_block = 0;  // "Internal ECC Starting Block #"
  u32 m_debug_msgs = 1;        // "Debug Messages in Eventlog"
};
