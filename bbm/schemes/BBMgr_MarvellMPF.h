// MarvellMPF ("Marvell Multiple Partition style"): the QMP partition template under the keys
// "MMP Partition <n> Start", "... End", "... Length", with a fixed special mark list for devices
// with a 224-byte spare area whose factory marks sit in spare bytes 0 and 90 (words 0 and 45 on
// a 16-bit bus): a block is bad only when neither reads erased.
#pragma once

#include "bbm/kit/qmp_template.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class MarvellMPF : public bbm::kit::QmpTemplate<MarvellMPF, BBMgr_Qualcomm> {
 public:
  static constexpr u32 kPartitions = 16;
  static constexpr const bbm::kit::PartitionFormat& kKeys = bbm::kit::kMmpKeys;

  using QmpTemplate::QmpTemplate;
  BBM_SCHEME_MEMBERS;

  // The template's keys, gaps and maps; on the first call the mark list.
  u32 Initialize() override;
  bool HasSpecialBBmark() override { return true; }
};
