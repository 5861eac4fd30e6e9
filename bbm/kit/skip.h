// The skip layout's overrides, for BBMgr_Skip and for every scheme that repeats its rule on
// another base (most skip variants derive from BadBlockMgr directly): image block n goes to the
// (n+1)-th good block of each device.
//
//   class BBMgr_Skip_X : public bbm::kit::SkipRules<BBMgr_Skip_X> {
//    public:
//     using SkipRules::SkipRules;
//     BBM_SCHEME_MEMBERS;
//     ...  // the variant's own rule
//   };
//
// The mixin adds no destructor line and no data, so the class chain that the debug console and
// the object size show stays that of the scheme on its base; its range error names the
// scheme's own file (Self::kSchemeFile).
#pragma once

#include <algorithm>

#include "bbm/kit/bad_list.h"
#include "bbm/kit/raise.h"

namespace bbm::kit {

template <class Self, class Base = BadBlockMgr>
class SkipRules : public Base {
 public:
  using Base::Base;

  // The three-argument form with from = 0, called through the table.
  void BlockNumTranslate(u32 blk, u32* phys) override { BlockNumTranslate(blk, phys, 0); }
  // min(m_img_blocks, m_dev_blocks - m_blk_bad_max), unsigned.
  u32 NumBlocksProgGet() override {
    return std::min(this->m_img_blocks, this->m_dev_blocks - this->m_blk_bad_max);
  }
  // NumBlocksProgGet(), called through the table.
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }

  // Added slot (after the destructor): the skip walk from `from` for every socket; error 40
  // when any socket, active or not, runs past the device. Unlike BlockNumTranslate_Skip, a
  // socket without a device that runs past the end fails too.
  virtual void BlockNumTranslate(u32 blk, u32* phys, u32 from) {
    if (SkipTranslate(*this, blk, phys, from)) RaiseFor(*this, 40, __LINE__, Self::kSchemeFile);
  }
};

// Hands out no data for a page on any socket (PageDataGet's four pointers null): the page is
// not programmed.
inline void NoPage(u8** data) {
  for (u32 s = 0; s < kMaxSockets; ++s) data[s] = nullptr;
}

}  // namespace bbm::kit
