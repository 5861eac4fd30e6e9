#include "bbm/schemes/BBMgr_SkipMPF.h"

#include "bbm/kit/partition_checks.h"

BBM_SCHEME_DTOR(BBMgr_SkipMPF)

u32 BBMgr_SkipMPF::Initialize() {
  BadBlockMgr::Initialize();
  const u32 n = m_parts.ReadCount(*this, "SMP Partition Number", kSchemeFile);
  m_parts.Read(*this, n, m_pages_per_block, kSchemeFile);
  // The selection and the walks take the windows in ascending block order, each holding its
  // data: a Length above its window, an End below its Start or windows out of order would put
  // image blocks of one partition on another's blocks.
  bbm::kit::RefuseUnordered(*this, m_parts, kSchemeFile);
  for (u32 i = n; i-- > 0;) m_parts.DeselectTail(m_api_p, i, m_dev_blocks);
  m_parts.DeselectOutside(m_api_p, m_dev_blocks);
  m_api_p->BlockSelectDone();
  AllocMaps();
  if (m_special_mark_p.empty())
    bbm::kit::BuildMarkCodes(*this, m_special_mark_p, bbm::kit::kMarkCodes64, kSchemeFile);
  return 0;
}

bool BBMgr_SkipMPF::MapBlocks() {
  bbm::kit::MapRules rules;
  rules.skipUnused = false;
  return BuildMaps(m_parts, rules, "Not enough blocks in partition %d on DUT%d \n");
}

BBM_SCHEME(BBMgr_SkipMPF, "Skip with Partition style", 66, "BBMgr_Skip_Partition");
