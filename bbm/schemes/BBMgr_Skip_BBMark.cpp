#include "bbm/schemes/BBMgr_Skip_BBMark.h"

#include <string>

using Code = bbm::kit::MarkList::Code;

namespace {
constexpr u32 kCodes = 32;
constexpr u32 kFixedWord = 5;  // tested besides word 0 and the offset

// The code a 16-bit bus tests words 0, 5 and the offset with, by "Bad Block Mark Masks".
u16 SixteenBitCode(u32 masks) {
  switch (masks) {
    case 0:
      return Code::kWordGood;
    case 1:
      return Code::kLowGood;
    case 2:
      return Code::kFirstGood;
    default:
      return Code::kSkip;
  }
}
}  // namespace

BBM_SCHEME_DTOR(BBMgr_Skip_BBMark)

u32 BBMgr_Skip_BBMark::Initialize() {
  BadBlockMgr::Initialize();
  if (!m_special_mark_p.empty()) return 0;
  if (m_special_mark_p.Alloc(m_api_p, kCodes)) m_special_mark_p.End(kCodes - 1);

  u32 offset = 0;
  u32 masks = 0;
  SFValueGetPrivate("Bad Block Marker Offset", &offset, __LINE__, kSchemeFile);
  if (!m_api_p->ParamValueGet("Bad Block Mark Masks", &masks)) masks = 0;
  // The offset indexes the list; one beyond it names no spare word the list can test.
  if (offset >= kCodes)
    Raise(553, __LINE__, kSchemeFile,
          ("\"Bad Block Marker Offset\" " + std::to_string(offset) +
           " is beyond the special bad block mark list (" + std::to_string(kCodes) + " words)")
              .c_str());
  if (m_special_mark_p.empty()) return 0;

  auto& list = m_special_mark_p;
  if (m_dev_word_size == 1) {
    list.Set(0, Code::kLowGood);
    for (u32 i = 1; i < kFixedWord; ++i) list.Set(i, Code::kSkip);
    list.Set(kFixedWord, Code::kLowGood);
    list.Set(offset, Code::kLowGood);
    list.End(kCodes - 1);
  } else if (m_dev_word_size == 2) {
    const u16 code = SixteenBitCode(masks);
    list.Set(0, code);
    list.Set(kFixedWord, code);
    list.Set(offset, code);
    for (u32 i = 1; i < kFixedWord; ++i) list.Set(i, Code::kSkip);
    list.End(kCodes - 1);
  } else {
    Raise(553, __LINE__, kSchemeFile, "device data width specified niether 16 nor 8!?");
  }
  return 0;
}

BBM_SCHEME(BBMgr_Skip_BBMark, "Skip with Specail Bad Block Mark", 60, "BBMgr_Skip_BBMark");
