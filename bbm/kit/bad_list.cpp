/*
 * Counts, finds and steps over listed bad blocks by scanning the list linearly. The Skip walks
 * shift an image block by the bad blocks met on the way, while the NextGood searches move only off
 * listed blocks; SkipTranslate runs the upward walk for each socket.
 */
#include "bbm/kit/bad_list.h"

namespace bbm::kit {

namespace {
// Entries b with lo <= b <= hi, compared in T (wide enough for the walks' bounds).
template <class T>
u32 CountBetween(const BadList& list, T lo, T hi) {
  u32 n = 0;
  for (const auto& e : list)
    if (static_cast<T>(e.blockNum) >= lo && static_cast<T>(e.blockNum) <= hi) ++n;
  return n;
}
}  // namespace

u32 BadList::CountInRange(u32 lo, u32 hi) const { return CountBetween<u32>(*this, lo, hi); }

const BadBlockMgr::BadBlkTable* BadList::Find(u32 blk) const {
  for (const auto& e : *this)
    if (e.blockNum == blk) return &e;
  return nullptr;
}

u64 BadList::SkipUp(u32 blk, u32 from) const {
  u64 p = blk;
  u64 lo = from;
  // With blocks 2 and 3 listed, blk 2 from 0 goes to 3, then 4; raising lo keeps an entry from
  // being counted twice.
  for (;;) {
    const u32 n = CountBetween<u64>(*this, lo, p);
    if (n == 0) return p;
    lo = p + 1;
    p += n;
  }
}

s64 BadList::SkipDown(u32 blk, u32 upper) const {
  s64 q = blk;
  s64 hi = upper;
  for (;;) {
    const u32 n = CountBetween<s64>(*this, q, hi);
    if (n == 0) return q;
    hi = q - 1;
    q -= n;
  }
}

u64 BadList::NextGoodUp(u64 b) const {
  // One pass is enough only because the entries ascend: with 5 and 6 listed, 5 moves to 6 and then
  // 7.
  for (const auto& e : *this) {
    if (e.blockNum == b) ++b;
  }
  return b;
}

s64 BadList::NextGoodDown(s64 b) const {
  for (u32 i = n_; i-- > 0;) {
    if (static_cast<s64>(e_[i].blockNum) == b) --b;
  }
  return b;
}

u32 SkipTranslate(const BadBlockMgr& mgr, u32 blk, u32* phys, u32 from) {
  u32 out_of_range = 0;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    const u64 p = BadList::Of(mgr, s).SkipUp(blk, from);
    phys[s] = static_cast<u32>(p);
    if (p >= mgr.m_dev_blocks) out_of_range |= 1u << s;
  }
  return out_of_range;
}

}  // namespace bbm::kit
