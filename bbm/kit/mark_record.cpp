/*
 * Builds a mark list in one pass: allocate, choose the form by bus width, write the mark codes,
 * then the end code.
 */
#include "bbm/kit/mark_record.h"

#include "bbm/kit/mark_position.h"
#include "bbm/kit/raise.h"

namespace bbm::kit {

void BuildMarkRecord(const BadBlockMgr& m, MarkList& list, u32 entries, MarkRecordForm byteBus,
                     MarkRecordForm wordBus, const char* file) {
  if (!list.Alloc(m.m_api_p, entries))
    RaiseFor(m, 553, __LINE__, file, "Allocation of the special bad block mark failed.");
  const MarkRecordForm* form = m.m_dev_word_size == 1   ? &byteBus
                               : m.m_dev_word_size == 2 ? &wordBus
                                                        : nullptr;
  if (!form || form->end == 0)
    RaiseFor(m, 553, __LINE__, file, "device data width specified niether 16 nor 8!?");
  const u16 code = m.m_dev_word_size == 1 ? MarkList::kLowGood : MarkList::kWordGood;
  for (u32 pos : form->marked) SetMarkCode(m, list, pos, code, nullptr, file);
  // The end code goes in last, because SetMarkCode refuses an entry that holds it; if a marked
  // entry and the end coincide, the end code wins.
  if (!list.End(form->end))
    RaiseFor(m, 553, __LINE__, file, "The special bad block mark record cannot hold its end code.");
}

}  // namespace bbm::kit
