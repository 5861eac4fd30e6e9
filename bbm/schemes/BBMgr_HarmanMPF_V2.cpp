#include "bbm/schemes/BBMgr_HarmanMPF_V2.h"

#include "bbm/kit/skip.h"

BBM_SCHEME_DTOR(BBMgr_HarmanMPF_V2)

u32 BBMgr_HarmanMPF_V2::Initialize() {
  BadBlockMgr::Initialize();
  ReadPartitions();
  m_partCount = 0;
  while (m_partCount < kPartitions && m_parts[m_partCount].used()) ++m_partCount;
  for (u32 i = kFirstCounted; i < m_partCount; ++i)
    SFValueGetPrivate(m_validPageCntName[i], &m_validPageCnt[i], __LINE__, kSchemeFile);
  DeselectPartitionGaps();
  AllocMaps();
  BuildPartitionMarks(kMarkCodes);
  return 0;
}

int BBMgr_HarmanMPF_V2::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                    ImagePageInfo& info) {
  mode = common;
  for (u32 i = kFirstCounted; i < m_partCount; ++i) {
    const bbm::kit::Window& w = m_parts[i];
    // A partition without data has no last data block (Start - 1 belongs to the block before
    // it, possibly another partition's data).
    if (w.length == 0 || blk != w.start + w.length - 1) continue;
    const u32 valid_from_last = m_validPageCnt[i] - m_pages_per_block * (w.length - 1);
    if (valid_from_last < page && page < m_pages_per_block) {
      bbm::kit::NoPage(data);
      return 0;
    }
  }
  return BadBlockMgr::PageDataGet(blk, page, mode, data, info);
}

BBM_SCHEME(BBMgr_HarmanMPF_V2, "Harman Multiple Partition V2 style", 221, "BBMgr_HarmanMPF_V2");
