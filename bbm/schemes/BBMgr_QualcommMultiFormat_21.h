// BBMgr_QualcommMultiFormat_21 ("Qualcomm Multi PartFormat 2.1"): the QMP v2.1 arrangement of the
// limitation scheme without its special areas, with a header one block shorter than "QMP Data
// Offset" (D = offset in blocks - 1, so an offset of one block puts the data at Start), partition
// Lengths taken modulo 2^31, and log lines for the values read.
#pragma once

#include "bbm/kit/qmp_offset.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_QualcommMultiFormat_21
    : public bbm::kit::QmpOffsetLayout<BBMgr_QualcommMultiFormat_21, BBMgr_Qualcomm> {
 public:
  using QmpOffsetLayout::QmpOffsetLayout;
  BBM_SCHEME_MEMBERS;

  // The count and the offset (logged), the partitions (each Length logged), the selection, the
  // maps and (first call) the mark list. An offset of 0 leaves no header block to count down
  // from: error 553.
  u32 Initialize() override;
  bool MapBlocks() { return MapPartitions({}); }
};
