#include "bbm/schemes/BBMgr_Block0Only.h"

#include <algorithm>

#include "bbm/kit/block_select.h"
#include "bbm/kit/built_at.h"

BBMgr_Block0OnlyType::BBMgr_Block0OnlyType(BBM_CTOR_PARAMS) : BBMgr_Skip(BBM_CTOR_ARGS) {
  LM_Phapi::fc_printf("BBMgr_Block0OnlyType: construct\n");
}

BBM_SCHEME_DTOR(BBMgr_Block0OnlyType)

u32 BBMgr_Block0OnlyType::Initialize() {
  bbm::kit::PrintBuiltAt();
  BadBlockMgr::Initialize();
  m_api_p->BlockSelect(1, 0, 1);
  // Blocks 1 .. N - 2; the last block is not named (nothing on a device of fewer than 3).
  if (m_dev_blocks > 2) bbm::kit::SelectAscending(m_api_p, 1, 1, m_dev_blocks - 1, 0);
  m_api_p->BlockSelectDone();
  return 0;
}

u32 BBMgr_Block0OnlyType::NumBlocksProgGet() { return std::min(m_dev_blocks, m_img_blocks); }

BBM_SCHEME(BBMgr_Block0OnlyType, "Block 0 Only", 209, "BBMgr_Block0Only");
