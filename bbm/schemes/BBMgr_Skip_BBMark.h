// BBMgr_Skip_BBMark ("Skip with Specail Bad Block Mark"): the plain skip layout, with a special
// bad-block mark list built from the host parameters "Bad Block Marker Offset" and "Bad Block
// Mark Masks": the scan tests spare words 0, 5 and the offset of a block's mark pages (their low
// byte on an 8-bit bus; on a 16-bit bus the whole word, or one of its bytes by the masks).
#pragma once

#include "bbm/kit/mark_list.h"
#include "bbm/kit/skip.h"
#include "bbm/scheme_registration.h"

class BBMgr_Skip_BBMark : public bbm::kit::SkipRules<BBMgr_Skip_BBMark> {
 public:
  using SkipRules::SkipRules;
  BBM_SCHEME_MEMBERS;

  // The base Initialize, then the mark list (once).
  u32 Initialize() override;
  bool HasSpecialBBmark() override { return true; }
  u16* GetSpecialBBmark() override { return m_special_mark_p.get(); }
  ~BBMgr_Skip_BBMark() override;

  bbm::kit::MarkList m_special_mark_p;  // 32 codes; empty when the host gave no memory
};
