#include "bbm/schemes/BBMgr_Skip_MPF_OMAP_V3.h"

BBM_SCHEME_DTOR(BBMgr_Skip_MPF_OMAP_V3)

u32 BBMgr_Skip_MPF_OMAP_V3::Initialize() {
  QmpfLayout::Initialize();
  m_blk_attr.assign(m_dev_blocks, 1);
  for (u32 j = 0; j < kPartitions; ++j) {
    const bbm::kit::Window& w = m_parts[j];
    const u32 attr = m_parts.extra(j);
    if (w.start >= m_dev_blocks || attr == 0xFFFFFFFFu || w.end < w.start) continue;
    for (u32 b = w.start; b <= w.end && b < m_dev_blocks; ++b) m_blk_attr[b] = attr;
  }
  return 0;
}

u32 BBMgr_Skip_MPF_OMAP_V3::QueryExpOnChipECCState(int block) {
  const auto b = static_cast<u32>(block);
  return block >= 0 && b < m_blk_attr.size() && m_blk_attr[b] == kOnChipEccAttribute ? 15 : 0;
}

BBM_SCHEME(BBMgr_Skip_MPF_OMAP_V3, "SKIP MPF OMAP V3", 0x14e, "BBMgr_SKIP_MPF_OMAP_V3");
