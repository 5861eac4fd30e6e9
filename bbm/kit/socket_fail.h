// Socket failures reported by schemes after the bad-block scan.
#pragma once

#include "hostif/prog_api.h"

namespace bbm::kit {

// Reports socket `socket` (mask 1 << socket) failed with `op`, `address` and `data`; true when
// the host answers that the operation must stop.
inline bool SocketFailStops(FlashProgAPI* api, AlgorithmTypes::DEV_OP_E op, u32 socket, u32 address,
                            u32 data) {
  return !api->SocketFail(op, 1u << socket, address, data);
}

// The number a "Skt%d" message shows for socket index s: 4 - s.
inline u32 SktNumber(u32 socket) { return 4 - socket; }

}  // namespace bbm::kit
