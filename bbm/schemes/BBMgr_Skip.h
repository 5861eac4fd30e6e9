// BBMgr_Skip ("Skip Bad Blocks"): image block n goes to the (n+1)-th good block of each device.
// It is also the base of a large family of schemes, which inherit its counts and its
// translation and often change only the first block (the three-argument BlockNumTranslate).
#pragma once

#include "bbm/kit/skip.h"
#include "bbm/scheme_registration.h"

class BBMgr_Skip : public bbm::kit::SkipRules<BBMgr_Skip> {
 public:
  using SkipRules::SkipRules;
  BBM_SCHEME_MEMBERS;
  ~BBMgr_Skip() override;
};
