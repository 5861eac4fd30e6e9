/*
 * Puts one code into a mark list and turns a refused write into error 553.
 */
#include "bbm/kit/mark_position.h"

#include "bbm/kit/raise.h"
#include "hostif/format.h"

namespace bbm::kit {

void SetMarkCode(const BadBlockMgr& m, MarkList& list, u32 pos, u16 code, const char* param,
                 const char* file) {
  // The bounds test must come first, since list[pos] is a read that Set's own check does not
  // cover: with 6 entries, pos 6 stops here.
  if (pos < list.size() && list[pos] != MarkList::kEnd && list.Set(pos, code)) return;
  RaiseFor(m, 553, __LINE__, file,
           (param ? hostif::Format("%s gives entry %u, outside the special bad block mark list of "
                                   "%u entries",
                                   param, pos, list.size())
                  : hostif::Format("The special bad block mark list of %u entries cannot hold "
                                   "entry %u",
                                   list.size(), pos))
               .c_str());
}

}  // namespace bbm::kit
