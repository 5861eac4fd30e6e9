// Socket failures reported by schemes after the bad-block scan.
#pragma once

#include "hostif/format.h"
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

// Two image blocks `first` and `second` of socket `socket` that the host programs name device
// block `block`: logs "Blocks %u and %u of DUT%u both go to block %u" and fails the socket
// (SocketFail(6, 1 << socket, 0, 1)). True when the host answers that the operation must stop.
inline bool FailSharedBlock(FlashProgAPI* api, u32 socket, u32 first, u32 second, u32 block) {
  api->LogWrite(hostif::Format("Blocks %u and %u of DUT%u both go to block %u", first, second,
                               SktNumber(socket), block)
                    .c_str());
  return SocketFailStops(api, AlgorithmTypes::DEV_OP_MISC, socket, 0, 1);
}

}  // namespace bbm::kit
