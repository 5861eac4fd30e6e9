// BBMgr_HumaxHDRMPF ("Humax Multiple Partition style"): the QMP partition template with a
// special mark list of one entry per spare byte (main areas of 512, 2048 and 4096 bytes), built
// from "Special BB Mark Valid", "Bad Block Marker Offset" and "Bad Block Mark Masks".
#pragma once

#include "bbm/kit/qmp_spare_marks.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_HumaxHDRMPF : public bbm::kit::QmpSpareMarkTemplate<BBMgr_HumaxHDRMPF, BBMgr_Qualcomm> {
 public:
  using QmpSpareMarkTemplate::QmpSpareMarkTemplate;
  BBM_SCHEME_MEMBERS;
};
