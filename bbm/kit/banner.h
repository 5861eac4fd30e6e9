// The date and time of the module's build, for the schemes' "built on %s %s" banners (one value
// for the whole build, so every scheme's banner shows the same):
//
//   m_api_p->LogWrite(hostif::Format("BBMgr_X was built on %s %s  dbg:%d", bbm::kit::BuildDate(),
//                                    bbm::kit::BuildTime(), dbg).c_str());
#pragma once

namespace bbm::kit {

// "Mmm dd yyyy" (the day padded with a space) and "hh:mm:ss".
const char* BuildDate();
const char* BuildTime();

}  // namespace bbm::kit
