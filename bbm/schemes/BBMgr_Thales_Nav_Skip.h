// BBMgr_Thales_Nav_Skip ("Thales Navigation Skip"): the plain skip layout for navigation
// devices: image block n goes to the (n+1)-th good block of each socket, and at most the device
// less its bad-block allowance is programmed.
#pragma once

#include "bbm/kit/skip.h"
#include "bbm/scheme_registration.h"

class BBMgr_Thales_Nav_Skip : public bbm::kit::SkipRules<BBMgr_Thales_Nav_Skip> {
 public:
  using SkipRules::SkipRules;
  BBM_SCHEME_MEMBERS;
  ~BBMgr_Thales_Nav_Skip() override;
};
