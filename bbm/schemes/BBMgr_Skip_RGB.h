// BBMgr_Skip_RGB ("Skip with Required Good Blocks"): the plain skip layout on large-page
// devices, with a range of blocks that must be free of bad blocks ("Required good block area:
// Start block" and "... Number of blocks"): a bad block inside it fails its socket as soon as
// the scan reports it. The scheme keeps a special bad-block mark list that the scan does not
// use (HasSpecialBBmark is false).
#pragma once

#include "bbm/kit/mark_list.h"
#include "bbm/kit/skip.h"
#include "bbm/scheme_registration.h"

class BBMgr_Skip_RGB : public bbm::kit::SkipRules<BBMgr_Skip_RGB> {
 public:
  BBMgr_Skip_RGB(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;

  // The base Initialize, the spare-size check, the range (mandatory) and the mark list (once).
  u32 Initialize() override;
  // Blocks of the range fail their socket and are not listed; others are listed as the base
  // lists them. 1 when the host asked to stop.
  int ReportBadBlock(u16 socketMask, u32 blk) override;
  bool HasSpecialBBmark() override { return false; }
  u16* GetSpecialBBmark() override { return m_special_mark_p.get(); }
  ~BBMgr_Skip_RGB() override;

  u32 m_rgb_start;                      // first block of the required-good range
  u32 m_rgb_count;                      // blocks in the range
  bbm::kit::MarkList m_special_mark_p;  // one code per spare word
};
