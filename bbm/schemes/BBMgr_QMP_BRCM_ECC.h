// BBMgr_QMP_BRCM_ECC ("QMP with BRCM ECC"): the Qualcomm sixteen-partition scheme under a name of
// its own, for images that already carry the Broadcom page ECC: every page, data and spare
// area, comes from the image unchanged. It adds only debug-console lines at construction,
// Initialize and destruction.
#pragma once

#include "bbm/schemes/BBMgr_QualcommMPF.h"

class BBMgr_QMP_BRCM_ECC : public BBMgr_QualcommMPF {
 public:
  BBMgr_QMP_BRCM_ECC(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;

  u32 Initialize() override;
  ~BBMgr_QMP_BRCM_ECC() override;
};
