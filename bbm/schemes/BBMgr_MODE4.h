// BBMgr_MODE4 ("Techsonic Mode4 style"): the skip layout with the first good block of every
// device reserved for a bad-block table page listing that device's bad blocks. With a "device
// blocks offset" K > 0 no table is written and the image starts at good-block rank K + 1.
#pragma once

#include "bbm/kit/table_block.h"
#include "bbm/schemes/BBMgr_Skip.h"

class BBMgr_MODE4 : public bbm::kit::TableBlockLayout<BBMgr_MODE4, BBMgr_Skip> {
 public:
  using TableBlockLayout::TableBlockLayout;
  BBM_SCHEME_MEMBERS;
  // Count field: count + 1 in one byte at byte 16 (a socket with more than 254 listed blocks
  // fails); the list from byte 19.
  static constexpr bbm::kit::ListTableFormat kFormat{"NAND128MMODE4", 1};

  u32 NumBlocksProgGet() override;  // min(image, available) + (K == 0)
  ~BBMgr_MODE4() override;
};
