// Special bad-block-mark code lists: 16-bit codes read by the bad-block scan against the spare
// area's bus words, one code per word. The list lives in host memory and every write is checked
// against its length, so a mark offset taken from a host parameter cannot write outside it.
#pragma once

#include "bbm/kit/host_mem.h"

namespace bbm::kit {

class MarkList {
 public:
  enum Code : u16 {
    kSkip = 0,       // word not examined
    kWordGood = 1,   // passes when the word is 0xFFFF
    kWordBad = 2,    // fails when the word is not 0xFFFF
    kLowGood = 3,    // passes when its low-order byte is 0xFF
    kLowBad = 4,     // fails when its low-order byte is not 0xFF
    kFirstGood = 5,  // passes when its first byte in the buffer is 0xFF
    kFirstBad = 6,   // fails when that byte is not 0xFF
    kEnd = 15,       // end of the list
  };

  // Obtains `entries` codes, all kSkip; false when the host gives nothing.
  bool Alloc(FlashProgAPI* api, u32 entries) {
    if (!words_.Alloc(api, entries)) return false;
    words_.FillBytes(0);
    return true;
  }
  // Sets entry `pos`; false (nothing written) when pos is outside the list.
  bool Set(u32 pos, u16 code) {
    if (pos >= words_.size()) return false;
    words_[pos] = code;
    return true;
  }
  bool End(u32 pos) { return Set(pos, kEnd); }

  u16* get() const { return words_.get(); }
  u32 size() const { return words_.size(); }
  bool empty() const { return words_.empty(); }
  void reset() { words_.reset(); }
  u16 operator[](u32 i) const { return words_[i]; }

 private:
  HostArray<u16> words_;
};

}  // namespace bbm::kit
