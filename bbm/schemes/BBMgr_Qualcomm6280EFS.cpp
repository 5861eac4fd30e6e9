#include "bbm/schemes/BBMgr_Qualcomm6280EFS.h"

#include "hostif/format.h"

BBM_SCHEME_DTOR(BBMgr_Qualcomm6280EFS)

bool BBMgr_Qualcomm6280EFS::BadBlocksReadNotify() {
  if (const bool failed = BadBlockMgr::BadBlocksReadNotify()) return failed;
  const bool fail =
      bbm::kit::EfsFailSockets(*this, m_failed_sockets, [this](u32 s, u32 count, int shown) {
        if (count > m_blk_bad_max || count > m_fs_pad_max)
          return hostif::Format("Reserved block array too small, need:%d blocks on DUT%d \n",
                                static_cast<int>(count), shown);
        if (bbm::kit::EfsBadUpTo(*this, s, m_dev_fs_start) > m_fs_pad_max)
          return bbm::kit::EfsPaddingText(m_fs_pad_max, shown);
        return FsPastDevice(s, shown);
      });
  if (!fail) MapBlocks();
  return fail;
}

BBM_SCHEME(BBMgr_Qualcomm6280EFS, "Qualcomm MSM6280 EFS style", 56, "BBMgr_Qualcomm6280EFS");
