#include "bbm/schemes/BBMgr_GBBM22_SMDImageFormat.h"

BBMgr_GBBM22_SMDImageFormat::BBMgr_GBBM22_SMDImageFormat(BBM_CTOR_PARAMS)
    : Gbbm22Layout(BBM_CTOR_ARGS) {
  m_UnlockedAreaStartBlk = 13;
  LM_Phapi::fc_printf("BBMgr_GBBM22_SMDImageFormat::ctor\n");
}

BBM_SCHEME_DTOR(BBMgr_GBBM22_SMDImageFormat)

int BBMgr_GBBM22_SMDImageFormat::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                             ImagePageInfo& info) {
  if (blk == 511 && blk >= m_UBAImageBlks && blk <= NumBlocksProgGet())
    LM_Phapi::fc_printf("block_num = 511, blk_num = %d\n", static_cast<int>(blk - m_UBAImageBlks));
  return Gbbm22Layout::PageDataGet(blk, page, mode, data, info);
}

BBM_SCHEME(BBMgr_GBBM22_SMDImageFormat, "GBBM v2.2 for SMD Image Format", 95,
           "BBMgr_GBBM22_SMDImageFormat");
