#include "bbm/schemes/BBMgr_Mixed_MPF_Engage.h"

#include "bbm/kit/bad_list.h"

BBM_SCHEME_DTOR(BBMgr_Mixed_MPF_Engage)

void BBMgr_Mixed_MPF_Engage::PartitionRead(u32 j) {
  if (j == 0) m_blk_attr.assign(m_dev_blocks, kSkip);
  const bbm::kit::Window& w = m_parts[j];
  if (w.end != 0xFFFFFFFFu && w.end >= m_dev_blocks)
    Raise(553, __LINE__, kSchemeFile, "Partition End Address exceeds device size.");
  const u32 attr = m_parts.extra(j);
  if (w.start < m_dev_blocks && attr != 0xFFFFFFFFu && w.end >= w.start)
    for (u32 b = w.start; b <= w.end && b < m_dev_blocks; ++b) m_blk_attr[b] = attr;
  if (attr != kIgnore && attr != kSkip && attr != 0xFFFFFFFFu)
    Raise(553, __LINE__, kSchemeFile,
          "Bad Block Handling Type is not Supported, only support IGNORE, SKIP.\n");
}

bool BBMgr_Mixed_MPF_Engage::MapBlocks() {
  const bool stop = BuildMaps(m_parts, {}, kShortText);
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    const bbm::kit::BadList bad = bbm::kit::BadList::Of(*this, s);
    bbm::kit::BlockMap& map = m_block_map_p[s];
    for (u32 j = 0; j < kPartitions; ++j) {
      const bbm::kit::Window& w = m_parts[j];
      if (!w.used() || w.start > w.end) continue;
      for (u32 k = w.start; k <= w.end && k < m_blk_attr.size() && k < map.size(); ++k)
        if (m_blk_attr[k] == kIgnore) map[k] = bad.Contains(k) ? 0xFFFFFFFFu : k;
    }
  }
  return stop;
}

int BBMgr_Mixed_MPF_Engage::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                        ImagePageInfo& info) {
  if (blk >= NumBlocksProgGet() || page >= m_pages_per_block) Raise(40, __LINE__, kSchemeFile);
  mode = common;
  const int r = BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  if (blk < m_blk_attr.size() && m_blk_attr[blk] == kIgnore) {
    mode = per_socket;
    u8* const page_p = data[0];
    u32 phys[MAX_SOCKET_NUM];
    BlockNumTranslate(blk, phys);
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = phys[s] == 0xFFFFFFFFu ? nullptr : page_p;
  }
  return r;
}

BBM_SCHEME(BBMgr_Mixed_MPF_Engage, "BBM Mixed MPF Engage", 0x153, "BBMgr_Mixed_MPF_Engage");
