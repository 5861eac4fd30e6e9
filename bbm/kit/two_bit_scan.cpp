#include "bbm/kit/two_bit_scan.h"

#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"
#include "hw/lm_phapi.h"

namespace bbm::kit {

bool FailSocketsWithoutTable(FlashProgAPI* api, const PerSocket<u32>& found, u32 index,
                             const char* text) {
  const u32 active = ::ActiveDUTMaskGet();
  bool stop = false;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    if (!((active >> s) & 1u) || found[s] != 0) continue;
    api->LogWrite(hostif::Format(text, index).c_str());
    if (SocketFailStops(api, AlgorithmTypes::DEV_OP_MISC, s, 0x4242, 1)) stop = true;
  }
  return stop;
}

}  // namespace bbm::kit
