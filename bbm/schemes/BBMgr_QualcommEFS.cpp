#include "bbm/schemes/BBMgr_QualcommEFS.h"

#include "hostif/format.h"

BBM_SCHEME_DTOR(BBMgr_QualcommEFS)

bool BBMgr_QualcommEFS::BadBlocksReadNotify() {
  if (const bool failed = BadBlockMgr::BadBlocksReadNotify()) return failed;
  const bool result =
      bbm::kit::EfsFailSockets(*this, m_failed_sockets, [this](u32 d, u32 n, int shown) {
        if (n > m_blk_bad_max) return bbm::kit::EfsTooManyText(n, shown, m_blk_bad_max);
        if (bbm::kit::BadList::Of(*this, d).Contains(m_dev_fs_start))
          return hostif::Format("Device FS Start block is bad on DUT %d.", shown);
        if (bbm::kit::EfsBadUpTo(*this, d, m_dev_fs_start) > m_fs_pad_max)
          return bbm::kit::EfsPaddingText(m_fs_pad_max, shown);
        return FsPastDevice(d, shown);
      });
  if (!result) MapBlocks();
  return result;
}

void BBMgr_QualcommEFS::MapBlocks() {
  for (u32 d = 0; d < MAX_SOCKET_NUM; ++d) {
    bbm::kit::BlockMap& map = m_block_map_p[d];
    const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, d);
    bbm::kit::GoodBlockCursor boot(list, 0);
    bbm::kit::EfsMapBoot(map, boot, m_boot_size);
    for (u32 l = m_boot_size; l < m_img_fs_start && l < map.size(); ++l) map[l] = 0xFFFFFFFFu;
    bbm::kit::EfsMapFileSystem(map, list, FsFirst(), m_dev_fs_start,
                               [this] { return NumBlocksProgGet(); });
  }
}

BBM_SCHEME(BBMgr_QualcommEFS, "Qualcomm MSM6100 EFS style", 9, "BBMgr_QualcommEFS");
