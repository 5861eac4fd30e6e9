// The page-check mark style (BBMARK_PAGECHECK) as the MTK-style schemes answer it: for every
// block the algorithm reads a few pages, compares chosen bytes of each in all sockets at once and
// hands back one result word per bus word (bit s set: socket s differs from the expected value).
// The scheme turns those words into a socket mask per block and gives the masks back at the end
// of the scan.
//
//   bbm::kit::PageMarks m_bb_marks;
//   BB_InitialHandleBBMark:  m_bb_marks.Clear();
//   BB_MarkQueryPage:        bbm::kit::CompareLowBytes(m_page_size + m_spare_size, expected, mask,
//                                                      {pos, pos + 1}, 0x00);
//   BB_MarkAnalyzePageResult: m_bb_marks.Mark(block, bbm::kit::SocketsMatching(results, {pos, pos +
//   1})); BB_GetBadBlockInfo:      return m_bb_marks.CopyTo(info);
#pragma once

#include <initializer_list>
#include <memory>

#include "hostif/types.h"

namespace bbm::kit {

// Per block, the mask of sockets (bit s = socket s) found bad by the page check.
class PageMarks {
 public:
  // Takes `blocks` cleared bytes (plain program memory) unless already taken; false when the
  // program heap has none.
  bool Alloc(u32 blocks);
  bool empty() const { return !marks_; }
  u32 size() const { return n_; }
  // Every block back to 0 (nothing before Alloc).
  void Clear();
  // Adds the low byte of `sockets` to block `block`'s mask; a block outside the array is
  // passed over.
  void Mark(int block, u32 sockets);
  u8 operator[](u32 block) const { return block < n_ ? marks_[block] : 0; }
  // Copies the masks to `out` (size() bytes); false, nothing copied, before Alloc.
  bool CopyTo(u8* out) const;
  void reset() {
    marks_.reset();
    n_ = 0;
  }

 private:
  std::unique_ptr<u8[]> marks_;
  u32 n_ = 0;
};

// The compare arrays of one page of `words` bus words: every word left out of the compare
// (mask 0xFFFF), then each word of `at` inside the page compared on its low-order byte with
// `value` (mask 0xFF00, expected `value`). Words the page does not hold are passed over.
void CompareLowBytes(u32 words, u16* expected, u16* mask, std::initializer_list<u32> at, u16 value);

// The active sockets (low byte of the active mask) whose compared byte matched in at least one
// of the words `at` (their result bit is clear there).
u32 SocketsMatching(const u16* results, std::initializer_list<u32> at);
// The active sockets that differed in at least one of the words `at`.
u32 SocketsDiffering(const u16* results, std::initializer_list<u32> at);

}  // namespace bbm::kit
