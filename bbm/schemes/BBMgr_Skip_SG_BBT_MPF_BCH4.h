// BBMgr_Skip_SG_BBT_MPF_BCH4 ("Skip SG BBT MPF BCH4", 309): up to sixteen partitions, each skipping
// its bad blocks from its start, with the two-copy bad-block table of the family
// (bbm/kit/sg_bbt_v2.h) on the two highest good blocks of each socket; the tables are built in the
// work space but neither encoded nor written: the two top blocks keep image data, are selected only
// where a partition's data covers them, and re-programming reads the factory marks.
#pragma once

#include "bbm/kit/sg_bbt_v2.h"

class BBMgr_Skip_SG_BBT_MPF_BCH4 : public bbm::kit::SgBbtV2<BBMgr_Skip_SG_BBT_MPF_BCH4> {
 public:
  static constexpr bbm::kit::SgBbtV2Form kForm{0, BadBlockMgr::BBMARK_DEFAULT};
  using SgBbtV2::SgBbtV2;
  BBM_SCHEME_MEMBERS;
  ~BBMgr_Skip_SG_BBT_MPF_BCH4() override;
};
