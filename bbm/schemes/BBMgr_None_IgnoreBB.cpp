/*
 * Each socket has its own block map, allocated as an identity map in Initialize and rebuilt from
 * that socket's bad list in BadBlocksReadNotify. An entry of 0 marks a bad block, and PageDataGet
 * looks for it through BlockNumTranslate to withhold the page there.
 */
#include "bbm/schemes/BBMgr_None_IgnoreBB.h"

#include <algorithm>

#include "bbm/kit/bad_list.h"
#include "bbm/kit/map_lookup.h"
#include "bbm/kit/marker_offset.h"

BBMgr_None_IgnoreBB::BBMgr_None_IgnoreBB(BBM_CTOR_PARAMS) : BadBlockMgr(BBM_CTOR_ARGS) {
  bbm::kit::ApplyMarkerOffsetParam(*this, kSchemeFile);
}

u32 BBMgr_None_IgnoreBB::Initialize() {
  BadBlockMgr::Initialize();
  for (auto& map : m_dwBlockMap) {
    // A repeated Initialize keeps a map it already has, entries included.
    if (!map.empty()) continue;
    if (!map.Alloc(m_api_p, m_dev_blocks))
      Raise(553, __LINE__, kSchemeFile, "Malloc is not successful.");
    for (u32 b = 0; b < map.size(); ++b) map[b] = b;
  }
  return 0;
}

void BBMgr_None_IgnoreBB::BlockNumTranslate(u32 logical, u32* phys) {
  bbm::kit::LookUpMaps(m_dwBlockMap, logical, phys);
}

u32 BBMgr_None_IgnoreBB::NumBlocksProgGet() { return std::min(m_dev_blocks, m_img_blocks); }

u32 BBMgr_None_IgnoreBB::NumBlocksReadGet() { return m_img_blocks; }

int BBMgr_None_IgnoreBB::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data,
                                     ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  // Block 0 maps to 0 even when good, so the test below could not tell it from a bad block.
  if (block == 0) return 0;
  u32 phys[kMaxSockets];
  BlockNumTranslate(block, phys);
  for (u32 s = 0; s < kMaxSockets; ++s) {
    if (phys[s] != 0) continue;
    mode = per_socket;
    data[s] = nullptr;
  }
  return 0;
}

bool BBMgr_None_IgnoreBB::BadBlocksReadNotify() {
  for (u32 s = 0; s < kMaxSockets; ++s) {
    bbm::kit::BlockMap& map = m_dwBlockMap[s];
    // Resetting to identity first clears zeros left by an earlier list. With block 5 bad, map[5]
    // becomes 0 and map[6] stays 6.
    for (u32 b = 0; b < map.size(); ++b) map[b] = b;
    for (const auto& e : bbm::kit::BadList::Of(*this, s))
      if (e.blockNum < map.size()) map[e.blockNum] = 0;
  }
  return false;
}

BBM_SCHEME(BBMgr_None_IgnoreBB, "None_IgnoreBB", 273, "BBMgr_None_IgnoreBB");
