// BBMgr_QMP_v21_En_with_BB_Limitation ("QMP v21 En with BB Limitation"): the QMP v2.1
// arrangement (partitions numbered from 0, an image header of "QMP Data Offset" words of whole
// blocks, partition j's data at image blocks D + Start ..), maps preset to 0xFFFFFFFF, and up to
// sixteen special areas ("BBL Partition N Start/End/Maximum Num of BB Allowed"): area N goes with
// partition N - 1, and a socket with more bad blocks in it than allowed fails. An area whose keys
// are absent is not used (Start and End 0xFFFFFFFF, no limit).
#pragma once

#include "bbm/kit/bb_limit_areas.h"
#include "bbm/kit/qmp_offset.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_QMP_v21_En_with_BB_Limitation
    : public bbm::kit::QmpOffsetLayout<BBMgr_QMP_v21_En_with_BB_Limitation, BBMgr_Qualcomm> {
 public:
  static constexpr u32 kAreas = 16;

  using QmpOffsetLayout::QmpOffsetLayout;
  BBM_SCHEME_MEMBERS;

  // The special areas, the count, the offset and the partitions, the selection, the maps and
  // (first call) the mark list.
  u32 Initialize() override;
  // The walk; per partition first its special area's limit.
  bool MapBlocks();

  // Special area N as entry N - 1: start, end, and the most bad blocks allowed as length;
  // m_bbl.bad[s][j] the bad blocks of socket s in area j.
  bbm::kit::LimitAreas m_bbl{kAreas};
};
