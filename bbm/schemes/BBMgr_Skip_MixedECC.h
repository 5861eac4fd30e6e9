// BBMgr_Skip_MixedECC ("Skip with mixed ECC"): the QMP partition template (partition keys with
// the End check only, the gaps around the partitions' data deselected from entry 16 down, maps
// preset to 0xFFFFFFFF and walked window by window) on a device split into two ECC regions: the
// first partition without the device's on-chip ECC, everything from the second partition's Start
// on with it.
#pragma once

#include "bbm/kit/qmp_template.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_Skip_MixedECC : public bbm::kit::QmpTemplate<BBMgr_Skip_MixedECC, BBMgr_Qualcomm> {
 public:
  static constexpr u32 kPartitions = 16;
  static constexpr const bbm::kit::PartitionFormat& kKeys = bbm::kit::kQmpKeys;

  using QmpTemplate::QmpTemplate;
  BBM_SCHEME_MEMBERS;

  // The template's keys, gaps and maps; on the first call the bus width check.
  u32 Initialize() override;
  // The image page, for all sockets.
  int PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  // 15 (on-chip ECC expected) from the second partition's Start on (never when it is not used).
  u32 QueryExpOnChipECCState(int block) override;

 private:
  bool m_width_checked = false;
};
