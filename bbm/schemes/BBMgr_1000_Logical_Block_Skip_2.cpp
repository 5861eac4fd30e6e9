/*
 * Binds the zoned skip layout to zones of 1000 image blocks each. Initialize sets the zone count,
 * which the block counts and the check after the scan depend on, so it must run before them.
 */
#include "bbm/schemes/BBMgr_1000_Logical_Block_Skip_2.h"

#include <algorithm>

namespace {
constexpr bbm::kit::ZonedSkip kZones{1000};
// No count exceeds this, leaving just the room test in CheckZones: a full zone of 1000 image
// blocks passes with 24 bad blocks and fails with 25.
constexpr u32 kNoZoneLimit = 0xFFFFFFFFu;  // only the zone's room limits its bad blocks
}  // namespace

BBMgr_2_1000_LogBlock_Skip::BBMgr_2_1000_LogBlock_Skip(BBM_CTOR_PARAMS)
    : BadBlockMgr(BBM_CTOR_ARGS), m_num_zones(0) {}

BBM_SCHEME_DTOR(BBMgr_2_1000_LogBlock_Skip)

u32 BBMgr_2_1000_LogBlock_Skip::Initialize() {
  m_num_zones = static_cast<u16>(m_dev_blocks / bbm::kit::ZonedSkip::kZoneBlocks);
  if (m_num_zones == 0)
    Raise(553, __LINE__, kSchemeFile,
          "Device does not contain the correct number of blocks for this method");
  return BadBlockMgr::Initialize();
}

void BBMgr_2_1000_LogBlock_Skip::BlockNumTranslate(u32 logical, u32* phys) {
  kZones.Translate(*this, logical, phys, kSchemeFile);
}

u32 BBMgr_2_1000_LogBlock_Skip::NumBlocksProgGet() {
  // 4096 blocks make 4 zones: 4096 - 96 = 4000 image blocks. Before Initialize the zone count is 0
  // and nothing is taken off.
  return std::min(m_img_blocks, m_dev_blocks - 24u * m_num_zones);
}

u32 BBMgr_2_1000_LogBlock_Skip::NumBlocksReadGet() { return NumBlocksProgGet(); }

bool BBMgr_2_1000_LogBlock_Skip::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return true;
  return kZones.CheckZones(*this, m_num_zones, kNoZoneLimit, NumBlocksProgGet());
}

BBM_SCHEME(BBMgr_2_1000_LogBlock_Skip, "1000 Logical Block Skip 2.0", 54,
           "BBMgr_1000_Logical_Block_Skip_2");
