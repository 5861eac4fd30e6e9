#include "bbm/kit/mark_codes.h"

#include "bbm/kit/mark_position.h"
#include "bbm/kit/raise.h"

namespace bbm::kit {

void BuildMarkCodes(BadBlockMgr& m, MarkList& list, const MarkCodeRules& rules, const char* file) {
  const u32 entries =
      rules.entries ? rules.entries : m.m_spare_size * static_cast<u32>(m.m_dev_word_size);
  if (entries == 0 || !list.Alloc(m.m_api_p, entries))
    RaiseFor(m, 553, __LINE__, file, rules.allocError);
  list.End(entries - 1);
  u32 valid = 0, offset = 0, masks = 0;
  if (!m.m_api_p->ParamValueGet(rules.validName, &valid)) valid = 0;
  if (!m.m_api_p->ParamValueGet(rules.offsetName, &offset)) offset = 0;
  if (!m.m_api_p->ParamValueGet(rules.masksName, &masks)) masks = 0;

  u16 code = MarkList::kWordGood;
  u32 small_page = 256;  // main words of the page size whose mark also sits at entry 5
  if (m.m_dev_word_size == 1) {
    code = MarkList::kLowGood;
    small_page = 512;
  } else if (m.m_dev_word_size == 2) {
    if (valid != 0 && masks == 1) code = MarkList::kLowGood;
    if (valid != 0 && masks == 2) code = MarkList::kFirstGood;
  } else {
    RaiseFor(m, 553, __LINE__, file, rules.widthError);
  }
  const bool small = m.m_page_size == small_page;
  if (!(small && rules.smallPageMarkOnly5 && m.m_dev_word_size == 1))
    SetMarkCode(m, list, 0, code, nullptr, file);
  if (small) SetMarkCode(m, list, 5, code, nullptr, file);
  if (valid != 0) SetMarkCode(m, list, offset, code, rules.offsetName, file);
}

}  // namespace bbm::kit
