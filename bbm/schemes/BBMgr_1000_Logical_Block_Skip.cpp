/*
 * Binds the zoned skip layout to a first zone of 1001 image blocks and later zones of 1000. The
 * zone count fixed in the constructor drives the block count, and that count in turn bounds the
 * image blocks tested after the scan.
 */
#include "bbm/schemes/BBMgr_1000_Logical_Block_Skip.h"

#include <algorithm>

namespace {
constexpr bbm::kit::ZonedSkip kZones{1001};
constexpr u32 kZoneBadLimit = 22;
constexpr u32 kMarkOffset2048 = 53;
}  // namespace

BBMgr_1000_Logical_Block_Skip::BBMgr_1000_Logical_Block_Skip(BBM_CTOR_PARAMS)
    : BadBlockMgr(BBM_CTOR_ARGS),
      m_num_zones(static_cast<u16>(m_dev_blocks / bbm::kit::ZonedSkip::kZoneBlocks)) {
  u32 offset = 0;
  // An absent host or parameter, or a value other than 1, leaves the mark offset as the base
  // constructor set it.
  if (m_api_p && m_api_p->ParamValueGet("Bad Block Marker Offset", &offset) && offset == 1) {
    if (m_page_size != 2048)
      Raise(553, __LINE__, kSchemeFile, "Invalid setting for \"BB Marker Offset\"");
    m_bb_mark_offset = kMarkOffset2048;
  }
}

BBM_SCHEME_DTOR(BBMgr_1000_Logical_Block_Skip)

u32 BBMgr_1000_Logical_Block_Skip::Initialize() {
  if (m_num_zones == 0)
    Raise(553, __LINE__, kSchemeFile,
          "Device does not contain the correct number of blocks for this method");
  return BadBlockMgr::Initialize();
}

void BBMgr_1000_Logical_Block_Skip::BlockNumTranslate(u32 logical, u32* phys) {
  kZones.Translate(*this, logical, phys, kSchemeFile);
}

u32 BBMgr_1000_Logical_Block_Skip::NumBlocksProgGet() {
  // 4096 blocks make 4 zones: 4096 - (96 - 1) = 4001, which is 1001 + 3 x 1000.
  return std::min(m_img_blocks, m_dev_blocks - (24u * m_num_zones - 1u));
}

u32 BBMgr_1000_Logical_Block_Skip::NumBlocksReadGet() { return NumBlocksProgGet(); }

bool BBMgr_1000_Logical_Block_Skip::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return true;
  // With this limit a zone fails at 23 bad blocks, even where its image blocks would still fit.
  return kZones.CheckZones(*this, m_num_zones, kZoneBadLimit, NumBlocksProgGet());
}

BBM_SCHEME(BBMgr_1000_Logical_Block_Skip, "1000 Logical Block Skip", 21,
           "BBMgr_1000_Logical_Block_Skip");
