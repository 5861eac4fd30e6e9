// BBMgr_MODE5 ("Techsonic Mode5 style"): the twin of BBMgr_MODE4, with a 16-bit count field, a
// different block count and a host block selection of the table block at Initialize. The skip
// layout with the first good block of every device reserved for a bad-block table page listing
// that device's bad blocks; with a "device blocks offset" K > 0 no table is written and the image
// starts at good-block rank K + 1. With K = 0 and an image smaller than the space, the table
// block is the image's last block, so the table takes that block's place.
#pragma once

#include "bbm/kit/table_block.h"
#include "bbm/schemes/BBMgr_Skip.h"

class BBMgr_MODE5 : public bbm::kit::TableBlockLayout<BBMgr_MODE5, BBMgr_Skip> {
 public:
  using TableBlockLayout::TableBlockLayout;
  BBM_SCHEME_MEMBERS;
  // Count field: count + 1 as 16 bits little-endian at bytes 16-17; the list from byte 20.
  static constexpr bbm::kit::ListTableFormat kFormat{"NAND002GMODE5", 2};

  // The layout's Initialize, then the table block N - 1 selected for both kinds.
  u32 Initialize() override;
  u32 NumBlocksProgGet() override;  // image < available ? image : available + (K == 0)
  ~BBMgr_MODE5() override;
};
