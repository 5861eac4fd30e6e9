// The special bad-block mark tables of the QMP partition schemes, on MarkList, besides the
// three-parameter builder of bbm/kit/mark_codes.h (64 entries: MPF IECC and its repeats). Entry k
// stands for spare word k; codes 1 (the whole word), 3 (its low-order byte), 5 (its first byte),
// the last entry the end code 15, every other entry 0. Every position from a host parameter or
// the geometry is checked against the table (SetMarkCode: error 553 naming the parameter) and a
// table the host gives no memory for is error 553 "Malloc is not successful.".
//
//   // one entry per spare byte for the page sizes the table is defined for:
//   bbm::kit::BuildSpareByteMarks(*this, m_special_mark_p, {512, 2048, 4096},
//                                 "device data width specified niether 16 nor 8!?", kSchemeFile);
//   // a default position and one more from a parameter:
//   bbm::kit::BuildPositionMarks(*this, m_special_mark_p, 64, "BB Mark position", ...,
//   kSchemeFile);
#pragma once

#include <initializer_list>

#include "bbm/kit/mark_list.h"

class BadBlockMgr;

namespace bbm::kit {

// BuildMarkCodes (bbm/kit/mark_codes.h) with one entry per spare byte (SpareByteEntries over
// `mainBytes`), entry 5 beside entry 0 on 8-bit small pages, error 553 "Malloc is not
// successful." when the host has no memory for the list.
void BuildSpareByteMarks(BadBlockMgr& m, MarkList& list, std::initializer_list<u32> mainBytes,
                         const char* widthText, const char* file);

// How BuildPositionMarks reads its position: on a 16-bit bus the parameter counts bytes and is
// halved (`halveOn16Bit`) or counts words; `allocText` is the 553 text of a failed allocation.
struct PositionMarkRules {
  bool halveOn16Bit = true;
  const char* allocText = "Malloc is not successful.";
};

// Allocates `entries` codes and ends the table at its last entry. The default position d is 5
// on an 8-bit device with a main area of 512 words, else 0; position o is the value of the host
// parameter `key` (d when the host has none). 8-bit: code 3 at d and o; 16-bit: code 1 at d and
// o / 2 (o with halveOn16Bit false); otherwise error 553 `widthText`.
void BuildPositionMarks(const BadBlockMgr& m, MarkList& list, u32 entries, const char* key,
                        const char* widthText, const char* file,
                        const PositionMarkRules& rules = {});

// The mark code of the bus: 3 (the low-order byte) on an 8-bit bus, 1 (the whole word) on a
// 16-bit bus; error 553 `widthText` for another bus.
u16 BusMarkCode(const BadBlockMgr& m, const char* widthText, const char* file);

// Tables with one entry per spare byte: m_spare_size x m_dev_word_size when the main area's
// bytes are one of `mainBytes`; error 553 "Page Size is not supported" otherwise.
u32 SpareByteEntries(const BadBlockMgr& m, std::initializer_list<u32> mainBytes, const char* file);

// Allocates the table of `entries` codes, all 0, the last one the end code; error 553 `text`
// when the host has no memory for it.
void AllocMarks(const BadBlockMgr& m, MarkList& list, u32 entries, const char* file,
                const char* text = "Malloc is not successful.");

}  // namespace bbm::kit
