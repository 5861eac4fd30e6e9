#include "bbm/schemes/BBMgr_Skip_MixedECC.h"

u32 BBMgr_Skip_MixedECC::Initialize() {
  InitializePartitions();
  if (!m_width_checked) {
    m_width_checked = true;
    if (m_dev_word_size != 1 && m_dev_word_size != 2)
      Raise(553, __LINE__, kSchemeFile, "device data width specified niether 16 nor 8!?");
  }
  return 0;
}

int BBMgr_Skip_MixedECC::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data,
                                     ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  mode = common;
  return 0;
}

u32 BBMgr_Skip_MixedECC::QueryExpOnChipECCState(int block) {
  return m_parts[1].start <= static_cast<u32>(block) ? 15 : 0;
}

BBM_SCHEME(BBMgr_Skip_MixedECC, "Skip with mixed ECC", 259, "BBMgr_Skip_MixedECC");
