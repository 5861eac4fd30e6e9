// BBMgrPAN_No_Map ("PAN No Map style"): a fixed boot area at the start of the device, sized by
// the page geometry (B blocks, the top R of them a reserve). Image block i goes to block i of
// the used part (blocks 0 to B - R - 1); a bad one is replaced by a reserve block counted down
// from the top of the boot area. No map is written: the reader finds the replacements by the
// same rule. Blocks from B - R to the end of the device are not programmed.
#pragma once

#include <memory>

#include "bbm/scheme_registration.h"

class BBMgrPAN_No_Map : public BadBlockMgr {
 public:
  // Looks the geometry up (error 40 "Device with these parameters is not found in table") and
  // allocates the four maps.
  BBMgrPAN_No_Map(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;

  // The base's, then the blocks from B - R on deselected (without BlockSelectDone).
  u32 Initialize() override;
  // phys[s] = socket s's map entry; error 40 for a block outside the boot area.
  void BlockNumTranslate(u32 logical, u32* phys) override;
  u32 NumBlocksProgGet() override;  // min(m_img_blocks, B - R)
  u32 NumBlocksReadGet() override;  // NumBlocksProgGet()
  // The base checks (their result kept), then per socket the reserve check and the map.
  bool BadBlocksReadNotify() override;
  ~BBMgrPAN_No_Map() override;

  u32 m_bootBlocks;                                      // B
  u32 m_reserveBlocks;                                   // R
  std::unique_ptr<u32[]> m_block_map_p[MAX_SOCKET_NUM];  // per socket: B entries
};
