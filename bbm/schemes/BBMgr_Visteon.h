// BBMgr_Visteon ("BBM_Visteon"): the Humax partition scheme with 256 partition entries ("QMP
// Partition 1 Start" .. "QMP Partition 256 Length", all required).
#pragma once

#include "bbm/kit/qmp_template.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_Visteon : public bbm::kit::QmpTemplate<BBMgr_Visteon, BBMgr_Qualcomm> {
 public:
  static constexpr u32 kPartitions = 256;
  static constexpr const bbm::kit::PartitionFormat& kKeys = bbm::kit::kQmpKeys;

  using QmpTemplate::QmpTemplate;
  BBM_SCHEME_MEMBERS;

  // The template's keys, gaps and maps; on the first call the mark list.
  u32 Initialize() override;
  bool HasSpecialBBmark() override { return true; }
  ~BBMgr_Visteon() override;
};
