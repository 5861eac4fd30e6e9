#include "bbm/schemes/BBMgr_QMP_v21_En_with_BB_Limit_256P.h"

#include "hostif/format.h"

BBM_SCHEME_DTOR(BBMgr_QMP_v21_En_with_BB_Limit_256P)

u32 BBMgr_QMP_v21_En_with_BB_Limit_256P::Initialize() {
  BadBlockMgr::Initialize();
  m_bbl.Read(*this, kSchemeFile);
  const u32 count = bbm::kit::ReadQmpPartitionCount(*this, kSchemeFile);
  // The partitions index the special areas: no more of them than there are areas.
  if (count > kMaxPartitions)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("%s = %u exceeds the %u partitions the scheme holds",
                         bbm::kit::kQmpMaxPartitions, count, kMaxPartitions)
              .c_str());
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

bool BBMgr_QMP_v21_En_with_BB_Limit_256P::MapBlocks() {
  m_bbl.Reset();
  bbm::kit::MapRules rules;
  rules.partitionCheck = [this](u32 s, u32 j) { return m_bbl.Check(*this, s, j); };
  // A limit holds whether or not a partition of its number is in use.
  rules.socketDone = [this](u32 s, bbm::kit::BlockMap&) {
    bool stop = false;
    for (u32 j = 0; j < kAreas; ++j)
      if (m_bbl.given(j) && !IsPartitionUsed(j)) stop = m_bbl.Check(*this, s, j) || stop;
    return stop;
  };
  return MapPartitions(rules);
}

BBM_SCHEME(BBMgr_QMP_v21_En_with_BB_Limit_256P, "QMP v21 En with BB Limitation 256P", 0x160,
           "BBMgr_QMP_v21_En_with_BB_Limit_256P");
