// A read-only view of one socket's bad-block list (BadBlkTable entries in ascending blockNum
// order, as the scan reports them) and the walks schemes make over it.
//
// Results that can run past 32 bits (a walk near the top of the block range) are returned wide,
// so a caller's range check never sees a wrapped-around block number.
#pragma once

#include "bbm/BadBlockMgr.h"

namespace bbm::kit {

class BadList {
 public:
  BadList(const BadBlockMgr::BadBlkTable* entries, u32 count)
      : e_(count ? entries : nullptr), n_(entries ? count : 0) {}
  // Socket s's listed entries (its first m_bb_count[s] entries).
  static BadList Of(const BadBlockMgr& mgr, u32 socket) {
    return BadList(mgr.m_bb_table_p[socket], mgr.m_bb_count[socket]);
  }

  u32 size() const { return n_; }
  const BadBlockMgr::BadBlkTable* begin() const { return e_; }
  const BadBlockMgr::BadBlkTable* end() const { return e_ + n_; }
  const BadBlockMgr::BadBlkTable& operator[](u32 i) const { return e_[i]; }

  // Entries b with lo <= b <= hi (the list need not be sorted).
  u32 CountInRange(u32 lo, u32 hi) const;
  // The first entry whose blockNum is `blk`, or null.
  const BadBlockMgr::BadBlkTable* Find(u32 blk) const;
  bool Contains(u32 blk) const { return Find(blk) != nullptr; }

  // The skip walk up from `from`: p = blk, lo = from; repeat { n = entries in [lo, p];
  // lo = p + 1; p += n } until n = 0. Image block blk (>= from) lands on the
  // (blk - from + 1)-th good block at or after `from`.
  u64 SkipUp(u32 blk, u32 from) const;
  // The mirror walk down from `upper`: q = blk, hi = upper; repeat { n = entries in [q, hi];
  // hi = q - 1; q -= n } until n = 0. Negative when the walk runs below block 0.
  s64 SkipDown(u32 blk, u32 upper) const;

  // The first block at or above `b` that is not listed (entries sorted ascending).
  u64 NextGoodUp(u64 b) const;
  // The first block at or below `b` that is not listed; negative below block 0.
  s64 NextGoodDown(s64 b) const;

 private:
  const BadBlockMgr::BadBlkTable* e_;
  u32 n_;
};

// The skip walk up for the four sockets: phys[s] = SkipUp(blk, from) on socket s's list.
// Returns the mask of sockets whose result is at or beyond m_dev_blocks (their phys entry then
// holds the low 32 bits); the caller decides which of them are an error.
u32 SkipTranslate(const BadBlockMgr& mgr, u32 blk, u32* phys, u32 from);

}  // namespace bbm::kit
