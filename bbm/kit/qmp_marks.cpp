#include "bbm/kit/qmp_marks.h"

#include "bbm/BadBlockMgr.h"
#include "bbm/kit/mark_codes.h"
#include "bbm/kit/mark_position.h"
#include "bbm/kit/raise.h"

namespace bbm::kit {

namespace {

u32 ValueOr(FlashProgAPI* api, const char* key, u32 fallback) {
  u32 v = fallback;
  return api->ParamValueGet(key, &v) ? v : fallback;
}

}  // namespace

void AllocMarks(const BadBlockMgr& m, MarkList& list, u32 entries, const char* file,
                const char* text) {
  if (entries == 0 || !list.Alloc(m.m_api_p, entries)) RaiseFor(m, 553, __LINE__, file, text);
  list.End(entries - 1);
}

void BuildSpareByteMarks(BadBlockMgr& m, MarkList& list, std::initializer_list<u32> mainBytes,
                         const char* widthText, const char* file) {
  MarkCodeRules rules;
  rules.entries = SpareByteEntries(m, mainBytes, file);
  rules.widthError = widthText;
  rules.allocError = "Malloc is not successful.";
  BuildMarkCodes(m, list, rules, file);
}

void BuildPositionMarks(const BadBlockMgr& m, MarkList& list, u32 entries, const char* key,
                        const char* widthText, const char* file, const PositionMarkRules& rules) {
  AllocMarks(m, list, entries, file, rules.allocText);
  const u32 deflt = (m.m_dev_word_size == 1 && m.m_page_size == 512) ? 5 : 0;
  u32 position = ValueOr(m.m_api_p, key, deflt);
  const u16 code = BusMarkCode(m, widthText, file);
  if (m.m_dev_word_size == 2 && rules.halveOn16Bit) position /= 2;
  SetMarkCode(m, list, deflt, code, nullptr, file);
  SetMarkCode(m, list, position, code, key, file);
}

u16 BusMarkCode(const BadBlockMgr& m, const char* widthText, const char* file) {
  if (m.m_dev_word_size == 1) return MarkList::kLowGood;
  if (m.m_dev_word_size == 2) return MarkList::kWordGood;
  RaiseFor(m, 553, __LINE__, file, widthText);
}

u32 SpareByteEntries(const BadBlockMgr& m, std::initializer_list<u32> mainBytes, const char* file) {
  const u64 main = u64{m.m_page_size} * static_cast<u32>(m.m_dev_word_size);
  const u32 spare = m.m_spare_size * static_cast<u32>(m.m_dev_word_size);
  for (u32 b : mainBytes)
    if (main == b && spare > 0) return spare;
  RaiseFor(m, 553, __LINE__, file, "Page Size is not supported");
}

}  // namespace bbm::kit
