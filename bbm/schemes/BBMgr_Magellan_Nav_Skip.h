// BBMgr_Magellan_Nav_Skip ("Magellan Navigation large blocks"): the plain skip layout, with a
// special bad-block mark list for large-page devices on an 8-bit bus: the scan tests the low
// byte of spare word 5 of a block's mark pages.
#pragma once

#include "bbm/kit/mark_list.h"
#include "bbm/kit/skip.h"
#include "bbm/scheme_registration.h"

class BBMgr_Magellan_Nav_Skip : public bbm::kit::SkipRules<BBMgr_Magellan_Nav_Skip> {
 public:
  using SkipRules::SkipRules;
  BBM_SCHEME_MEMBERS;

  // Builds the mark list (once), then the base Initialize.
  u32 Initialize() override;
  bool HasSpecialBBmark() override { return true; }
  u16* GetSpecialBBmark() override { return m_special_mark_p.get(); }
  ~BBMgr_Magellan_Nav_Skip() override;

  bbm::kit::MarkList m_special_mark_p;  // 64 codes; empty when the host gave no memory
};
