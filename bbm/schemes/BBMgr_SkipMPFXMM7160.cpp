#include "bbm/schemes/BBMgr_SkipMPFXMM7160.h"

#include "bbm/kit/list_checks.h"
#include "bbm/kit/no_partition.h"

BBM_SCHEME_DTOR(BBMgr_SkipMPFXMM7160)

u32 BBMgr_SkipMPFXMM7160::Initialize() {
  QmpfLayout::Initialize();
  bbm::kit::DeselectAllWithoutPartitions(m_api_p, m_parts, m_dev_blocks);
  RefusePageSize();
  return 0;
}

int BBMgr_SkipMPFXMM7160::ReportBadBlock(u16 socketMask, u32 blk) {
  // The lists do not exist before Initialize; block 0 never enters them.
  if (!m_initialized || blk == 0) return 0;
  return QmpfLayout::ReportBadBlock(socketMask, blk);
}

int BBMgr_SkipMPFXMM7160::ReportBackBadBlock(u8* info) {
  if (info) info[0] = 0;
  return 0;
}

bool BBMgr_SkipMPFXMM7160::BadBlocksReadNotify() {
  constexpr bbm::kit::ListCheckTexts kTexts{
      .tooMany = "To many bad blocks on\tSkt%d, need:%d blocks",
      .required = "Bad block\tin Required\tgood block area\ton Skt%d"};
  if (const bool stop = bbm::kit::CheckBadBlockLists(*this, bbm::kit::Block0::kTolerated, kTexts))
    return stop;
  return MapBlocks();
}

BBM_SCHEME(BBMgr_SkipMPFXMM7160, "SKip MPF XMM7160", 0x154, "BBMgr_SkipMPF_XMM7160");
