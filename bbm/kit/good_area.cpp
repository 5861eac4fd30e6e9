#include "bbm/kit/good_area.h"

#include "bbm/kit/raise.h"
#include "bbm/kit/socket_fail.h"
#include "hw/lm_phapi.h"

namespace bbm::kit {

int ReportOutsideGoodArea(BadBlockMgr& m, u16 socketMask, u32 blk, const GoodArea& area,
                          const char* text, bool countFound, const char* file) {
  if (!m.m_initialized) RaiseFor(m, 32, __LINE__, file, "not intialized");
  int result = 0;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    if (!(socketMask & (1u << s))) continue;
    if (area.Contains(blk)) {
      LM_Phapi::fc_printf(text, static_cast<int>(blk), static_cast<int>(area.start),
                          static_cast<int>(area.start + area.count - 1));
      if (SocketFailStops(m.m_api_p, AlgorithmTypes::DEV_OP_MISC, s, blk * 4096 + 2048, 0))
        result = 1;
      continue;
    }
    if (m.m_bb_count[s] <= m.m_blk_bad_max) {
      m.m_bb_table_p[s][m.m_bb_count[s]] = BadBlockMgr::BadBlkTable{blk, 0};
      ++m.m_bb_count[s];
    }
    if (countFound) ++m.m_bb_found[s];
  }
  return result;
}

}  // namespace bbm::kit
