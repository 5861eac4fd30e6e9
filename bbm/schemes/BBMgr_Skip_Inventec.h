// BBMgr_Skip_Inventec ("Skip_Inventec"): the plain skip layout on large-page devices, with
// blocks 0 to 9 required good: a bad block there fails its socket as soon as the scan reports
// it. The scheme keeps a special bad-block mark list that the scan does not use
// (HasSpecialBBmark is false).
#pragma once

#include "bbm/kit/mark_list.h"
#include "bbm/kit/skip.h"
#include "bbm/scheme_registration.h"

class BBMgr_Skip_Inventec : public bbm::kit::SkipRules<BBMgr_Skip_Inventec> {
 public:
  BBMgr_Skip_Inventec(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;

  // The base Initialize, the spare-size check, the good area and the mark list (once).
  u32 Initialize() override;
  // Blocks of the good area fail their socket and are not listed; others are listed without
  // being counted as found. 1 when the host asked to stop.
  int ReportBadBlock(u16 socketMask, u32 blk) override;
  bool HasSpecialBBmark() override { return false; }
  u16* GetSpecialBBmark() override { return m_special_mark_p.get(); }
  ~BBMgr_Skip_Inventec() override;

  u32 m_good_area_start;                // first block that must be good: 0
  u32 m_good_area_count;                // blocks that must be good: 10
  bbm::kit::MarkList m_special_mark_p;  // one code per spare word
};
