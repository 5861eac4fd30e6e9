// BBMgr_HumaxHDRMPF ("Humax Multiple Partition style"): the QMP partition template with a
// special mark list of one entry per spare byte (main areas of 512, 2048 and 4096 bytes), built
// from "Special BB Mark Valid", "Bad Block Marker Offset" and "Bad Block Mark Masks".
#pragma once

#include "bbm/kit/qmp_template.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_HumaxHDRMPF : public bbm::kit::QmpTemplate<BBMgr_HumaxHDRMPF, BBMgr_Qualcomm> {
 public:
  static constexpr u32 kPartitions = 16;
  static constexpr const bbm::kit::PartitionFormat& kKeys = bbm::kit::kQmpKeys;

  using QmpTemplate::QmpTemplate;
  BBM_SCHEME_MEMBERS;

  // The template's keys, gaps and maps; on the first call the mark list.
  u32 Initialize() override;
  bool HasSpecialBBmark() override { return true; }
};
