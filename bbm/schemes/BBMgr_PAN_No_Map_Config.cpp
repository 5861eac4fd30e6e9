/*
 * Keeps a boot image in a fixed area at the start of the device and redirects its bad blocks
 * through one map per socket. The constructor sizes the area and fills the maps with the identity,
 * Initialize reads the allowance and narrows the block selection, and BadBlocksReadNotify has the
 * maps filled from the bad-block lists. BlockNumTranslate only looks the maps up, so before that
 * notification it returns block numbers unchanged.
 */
#include "bbm/schemes/BBMgr_PAN_No_Map_Config.h"

#include <algorithm>

#include "bbm/kit/bad_list.h"
#include "bbm/kit/block_select.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"

BBMgrPAN_No_Map_Config::BBMgrPAN_No_Map_Config(BBM_CTOR_PARAMS) : BadBlockMgr(BBM_CTOR_ARGS) {
  const bbm::kit::BootArea* area = bbm::kit::FindBootArea(m_page_size, m_pages_per_block);
  if (!area) Raise(40, __LINE__, kSchemeFile, "Device with these parameters is not found in table");
  bootAreaBlocks = area->blocks;
  bootReserveBlocks = area->reserve;
  bootBadAllowed = bootReserveBlocks;
  if (!bbm::kit::AllocEmptyMaps(bootBlockMap, m_api_p, bootAreaBlocks))
    Raise(553, __LINE__, kSchemeFile, "Allocation of boot area maps Failed.");
  for (auto& map : bootBlockMap)
    for (u32 k = 0; k < bootAreaBlocks; ++k) map[k] = k;
}

BBM_SCHEME_DTOR(BBMgrPAN_No_Map_Config)

u32 BBMgrPAN_No_Map_Config::Initialize() {
  BadBlockMgr::Initialize();
  // The constructor has preset the reserve size as the default. A larger allowance does not
  // enlarge the reserve, so mapping can still run out of blocks and raise 40.
  m_api_p->ParamValueGet("# of Allowable Bad Blocks in Boot Area", &bootBadAllowed);
  // The reserve lies at the top of the boot area: a smaller device has no room for it.
  if (m_dev_blocks < bootAreaBlocks)
    Raise(553, __LINE__, kSchemeFile, "Boot area exceeds device size.");
  // The end is exclusive: with an area of 10 blocks, a reserve of 2 and a device of 1024, blocks 8
  // to 1023 are deselected.
  bbm::kit::SelectAscending(m_api_p, 1, bootAreaBlocks - bootReserveBlocks, m_dev_blocks, 0);
  return 0;
}

void BBMgrPAN_No_Map_Config::BlockNumTranslate(u32 blk, u32* phys) {
  if (blk >= bootAreaBlocks) Raise(40, __LINE__, kSchemeFile);
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = bootBlockMap[s][blk];
}

u32 BBMgrPAN_No_Map_Config::NumBlocksProgGet() {
  return std::min(m_img_blocks, bootAreaBlocks - bootReserveBlocks);
}

bool BBMgrPAN_No_Map_Config::BadBlocksReadNotify() {
  bool stop = BadBlockMgr::BadBlocksReadNotify();
  const bbm::kit::BootArea area{bootAreaBlocks, bootReserveBlocks};
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, s);
    const u32 inArea = list.CountInRange(0, bootAreaBlocks - 1);
    if (inArea > bootBadAllowed) {
      m_api_p->LogWrite(
          hostif::Format("Too many bad blocks in Boot Storage Area of SKT%d (%d bad blks)",
                         static_cast<int>(SocketNumChange(s + 1)), static_cast<int>(inArea))
              .c_str());
      // A stop answer is only remembered, so the remaining sockets are still checked and mapped.
      if (bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1)) stop = true;
    }
    if (!bbm::kit::MapBootArea(list, area, bootBlockMap[s].get()))
      Raise(40, __LINE__, kSchemeFile, "Too many bad blocks in Device");
  }
  return stop;
}

BBM_SCHEME(BBMgrPAN_No_Map_Config, "PAN No Map Config style", 169, "BBMgr_PAN_No_Map_Config");
