// BBMgr_Skip_BBL ("Skip with BB list"): the skip layout, and each device is told its own bad
// blocks: page 1 of block 0 becomes, per socket, the list of that socket's bad blocks (16-bit
// big-endian numbers from byte 0 on, the rest 0xFF), and byte 41 of page 0 of block 0 the low
// 8 bits of the list's length. The read side sees the image's own pages. A socket whose count
// or block numbers do not fit those fields fails at the scan.
#pragma once

#include "bbm/kit/host_mem.h"
#include "bbm/kit/skip.h"
#include "bbm/scheme_registration.h"

class BBMgr_Skip_BBL : public bbm::kit::SkipRules<BBMgr_Skip_BBL> {
 public:
  static constexpr u32 kCountAt = 41;

  BBMgr_Skip_BBL(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;

  // The base; the list must fit the main area (2 bytes per allowed bad block); the list pages.
  u32 Initialize() override;
  // The base checks; then a socket listing more than 255 blocks (the 8-bit count) or a block
  // past 65535 (the 16-bit list) fails. True when the power-up fails.
  bool BadBlocksReadNotify() override;
  // Pages 0 and 1 of block 0 per socket (mode 1); every other page the image's, mode 0.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  ~BBMgr_Skip_BBL() override;

  bbm::kit::PerSocket<bbm::kit::HostArray<u8>> m_bb_struct_page;  // copy of page 0, byte 41
  bbm::kit::PerSocket<bbm::kit::HostArray<u8>> m_bb_number_page;  // the list page
};
