// BBMgr_Skip_SG_BBT_MPF_BCH8 ("Skip SG BBT MPF BCH8"): up to sixteen partitions, each one's
// image blocks skipping the socket's bad blocks inside its window (bbm/kit/sg_bbt_partitions.h);
// the blocks outside the partitions' data are not programmed. Pages are the image's; nothing is
// written besides them. The partition rules of the family's table schemes are these.
#pragma once

#include "bbm/kit/sg_bbt_partitions.h"
#include "bbm/schemes/BBMgr_Skip.h"

class BBMgr_Skip_SG_BBT_MPF_BCH8
    : public bbm::kit::SgBbtPartitions<BBMgr_Skip_SG_BBT_MPF_BCH8, BBMgr_Skip, 16> {
 public:
  using SgBbtPartitions::SgBbtPartitions;
  BBM_SCHEME_MEMBERS;

  // The base, the one-page check, the 64 parameters, the maps, the gap selection (a
  // BlockSelectDone per partition and one more).
  u32 Initialize() override;
  // The base checks, then the maps; true when a socket failed there or the host asked to stop.
  bool BadBlocksReadNotify() override;
  ~BBMgr_Skip_SG_BBT_MPF_BCH8() override;
};
