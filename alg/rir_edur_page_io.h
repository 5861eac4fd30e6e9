// Page-level helpers shared by RirEdur's program, verify, read, blank check and erase paths:
// fetching an image page from the scheme, the socket set of a page, the sockets a block has no
// place in, the die walk of an image block, the pipelined page whose result is still to be
// collected, and the engine's switch mask when an error is raised.
#pragma once

#include <algorithm>
#include <exception>

#include "alg/rir_edur.h"
#include "hw/lm_phapi.h"

namespace rir_edur_pages {

// One image page as the scheme hands it out.
struct ImagePage {
  u32 words = 0;  // bus words to program or compare, never more than a device page
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::common;
  u8* data[RirEdur::kSockets] = {};
  bool common() const { return mode == BadBlockMgr::common; }
};

// The scheme's page `page` of image block `block`. The word count is the scheme's, limited to
// the device page; a common page serves every socket through all four pointers, so every
// reader sees the same page whichever pointer it takes.
inline ImagePage FetchImagePage(RirEdur& r, ImagePageInfo& info, u32 block, u32 page) {
  ImagePage p;
  p.words = std::min(r.m_bb_mgr_p->NumWordsProgPerPageGet(block, page), r.m_PageSize);
  r.m_bb_mgr_p->PageDataGet(block, page, p.mode, p.data, info);
  if (p.common())
    for (int s = 1; s < RirEdur::kSockets; ++s) p.data[s] = p.data[0];
  return p;
}

// The socket set of one page: a partial set switches the other sockets off for the life of the
// guard, and all sockets come back on at its end, also when an error is raised.
class PageSocketSet {
 public:
  PageSocketSet(RirEdur& r, u32 sockets) : r_(r), partial_(sockets != RirEdur::kAllSockets) {
    if (partial_) r_.SetDutsState(sockets);
  }
  ~PageSocketSet() {
    if (!partial_) return;
    try {
      r_.SetDutsState(RirEdur::kAllSockets);
    } catch (...) {  // an error raised while unwinding goes no further
    }
  }
  PageSocketSet(const PageSocketSet&) = delete;
  PageSocketSet& operator=(const PageSocketSet&) = delete;

 private:
  RirEdur& r_;
  bool partial_;
};

// The sockets whose translation of an image block names no block of the device: a scheme
// answers 0xFFFFFFFF (or a block beyond the device) for an image block that has no place in a
// socket. Those sockets sit the block out: while the guard lives SetDutsState keeps them switched
// off, so no command of the block reaches them and no failure is reported for them, and the
// other sockets go on. AllOut() is true when no socket in use has a place for the block: the
// caller passes over it.
class UnplacedSockets {
 public:
  UnplacedSockets(RirEdur& r, u32 block, const u32* schemeBlocks) : r_(r) {
    for (int s = 0; s < RirEdur::kSockets; ++s)
      if (schemeBlocks[s] >= r.m_DevBlocks) out_ |= 1u << s;
    if (!out_) return;
    const u32 active = ActiveDUTMaskGet() & 0x0Fu;
    allOut_ = active != 0 && (active & ~out_) == 0;
    if (active & out_)
      fc_printf("Block %d has no device block on DUT mask 0x%X: left out there\n",
                static_cast<int>(block), active & out_);
    if (allOut_ || !(active & out_)) return;
    switched_ = active & out_;
    r_.m_UnplacedSockets = switched_;
    r_.SetDutsState(active);
  }
  ~UnplacedSockets() {
    if (!switched_) return;
    r_.m_UnplacedSockets = 0;
    try {
      r_.SetDutsState(RirEdur::kAllSockets);
    } catch (...) {  // an error raised while unwinding goes no further
    }
  }
  UnplacedSockets(const UnplacedSockets&) = delete;
  UnplacedSockets& operator=(const UnplacedSockets&) = delete;

  bool AllOut() const { return allOut_; }
  // Whether socket s (0-3) has no block of the device for the image block.
  bool Out(u32 s) const { return s < RirEdur::kSockets && ((out_ >> s) & 1u); }

 private:
  RirEdur& r_;
  u32 out_ = 0;
  u32 switched_ = 0;
  bool allOut_ = false;
};

// Resets the engine's switch mask when an error is raised through the scope, so that the bus
// is back with the processor for whatever the host does next.
class SwitchMaskOnError {
 public:
  explicit SwitchMaskOnError(RirEdur& r) : r_(r), uncaught_(std::uncaught_exceptions()) {}
  ~SwitchMaskOnError() {
    if (std::uncaught_exceptions() <= uncaught_) return;
    try {
      r_.m_nand_api_p->SM_ResetSwitchMask();
    } catch (...) {  // an error raised while unwinding goes no further
    }
  }
  SwitchMaskOnError(const SwitchMaskOnError&) = delete;
  SwitchMaskOnError& operator=(const SwitchMaskOnError&) = delete;

 private:
  RirEdur& r_;
  int uncaught_;
};

// A page started on the devices whose result has not been collected yet.
struct PendingPage {
  bool set = false;
  u32 page = 0;
  void Start(u32 p) {
    set = true;
    page = p;
  }
  // True (and the page) once, then clear.
  bool Take(u32& p) {
    if (!set) return false;
    set = false;
    p = page;
    return true;
  }
};

// The end of a block range of a call: first + count, limited to `limit`.
inline u32 BlockRangeEnd(u32 first, u32 count, u32 limit) {
  return static_cast<u32>(std::min<u64>(u64{first} + count, limit));
}

// Translates image block `block` with the scheme and runs fn(dieBlocks) on every die a socket
// uses, with the sockets the block has no place in switched off (none in use has one: nothing
// is run); the first nonzero result ends the walk and is returned.
template <class F>
int ForEachUsedDie(RirEdur& r, u32 block, F&& fn) {
  u32 schemeBlocks[RirEdur::kSockets] = {};
  u32 dieBlocks[RirEdur::kSockets] = {};
  u32 dieIndex[RirEdur::kSockets] = {};
  r.BlockNumTranslate(block, schemeBlocks, dieBlocks, dieIndex);
  const UnplacedSockets unplaced(r, block, schemeBlocks);
  if (unplaced.AllOut()) return 0;
  for (u32 die = 0; die < r.Dies(); ++die) {
    if (!r.CheckDieExist(die, dieIndex) || !r.SwitchToDie(die, dieIndex)) continue;
    if (const int result = fn(dieBlocks)) return result;
  }
  return 0;
}

// Walks pages 0 to pages - 1 of image block `block`: a page that skip(page) leaves out is not
// fetched; a page with data for some socket runs fn(page, imagePage) with its socket set in
// force. The first nonzero result ends the walk and is returned.
template <class Skip, class F>
int ForEachImagePage(RirEdur& r, ImagePageInfo& info, u32 block, u32 pages, Skip&& skip, F&& fn) {
  for (u32 page = 0; page < pages; ++page) {
    if (skip(page)) continue;
    ImagePage p = FetchImagePage(r, info, block, page);
    const u32 sockets = r.CheckDutlife(p.mode, p.data);
    if (!sockets) continue;
    PageSocketSet set(r, sockets);
    if (const int result = fn(page, p)) return result;
  }
  return 0;
}

// The compare registers: the expected value and the mask of bits left out of the compare.
inline void SetCompare(RirEdur& r, u16 expected, u16 mask) {
  r.m_nand_api_p->CompareValueSet(expected);
  r.m_nand_api_p->CompareMaskSet(mask);
  r.m_CompareMask = mask;
}
inline void SetCompareMask(RirEdur& r, u16 mask) {
  r.m_nand_api_p->CompareMaskSet(mask);
  r.m_CompareMask = mask;
}

}  // namespace rir_edur_pages
