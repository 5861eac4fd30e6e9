// The MLC skip variants: the skip layout (SkipRules), and a fixed set of pages of image block 0
// that is programmed on no socket (an MLC boot loader keeps them for itself). The set does not
// depend on the device's pages per block. Reading and verifying get every page (the base
// PageDataGetRead).
//
//   class BBMgr_Skip_MLC2 : public bbm::kit::Block0Holes<BBMgr_Skip_MLC2, bbm::kit::Mlc2Holes> {
//    public:
//     using Block0Holes::Block0Holes;
//     BBM_SCHEME_MEMBERS;
//     ~BBMgr_Skip_MLC2() override;
//   };
//
// Holes is a type with `static bool Contains(u32 page)`. Like SkipRules, the mixin adds no
// destructor line and no data.
#pragma once

#include "bbm/kit/skip.h"

namespace bbm::kit {

// "Skip Bad Blocks for MLC": pages 2 to 5, 126 and 127.
struct MlcHoles {
  static constexpr bool Contains(u32 page) { return page - 2u <= 3u || page - 126u <= 1u; }
};

// The MLC2, MLC4 and MLC5 variants: pages 4 to 9, 126 and 127 (unsigned: page - 4 <= 5 or
// page - 126 <= 1).
struct Mlc2Holes {
  static constexpr bool Contains(u32 page) { return page - 4u <= 5u || page - 126u <= 1u; }
};

template <class Self, class Holes, class Base = BadBlockMgr>
class Block0Holes : public SkipRules<Self, Base> {
 public:
  using SkipRules<Self, Base>::SkipRules;

  // The base page (mode common), or no page on any socket for the holes of image block 0.
  int PageDataGet(u32 blk, u32 page, BadBlockMgr::DATA_MODE_E& mode, u8** data,
                  ImagePageInfo& info) override {
    Base::PageDataGet(blk, page, mode, data, info);
    mode = BadBlockMgr::common;
    if (blk == 0 && Holes::Contains(page)) NoPage(data);
    return 0;
  }
};

}  // namespace bbm::kit
