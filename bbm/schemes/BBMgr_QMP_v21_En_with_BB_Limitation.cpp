#include "bbm/schemes/BBMgr_QMP_v21_En_with_BB_Limitation.h"

u32 BBMgr_QMP_v21_En_with_BB_Limitation::Initialize() {
  BadBlockMgr::Initialize();
  m_bbl.Read(*this, kSchemeFile);
  const u32 count = bbm::kit::ReadQmpPartitionCount(*this, kSchemeFile);
  m_data_offset = bbm::kit::ReadQmpDataOffset(*this, kSchemeFile);
  StartPartitions(count, bbm::kit::QmpOffsetBlocks(*this, m_data_offset, kSchemeFile));
  // The walk maps the logical blocks Start .. End: data pushed up by the header must stay
  // inside them, and no two windows may share a block.
  bbm::kit::ReadQmp(
      *this, *m_parts, count, bbm::kit::QmpChecks::EndOnly(), kSchemeFile, [&](u32 j) {
        bbm::kit::RefuseOffsetWindow(*this, *m_parts, j, m_data_offset_blocks, kSchemeFile);
      });
  FinishPartitions();
  return 0;
}

bool BBMgr_QMP_v21_En_with_BB_Limitation::MapBlocks() {
  m_bbl.Reset();
  bbm::kit::MapRules rules;
  // Partitions from the seventeenth on have no special area.
  rules.partitionCheck = [this](u32 s, u32 j) { return m_bbl.Check(*this, s, j); };
  return MapPartitions(rules);
}

BBM_SCHEME(BBMgr_QMP_v21_En_with_BB_Limitation, "QMP v21 En with BB Limitation", 298,
           "BBMgr_QMP_v21_En_with_BB_Limitation");
