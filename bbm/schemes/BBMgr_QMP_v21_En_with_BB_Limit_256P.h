// BBMgr_QMP_v21_En_with_BB_Limit_256P ("QMP v21 En with BB Limitation 256P"): the QMP v2.1
// arrangement ("QMP Max Partitions" partitions, at most 256, numbered from 0; an image header
// of "QMP Data Offset" words of whole blocks; partition j's data at image blocks header + Start
// ..), each window skipping its socket's bad blocks ("Not enough blocks in partition %d on
// DUT%d \n" when too few remain), and up to 256 special areas ("BBL Partition N Start/End/Maximum
// Num of BB Allowed"): a socket with more bad blocks in a given area than it allows fails. The
// scan gets the 64-entry mark list of "BB Mark position". The pages are the image's.
#pragma once

#include "bbm/kit/bb_limit_areas.h"
#include "bbm/kit/qmp_offset.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_QMP_v21_En_with_BB_Limit_256P
    : public bbm::kit::QmpOffsetLayout<BBMgr_QMP_v21_En_with_BB_Limit_256P, BBMgr_Qualcomm> {
 public:
  static constexpr u32 kAreas = 256;
  static constexpr u32 kMaxPartitions = 256;

  using QmpOffsetLayout::QmpOffsetLayout;
  BBM_SCHEME_MEMBERS;

  // The special areas, the count, the offset (its header blocks deselected), the partitions,
  // the selection of their data (one BlockSelectDone), the maps and (first call) the mark list.
  u32 Initialize() override;
  // The walk; per used partition j first special area j's limit, and after each socket's walks
  // every other given area's.
  bool MapBlocks();
  ~BBMgr_QMP_v21_En_with_BB_Limit_256P() override;

  // Special area N as entry N - 1: start, end, and the most bad blocks allowed as length.
  bbm::kit::LimitAreas m_bbl{kAreas};
};
