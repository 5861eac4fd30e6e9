// Writing a code into a special bad-block-mark list at a position that a host parameter or the
// device geometry gives: a position outside the list, or on its end code, is refused with error
// 553 instead of writing past the list or cutting it short.
#pragma once

#include "bbm/BadBlockMgr.h"
#include "bbm/kit/mark_list.h"

namespace bbm::kit {

// list[pos] = code. Error 553 when pos lies outside the list or holds the end code: the text
// names `param` ("%s gives entry %u, outside the special bad block mark list of %u
// entries") or, for
// a fixed position (param null), the geometry ("The special bad block mark list of %u entries
// cannot hold entry %u").
void SetMarkCode(const BadBlockMgr& m, MarkList& list, u32 pos, u16 code, const char* param,
                 const char* file);

}  // namespace bbm::kit
