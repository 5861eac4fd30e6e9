// The two Segger skip layouts' common rules, between the scheme and its stated base (no data,
// no destructor line): the skip walk from block 0 with error 40 only when an active socket runs
// past the device, and the device's on-chip ECC for every block but block 0.
#pragma once

#include "bbm/kit/bad_list.h"
#include "bbm/kit/raise.h"

namespace bbm::kit {

template <class Self, class Base>
class SeggerSkip : public Base {
 public:
  using Base::Base;
  using Base::BlockNumTranslate;

  void BlockNumTranslate(u32 blk, u32* phys) override {
    if (SkipTranslate(*this, blk, phys, 0) & this->ActiveSockets())
      RaiseFor(*this, 40, __LINE__, Self::kSchemeFile);
  }
  // 0 (no on-chip ECC) for block 0, 15 for every other block.
  u32 QueryExpOnChipECCState(int block) override { return block == 0 ? 0 : 15; }
};

}  // namespace bbm::kit
