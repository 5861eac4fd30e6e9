#include "bbm/schemes/BBMgr_SkipMPF_MLC.h"

#include "bbm/kit/partition_checks.h"

BBMgr_SkipMPF_MLC::BBMgr_SkipMPF_MLC(BBM_CTOR_PARAMS)
    : PartitionMapLayout(BBM_CTOR_ARGS), m_blank_page_p(m_page_sz_bytes) {}

BBM_SCHEME_DTOR(BBMgr_SkipMPF_MLC)

u32 BBMgr_SkipMPF_MLC::Initialize() {
  BadBlockMgr::Initialize();
  // The gaps and the walks take used partitions 1 to k in ascending block order, each window
  // holding its data; any other layout would have image blocks of one partition land on blocks
  // of another.
  bbm::kit::ReadOrderedPartitions(*this, m_parts, kPartitions, kSchemeFile);
  m_part_gap = m_parts.DeselectGaps(m_api_p, m_dev_blocks);
  AllocMaps();
  if (m_special_mark_p.empty())
    bbm::kit::BuildMarkCodes(*this, m_special_mark_p, bbm::kit::kMarkCodes64, kSchemeFile);
  return 0;
}

int BBMgr_SkipMPF_MLC::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                   ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  mode = common;
  m_blank_page_p.Apply(m_api_p, blk, page, data);
  return 0;
}

bool BBMgr_SkipMPF_MLC::MapBlocks() {
  bbm::kit::MapRules rules;
  rules.shortage = bbm::kit::Shortage::kLengthOrOverSpare;
  return BuildMaps(m_parts, rules, "Not enough blocks in partition %d on DUT%d \n");
}

BBM_SCHEME(BBMgr_SkipMPF_MLC, "Multiple Parition Skip for MLC", 153, "BBMgr_SkipMPF_MLC");
