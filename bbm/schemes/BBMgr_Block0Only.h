// BBMgr_Block0OnlyType ("Block 0 Only"): the plain skip scheme that tells the host only block 0
// of the device is to be programmed: at Initialize block 0 is selected in the host's program
// list and blocks 1 to N - 2 are taken out of it (the last block keeps what the host had). Its
// block counts hold nothing back for bad blocks.
#pragma once

#include "bbm/schemes/BBMgr_Skip.h"

class BBMgr_Block0OnlyType : public BBMgr_Skip {
 public:
  // Prints "BBMgr_Block0OnlyType: construct\n" on the debug console.
  BBMgr_Block0OnlyType(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;
  u32 Initialize() override;
  u32 NumBlocksProgGet() override;  // min(m_dev_blocks, m_img_blocks)
  ~BBMgr_Block0OnlyType() override;
};
