// BBMgr_Skip_Monahans_ECC ("Skip With Monahans ECC"): the skip layout on BadBlockMgr itself:
// image block n in the (n+1)-th good block of each device, every page from the image. The ECC
// the name refers to is in the image already.
#pragma once

#include "bbm/kit/skip.h"
#include "bbm/scheme_registration.h"

class BBMgr_Skip_Monahans_ECC : public bbm::kit::SkipRules<BBMgr_Skip_Monahans_ECC> {
 public:
  using SkipRules::SkipRules;
  BBM_SCHEME_MEMBERS;
  ~BBMgr_Skip_Monahans_ECC() override;
};
