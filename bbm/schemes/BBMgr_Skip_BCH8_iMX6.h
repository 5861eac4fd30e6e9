// BBMgr_Skip_BCH8_iMX6 ("Skip BCH8 iMX6"): an image of up to sixteen partitions laid block by
// block into each device, every partition skipping the socket's bad blocks inside its window
// ("QMP Partition %d Start" .. "End", the first "Length" blocks holding data). The host is told
// which blocks lie outside the partitions' data (they receive nothing); a window with more bad
// blocks than it can spare fails its socket. No boot tables and no spare content of its own:
// every page is the image's. The partition template of bbm/kit/qmp_template.h, with the layout
// check the selection and the walks need.
#pragma once

#include "bbm/kit/qmp_template.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_Skip_BCH8_iMX6 : public bbm::kit::QmpTemplate<BBMgr_Skip_BCH8_iMX6, BBMgr_Qualcomm> {
 public:
  static constexpr u32 kPartitions = 16;
  static constexpr const bbm::kit::PartitionFormat& kKeys = bbm::kit::kQmpKeys;

  using QmpTemplate::QmpTemplate;
  BBM_SCHEME_MEMBERS;

  // The 48 partition parameters (the End check), the layout check, the blocks outside the
  // partitions' data deselected (one BlockSelectDone per index from 15 down to 0), the maps.
  u32 Initialize() override;
  ~BBMgr_Skip_BCH8_iMX6() override;
};
