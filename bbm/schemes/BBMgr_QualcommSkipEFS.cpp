#include "bbm/schemes/BBMgr_QualcommSkipEFS.h"

BBM_SCHEME_DTOR(BBMgr_QualcommSkipEFS)

bool BBMgr_QualcommSkipEFS::BadBlocksReadNotify() {
  if (const bool failed = BadBlockMgr::BadBlocksReadNotify()) return failed;
  const bool fail =
      bbm::kit::EfsFailSockets(*this, m_failed_sockets, [this](u32 s, u32 count, int shown) {
        if (count > m_blk_bad_max) return bbm::kit::EfsTooManyText(count, shown, m_blk_bad_max);
        if (bbm::kit::EfsBadUpTo(*this, s, m_dev_fs_start) > m_fs_pad_max)
          return bbm::kit::EfsPaddingText(m_fs_pad_max, shown);
        return FsPastDevice(s, shown);
      });
  if (!fail) MapBlocks();
  return fail;
}

void BBMgr_QualcommSkipEFS::MapBlocks() {
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    bbm::kit::BlockMap& map = m_block_map_p[s];
    const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, s);
    bbm::kit::GoodBlockCursor walk(list, 0);
    bbm::kit::EfsMapBoot(map, walk, m_boot_size);
    // The gap continues the walk; a gap block that would reach the file system's first block is
    // left unmapped. It stays in the erase: the erase selection is shared by the four sockets,
    // and the full-device erase reads it by device block, where another socket's (or this
    // one's) boot blocks may lie; erasing an unused block costs nothing.
    for (u32 j = m_boot_size; j < m_img_fs_start && j < map.size(); ++j) {
      const u64 k = walk.Next();
      map[j] = k < m_dev_fs_start ? static_cast<u32>(k) : 0xFFFFFFFFu;
    }
    bbm::kit::EfsMapFileSystem(map, list, FsFirst(), m_dev_fs_start,
                               [this] { return NumBlocksProgGet(); });
  }
}

BBM_SCHEME(BBMgr_QualcommSkipEFS, "Qualcomm MSM EFS Skip", 43, "BBMgr_QualcommSkipEFS");
