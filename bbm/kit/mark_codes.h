// The special bad-block-mark list that the multiple-partition families build from three host
// parameters ("Special BB Mark Valid", "Bad Block Marker Offset", "Bad Block Mark Masks"): the
// default mark positions of the bus and page size, and one more position when the valid flag
// is set, all with the code the bus and the masks choose.
//
//   8-bit bus: code 3 (the byte must read 0xFF) at entry 0, and at entry 5 on a page of 512
//     main bytes; with `smallPageMarkOnly5` the small page has its mark at entry 5 alone.
//   16-bit bus: code 1 (the word must read 0xFFFF) at entry 0, and at entry 5 on a page of 256
//     main words; with the valid flag set, masks 1 makes every one of those codes 3 (the word's
//     second stored byte), masks 2 makes them 5 (its first stored byte).
//   The valid flag adds the offset's entry with the same code.
//
//   constexpr bbm::kit::MarkCodeRules kMarks{.entries = 64, .smallPageMarkOnly5 = true,
//       .widthError = "device data width specified nither 16 nor 8!?",
//       .allocError = "Malloc is not successful."};
//   if (m_special_bbmark.empty()) bbm::kit::BuildMarkCodes(*this, m_special_bbmark, kMarks,
//                                                          kSchemeFile);
//
// The list is obtained here (its last entry the end code); an offset outside the list or on
// its end code is refused with error 553 naming the offset's parameter.
#pragma once

#include "bbm/BadBlockMgr.h"
#include "bbm/kit/mark_list.h"

namespace bbm::kit {

struct MarkCodeRules {
  u32 entries = 0;  // codes in the list; 0: one per spare byte (spare words x bytes per word)
  bool smallPageMarkOnly5 = false;  // 8-bit bus, 512 main bytes: the mark at entry 5 only
  const char* validName = "Special BB Mark Valid";
  const char* offsetName = "Bad Block Marker Offset";
  const char* masksName = "Bad Block Mark Masks";
  const char* widthError = nullptr;  // 553 text for a bus neither 8 nor 16 bits wide
  const char* allocError = nullptr;  // 553 text when the host gives no memory for the list
};

// The rules of the Qualcomm-style multiple-partition schemes: `entries` codes (0: one per spare
// byte), the default mark positions and their texts.
constexpr MarkCodeRules QmpMarkRules(u32 entries) {
  return {.entries = entries,
          .widthError = "device data width specified niether 16 nor 8!?",
          .allocError = "Allocation of the special bad block mark list failed."};
}

// Obtains `list` and fills it by the rules (the three parameters each 0 when missing).
void BuildMarkCodes(BadBlockMgr& m, MarkList& list, const MarkCodeRules& rules, const char* file);

}  // namespace bbm::kit
