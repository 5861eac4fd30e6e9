// BBMgr_Skip_SG_BBT_MPF_V2 ("Skip SG BBT MPF V2", 272): up to sixteen partitions, each skipping its
// bad blocks from its start, with the two-copy bad-block table of the family (bbm/kit/sg_bbt_v2.h)
// on the two highest good blocks of each socket; each table block carries its copy twice (header
// and bitmap in pages 0 and 1, again in pages 2 and 3).
#pragma once

#include "bbm/kit/sg_bbt_v2.h"

class BBMgr_Skip_SG_BBT_MPF_V2 : public bbm::kit::SgBbtV2<BBMgr_Skip_SG_BBT_MPF_V2> {
 public:
  static constexpr bbm::kit::SgBbtV2Form kForm{4, BadBlockMgr::BBMARK_TABLE};
  using SgBbtV2::SgBbtV2;
  BBM_SCHEME_MEMBERS;
  ~BBMgr_Skip_SG_BBT_MPF_V2() override;
};
