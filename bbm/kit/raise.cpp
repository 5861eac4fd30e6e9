#include "bbm/kit/raise.h"

#include "hw/lm_phapi.h"

namespace bbm::kit {

void RaiseFor(const BadBlockMgr& m, u32 error, u32 line, const char* file, const char* text) {
  if (m.m_api_p) m.m_api_p->ErrorRaise(error, line, file, text);
  ExcErrorMsg(error, line, file, text);
}

}  // namespace bbm::kit
