#include "bbm/schemes/BBMgr_MBBS_MPF.h"

#include "bbm/kit/partition_checks.h"
#include "bbm/kit/qmp_marks.h"

BBM_SCHEME_DTOR(BBMgr_MBBS_MPF)

u32 BBMgr_MBBS_MPF::Initialize() {
  BadBlockMgr::Initialize();
  bbm::kit::ReadMbbsLayout(*this, m_layout, kSchemeFile);
  // The layout keeps partitions 1 .. 15 in ascending order, but not partition 0, whose blocks
  // stay in place. A skipped partition sharing blocks with it would move its data onto them
  // and give one device block to two image blocks. Kept blocks and pairs sharing blocks with
  // partition 0 still give each block to itself, so they stay allowed.
  for (u32 n = m_layout.last[1] + 1; n < kPartitions; ++n)
    bbm::kit::RefuseOverlap(*this, m_layout.parts, n, kSchemeFile);
  m_layout.gaps = m_layout.parts.DeselectGaps(m_api_p, m_dev_blocks);
  AllocMaps();
  for (auto& flags : m_badFlags)
    if (flags.empty() && !flags.Alloc(m_api_p, m_dev_blocks))
      Raise(553, __LINE__, kSchemeFile, "Allocation of the bad block flags failed.");
  // One code per spare byte, for the page sizes the list is defined for.
  if (m_special_mark_p.empty())
    bbm::kit::BuildSpareByteMarks(*this, m_special_mark_p, {512, 2048, 4096},
                                  "device data width specified niether 16 nor 8!?", kSchemeFile);
  return 0;
}

bool BBMgr_MBBS_MPF::MapBlocks() {
  const auto hook =
      bbm::kit::NotEnoughBlocks(m_api_p, "Not enough blocks in partition %d on SKT %d \n");
  bool stop = false;
  for (u32 s = 0; s < kMaxSockets; ++s)
    if (bbm::kit::MapMbbsSocket(*this, m_layout, s, m_block_map_p[s].get(), m_badFlags[s].get(),
                                hook, kSchemeFile))
      stop = true;
  return stop;
}

int BBMgr_MBBS_MPF::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                ImagePageInfo& info) {
  const int r = BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  WithholdUnmapped(blk, mode, data);
  return r;
}

BBM_SCHEME(BBMgr_MBBS_MPF, "Multi bad block scheme multi partition style", 243, "BBMgr_MBBS_MPF");
