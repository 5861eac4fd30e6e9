#include "bbm/schemes/BBMgr_QMP_v21_En_with_BB_Limitation.h"

#include "bbm/kit/bad_list.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"

namespace {

constexpr u32 kAllOnes = 0xFFFFFFFFu;

}  // namespace

const bbm::kit::PartitionFormat BBMgr_QMP_v21_En_with_BB_Limitation::kAreaKeys{
    {"BBL Partition %d Start", bbm::kit::Round::kNone, true, kAllOnes},
    {"BBL Partition %d End", bbm::kit::Round::kNone, true, kAllOnes},
    {"BBL Partition %d Maximum Num of BB Allowed", bbm::kit::Round::kNone, true, kAllOnes},
    {},
    1,
    false};

u32 BBMgr_QMP_v21_En_with_BB_Limitation::Initialize() {
  BadBlockMgr::Initialize();
  m_bbl.Read(*this, kAreas, 1, kSchemeFile, [&](u32 i) {
    if (m_bbl[i].end != kAllOnes && m_bbl[i].end > m_dev_blocks)
      Raise(553, __LINE__, kSchemeFile, "BBL Partition End Address exceeds device size.");
  });
  const u32 count = bbm::kit::ReadQmpPartitionCount(*this, kSchemeFile);
  m_data_offset = bbm::kit::ReadQmpDataOffset(*this, kSchemeFile);
  StartPartitions(count, bbm::kit::QmpOffsetBlocks(*this, m_data_offset, kSchemeFile));
  bbm::kit::ReadQmp(*this, *m_parts, count, bbm::kit::QmpChecks::EndOnly(), kSchemeFile);
  FinishPartitions();
  return 0;
}

bool BBMgr_QMP_v21_En_with_BB_Limitation::MapBlocks() {
  for (auto& counts : m_bbl_bad_blks) counts.assign(m_num_partitions, 0);
  bbm::kit::MapRules rules;
  // Partitions from the seventeenth on have no special area.
  rules.partitionCheck = [this](u32 s, u32 j) {
    if (j >= kAreas) return false;
    const u32 bad = bbm::kit::BadList::Of(*this, s).CountInRange(m_bbl[j].start, m_bbl[j].end);
    m_bbl_bad_blks[s][j] = bad;
    if (bad <= m_bbl[j].length) return false;
    m_api_p->LogWrite(hostif::Format("Actual numbers of BB are over max number of BB allowed in "
                                     "the Special Area  %d on DUT%d \n",
                                     static_cast<int>(j + 1),
                                     static_cast<int>(SocketNumChange(s + 1)))
                          .c_str());
    return bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1);
  };
  return MapPartitions(rules);
}

BBM_SCHEME(BBMgr_QMP_v21_En_with_BB_Limitation, "QMP v21 En with BB Limitation", 298,
           "BBMgr_QMP_v21_En_with_BB_Limitation");
