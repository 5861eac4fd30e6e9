// BBMgr_Skip_SG_BBT_MPF_V2_2PBBT ("Skip SG BBT MPF V2 2PBBT", 303): up to sixteen partitions, each
// skipping its bad blocks from its start, with the two-copy bad-block table of the family
// (bbm/kit/sg_bbt_v2.h) on the two highest good blocks of each socket; each table block carries its
// copy once, in pages 0 and 1.
#pragma once

#include "bbm/kit/sg_bbt_v2.h"

class BBMgr_Skip_SG_BBT_MPF_V2_2PBBT : public bbm::kit::SgBbtV2<BBMgr_Skip_SG_BBT_MPF_V2_2PBBT> {
 public:
  static constexpr bbm::kit::SgBbtV2Form kForm{2, BadBlockMgr::BBMARK_TABLE};
  using SgBbtV2::SgBbtV2;
  BBM_SCHEME_MEMBERS;
  ~BBMgr_Skip_SG_BBT_MPF_V2_2PBBT() override;
};
