/*
 * Only a boot area at the bottom of the device is handled, its size and reserve looked up by page
 * and block geometry in the constructor. The maps start as identity; BadBlocksReadNotify then has
 * the kit redirect listed bad blocks into the reserve, and BlockNumTranslate reads the result.
 */
#include "bbm/schemes/BBMgr_PAN_No_Map.h"

#include <algorithm>
#include <numeric>

#include "bbm/kit/bad_list.h"
#include "bbm/kit/block_select.h"
#include "bbm/kit/boot_area.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"

BBMgrPAN_No_Map::BBMgrPAN_No_Map(BBM_CTOR_PARAMS)
    : BadBlockMgr(BBM_CTOR_ARGS), m_bootBlocks(0), m_reserveBlocks(0) {
  const bbm::kit::BootArea* row = bbm::kit::FindBootArea(mainWords, pagesPerBlock);
  if (!row) Raise(40, __LINE__, kSchemeFile, "Device with these parameters is not found in table");
  m_bootBlocks = row->blocks;
  m_reserveBlocks = row->reserve;
  for (auto& map : m_block_map_p) {
    map = std::make_unique<u32[]>(m_bootBlocks);
    std::iota(map.get(), map.get() + m_bootBlocks, 0u);
  }
}

BBM_SCHEME_DTOR(BBMgrPAN_No_Map)

u32 BBMgrPAN_No_Map::Initialize() {
  BadBlockMgr::Initialize();
  // The reserve lies at the top of the boot area: a smaller device has no room for it.
  if (m_dev_blocks < m_bootBlocks)
    Raise(553, __LINE__, kSchemeFile, "Boot area exceeds device size.");
  // The size check above keeps the start of this range, the first reserve block, from lying beyond
  // its end.
  bbm::kit::SelectAscending(m_api_p, 1, m_bootBlocks - m_reserveBlocks, m_dev_blocks, 0);
  return 0;
}

void BBMgrPAN_No_Map::BlockNumTranslate(u32 logical, u32* phys) {
  // The maps hold m_bootBlocks entries, so a larger index would read past them.
  if (logical >= m_bootBlocks) Raise(40, __LINE__, kSchemeFile);
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = m_block_map_p[s][logical];
}

u32 BBMgrPAN_No_Map::NumBlocksProgGet() {
  // Reserve blocks take no image data: with 20 boot blocks and 4 in reserve, at most 16 are
  // programmed.
  return std::min(m_img_blocks, m_bootBlocks - m_reserveBlocks);
}

u32 BBMgrPAN_No_Map::NumBlocksReadGet() { return NumBlocksProgGet(); }

bool BBMgrPAN_No_Map::BadBlocksReadNotify() {
  // A stop from the base is remembered, not returned at once, so the remaining sockets still get
  // their maps.
  bool stop = BadBlockMgr::BadBlocksReadNotify();
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    const u32 n = m_bb_count[s];
    // As many bad blocks as the reserve holds still pass: with 4, a fifth fails the socket.
    if (n > m_reserveBlocks) {
      m_api_p->LogWrite(hostif::Format("Too many bad blocks in SKT%d (%d bad blks)",
                                       static_cast<int>(SocketNumChange(s + 1)),
                                       static_cast<int>(n))
                            .c_str());
      if (bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1)) stop = true;
    }
    // The j-th listed block takes the (j+1)-th block from the top, lowered past every bad
    // reserve block met at or above it.
    if (!bbm::kit::MapBootArea(bbm::kit::BadList::Of(*this, s), {m_bootBlocks, m_reserveBlocks},
                               m_block_map_p[s].get()))
      Raise(40, __LINE__, kSchemeFile, "Too many bad blocks in Device");
  }
  return stop;
}

BBM_SCHEME(BBMgrPAN_No_Map, "PAN No Map style", 127, "BBMgr_PAN_No_Map");
