#include "bbm/schemes/BBMgr_Skip_PrivateArea.h"

#include <algorithm>

namespace {
constexpr u32 kDefaultPrivateBlocks = 33;
constexpr u32 kLargePageSpareWords = 64;
}  // namespace

BBMgr_Skip_PRA::BBMgr_Skip_PRA(BBM_CTOR_PARAMS)
    : SkipRules(BBM_CTOR_ARGS), m_private_blocks(kDefaultPrivateBlocks) {}

BBM_SCHEME_DTOR(BBMgr_Skip_PRA)

u32 BBMgr_Skip_PRA::Initialize() {
  LM_Phapi::fc_printf("BBMgr_Skip_PRA::Initialize ()\n");
  BadBlockMgr::Initialize();
  if (m_spare_size != kLargePageSpareWords)
    Raise(553, __LINE__, kSchemeFile, "Only Large page devices supportted by this BBM now");
  m_private_blocks = kDefaultPrivateBlocks;
  if (!m_api_p->ParamValueGet("Blocks of Private Area", &m_private_blocks))
    Raise(553, __LINE__, kSchemeFile, "Missed Special Feature 'Blocks of Private Area'");
  if (m_private_blocks > m_dev_blocks - m_blk_bad_max)
    Raise(553, __LINE__, kSchemeFile, "the value of 'Blocks of Private Area' is over range!");
  LM_Phapi::fc_printf("Blocks of Private Area=#%d\n", static_cast<int>(m_private_blocks));
  return 0;
}

u32 BBMgr_Skip_PRA::NumBlocksProgGet() { return std::min(m_img_blocks, m_private_blocks); }

BBM_SCHEME(BBMgr_Skip_PRA, "Skip Bad Blocks within PrivateArea", 107, "BBMgr_Skip_PrivateArea");
