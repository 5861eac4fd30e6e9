#include "bbm/schemes/BBMgr_Skip_SG_BBT_MPF_BCH8.h"

BBM_SCHEME_DTOR(BBMgr_Skip_SG_BBT_MPF_BCH8)

u32 BBMgr_Skip_SG_BBT_MPF_BCH8::Initialize() {
  BadBlockMgr::Initialize();
  OnePageCheck();
  ReadPartitions();
  AllocMaps();
  FlagGaps(true);
  m_api_p->BlockSelectDone();
  return 0;
}

bool BBMgr_Skip_SG_BBT_MPF_BCH8::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return true;
  return BuildMaps(bbm::kit::NotEnoughBlocks(m_api_p, bbm::kit::kSgBbtNotEnough));
}

BBM_SCHEME(BBMgr_Skip_SG_BBT_MPF_BCH8, "Skip SG BBT MPF BCH8", 0x13a, "BBMgr_Skip_SG_BBT_MPF_BCH8");
