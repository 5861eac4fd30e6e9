#include "bbm/schemes/BBMgr_Skip.h"

#include <algorithm>

#include "bbm/kit/bad_list.h"
#include "bbm/scheme_registration.h"
#include "hw/lm_phapi.h"

namespace {
constexpr const char* kFile = "..\\BBMgr_Skip";
}

BBMgr_Skip::BBMgr_Skip(BBM_CTOR_PARAMS) : BadBlockMgr(BBM_CTOR_ARGS) {}

BBMgr_Skip::~BBMgr_Skip() { LM_Phapi::fc_printf("BBMgr_Skip: dtor\n"); }

void BBMgr_Skip::BlockNumTranslate(u32 blk, u32* phys) { BlockNumTranslate(blk, phys, 0); }

void BBMgr_Skip::BlockNumTranslate(u32 blk, u32* phys, u32 from) {
  // Unlike BlockNumTranslate_Skip, a socket without a device that runs past the end fails too.
  if (bbm::kit::SkipTranslate(*this, blk, phys, from)) Raise(40, __LINE__, kFile);
}

u32 BBMgr_Skip::NumBlocksProgGet() { return std::min(m_img_blocks, m_dev_blocks - m_blk_bad_max); }

u32 BBMgr_Skip::NumBlocksReadGet() { return NumBlocksProgGet(); }

BBM_REGISTER_SCHEME(BBMgr_Skip, "Skip Bad Blocks", 1, "BBMgr_Skip");
