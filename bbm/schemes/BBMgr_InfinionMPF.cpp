#include "bbm/schemes/BBMgr_InfinionMPF.h"

#include "bbm/kit/mark_record.h"
#include "bbm/kit/partition_checks.h"

BBM_SCHEME_DTOR(BBMgr_InfinionMPF)

u32 BBMgr_InfinionMPF::Initialize() {
  BadBlockMgr::Initialize();
  // The gaps and the walks take used partitions 1 to k in ascending block order, each window
  // holding its data; any other layout would have image blocks of one partition land on blocks
  // of another.
  bbm::kit::ReadOrderedPartitions(*this, m_parts, kPartitions, kSchemeFile);
  m_part_gap = m_parts.DeselectGaps(m_api_p, m_dev_blocks);
  AllocMaps();
  // The mark sits in the first spare word and in the spare words where the large-page layout
  // keeps it.
  if (m_special_mark_p.empty())
    bbm::kit::BuildMarkRecord(*this, m_special_mark_p, 55, {{0, 52, 53}, 54}, {{0, 26, 27}, 28},
                              kSchemeFile);
  return 0;
}

bool BBMgr_InfinionMPF::MapBlocks() {
  bbm::kit::MapRules rules;
  rules.shortage = bbm::kit::Shortage::kLengthOrOverSpare;
  return BuildMaps(m_parts, rules, "Not enough blocks in partition %d on DUT%d \n");
}

BBM_SCHEME(BBMgr_InfinionMPF, "Infinion Multiple Partitions style", 136, "BBMgr_InfinionMPF");
