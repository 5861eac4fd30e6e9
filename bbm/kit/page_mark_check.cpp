#include "bbm/kit/page_mark_check.h"

#include <cstring>
#include <new>

#include "hw/lm_phapi.h"

namespace bbm::kit {

namespace {

// The low byte of the programmer's active-socket mask (the free wrapper brings the hardware
// interface up first when needed).
u32 ActiveLowByte() { return ::ActiveDUTMaskGet() & 0xFFu; }

}  // namespace

bool PageMarks::Alloc(u32 blocks) {
  if (marks_) return true;
  marks_.reset(new (std::nothrow) u8[blocks ? blocks : 1]);
  if (!marks_) return false;
  n_ = blocks;
  Clear();
  return true;
}

void PageMarks::Clear() {
  if (marks_) std::memset(marks_.get(), 0, n_);
}

void PageMarks::Mark(int block, u32 sockets) {
  if (block >= 0 && static_cast<u32>(block) < n_)
    marks_[static_cast<u32>(block)] |= static_cast<u8>(sockets);
}

bool PageMarks::CopyTo(u8* out) const {
  if (!marks_) return false;
  std::memcpy(out, marks_.get(), n_);
  return true;
}

void CompareLowBytes(u32 words, u16* expected, u16* mask, std::initializer_list<u32> at,
                     u16 value) {
  for (u32 k = 0; k < words; ++k) mask[k] = 0xFFFF;
  for (const u32 w : at) {
    if (w >= words) continue;
    expected[w] = value;
    mask[w] = 0xFF00;
  }
}

u32 SocketsMatching(const u16* results, std::initializer_list<u32> at) {
  u32 matched = 0;
  for (const u32 w : at) matched |= ~u32{results[w]};
  return ActiveLowByte() & matched;
}

u32 SocketsDiffering(const u16* results, std::initializer_list<u32> at) {
  u32 differed = 0;
  for (const u32 w : at) differed |= results[w];
  return ActiveLowByte() & differed;
}

}  // namespace bbm::kit
