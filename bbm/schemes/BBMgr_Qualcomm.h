// BBMgr_Qualcomm ("Qualcomm MSM6100 style"): the plain skip layout (image block n in the
// (n+1)-th good block of each device) under the name of the Qualcomm family.
//
// It is the common base of the Qualcomm-style schemes (the multiple-partition and EFS schemes and
// many more), which rely on exactly this: the constructor passes the fourteen values to
// BBMgr_Skip unchanged, the class adds no data (a derived class's members follow the BadBlockMgr
// members), NewImageDataNotify does nothing, and the destructor prints its line before
// BBMgr_Skip's. Everything else (the translation, the counts, the three-argument walk with its
// error 40) is BBMgr_Skip's.
#pragma once

#include "bbm/schemes/BBMgr_Skip.h"

class BBMgr_Qualcomm : public BBMgr_Skip {
 public:
  using BBMgr_Skip::BBMgr_Skip;
  BBM_SCHEME_MEMBERS;

  // Loading new image data changes nothing.
  void NewImageDataNotify() override {}
  ~BBMgr_Qualcomm() override;
};
