#include "bbm/schemes/BBMgr_SkipMPF_No_OMAP.h"

#include "bbm/kit/partition_checks.h"

BBM_SCHEME_DTOR(BBMgr_SkipMPF_No_OMAP)

u32 BBMgr_SkipMPF_No_OMAP::Initialize() {
  BadBlockMgr::Initialize();
  const u32 n = m_parts.ReadCount(*this, "SMP Partition Number", kSchemeFile);
  m_parts.Read(*this, n, m_pages_per_block, kSchemeFile);
  // An End below its Start or windows sharing blocks would put image blocks of one partition
  // on another's blocks.
  for (u32 i = 0; i < n; ++i) {
    bbm::kit::RefuseInverted(*this, m_parts, i, kSchemeFile);
    bbm::kit::RefuseOverlap(*this, m_parts, i, kSchemeFile);
  }
  for (u32 i = n; i-- > 1;) m_parts.DeselectTail(m_api_p, i, m_dev_blocks);
  m_api_p->BlockSelectDone();
  AllocMaps();
  return 0;
}

bool BBMgr_SkipMPF_No_OMAP::MapBlocks() {
  bbm::kit::MapRules rules;
  rules.shortage = bbm::kit::Shortage::kLengthOrOverSpare;
  // Partition 1's tail stays selected: its blocks pushed past End get no block.
  rules.noSpill = [](u32 partition) { return partition == 0; };
  return BuildMaps(m_parts, rules, "Not enough blocks in partition %d on DUT%d \n");
}

BBM_SCHEME(BBMgr_SkipMPF_No_OMAP, "Skip with Partition style", 149,
           "BBMgr_Skip_Partition_NO_OMAP_boot");
