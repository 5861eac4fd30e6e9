// "Bad Block Marker Offset" = 1: the factory bad-block mark lies at spare byte 48 of pages of
// 2048 main words; any other page size refuses the setting (error 553 "Invalid setting for \"BB
// Marker Offset\""). Other values (or none) leave the offset the scheme was built with.
#pragma once

#include "bbm/kit/raise.h"

namespace bbm::kit {

inline void ApplyMarkerOffsetParam(BadBlockMgr& m, const char* file) {
  u32 offset = 0;
  if (!m.m_api_p || !m.m_api_p->ParamValueGet("Bad Block Marker Offset", &offset) || offset != 1)
    return;
  if (m.m_page_size != 2048)
    RaiseFor(m, 553, __LINE__, file, "Invalid setting for \"BB Marker Offset\"");
  m.m_bb_mark_offset = 48;
}

}  // namespace bbm::kit
