// Replacement-area allocation: good blocks of a reserved area handed out to bad blocks, from the
// bottom upwards or from the top downwards, passing over the blocks listed bad.
#pragma once

#include "bbm/kit/bad_list.h"

namespace bbm::kit {

class ReplacementArea {
 public:
  // The area [bottom, top] (inclusive) over one socket's list. The bottom never goes below 0, so
  // the top cannot pass below block 0 either.
  ReplacementArea(const BadList& list, u32 bottom, u32 top)
      : list_(list), bottom_(bottom), top_(top) {}

  // The lowest good block not yet taken (steps up past listed blocks, takes it, moves the
  // bottom above it); false when none is left in the area.
  bool TakeBottom(u32* blk) {
    const s64 b = static_cast<s64>(list_.NextGoodUp(static_cast<u64>(bottom_)));
    if (b > top_) return false;
    *blk = static_cast<u32>(b);
    bottom_ = b + 1;
    return true;
  }
  // The highest good block not yet taken, from the top downwards.
  bool TakeTop(u32* blk) {
    const s64 t = list_.NextGoodDown(top_);
    if (t < bottom_) return false;
    *blk = static_cast<u32>(t);
    top_ = t - 1;
    return true;
  }

  s64 bottom() const { return bottom_; }
  s64 top() const { return top_; }

 private:
  BadList list_;
  s64 bottom_;
  s64 top_;
};

}  // namespace bbm::kit
