// Block numbers and counts that a table stores in fixed-width fields (16-bit block numbers,
// 8-bit counts). A value that does not fit its field is never written cut to its low bits: the
// table would name another block, or give a wrong count, while the device keeps its data where
// the programmer put it. The socket that needs such a value fails instead; a layout in which
// every table entry would need one is refused by the scheme at Initialize.
#pragma once

#include <string>

#include "bbm/kit/bad_list.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"
#include "hw/lm_phapi.h"

namespace bbm::kit {

// The largest value a field of `bits` bits holds (bits 1 .. 32).
constexpr u32 FieldMax(u32 bits) { return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1; }

// The first entry of `list` whose block is above `max`, or null.
inline const BadBlockMgr::BadBlkTable* FirstBlockAbove(const BadList& list, u32 max) {
  for (const auto& e : list)
    if (e.blockNum > max) return &e;
  return nullptr;
}

// Logs `text` and fails socket `socket` (SocketFail(6, 1 << socket, 0, 1)); true when the host
// asks to stop.
inline bool FailSocketLogged(FlashProgAPI* api, u32 socket, const std::string& text) {
  api->LogWrite(text.c_str());
  return SocketFailStops(api, AlgorithmTypes::DEV_OP_MISC, socket, 0, 1);
}

// True while socket s is in the job (ActiveDUTMaskGet): a socket failed already is not failed
// again.
inline bool SocketInJob(u32 s) { return ((::ActiveDUTMaskGet() >> s) & 1u) != 0; }

// FailSocketLogged with "Block %u of DUT%u does not fit the %u-bit block numbers of the bad
// block table".
inline bool FailUnfitBlock(FlashProgAPI* api, u32 socket, u32 block, u32 bits) {
  return FailSocketLogged(
      api, socket,
      hostif::Format("Block %u of DUT%u does not fit the %u-bit block numbers of the bad block "
                     "table",
                     block, SktNumber(socket), bits));
}

// FailSocketLogged with "%u bad blocks of DUT%u do not fit the %u-bit count of the bad block
// table".
inline bool FailUnfitCount(FlashProgAPI* api, u32 socket, u32 count, u32 bits) {
  return FailSocketLogged(
      api, socket,
      hostif::Format("%u bad blocks of DUT%u do not fit the %u-bit count of the bad block table",
                     count, SktNumber(socket), bits));
}

// Socket `socket` of `m`, while in the job: when a block of its list is above `max`
// (FieldMax(bits), or less where the format gives the top value another meaning),
// FailUnfitBlock for the first one and true in `failed`. Returns true when the host asks to
// stop.
inline bool FailUnfitList(const BadBlockMgr& m, u32 socket, u32 max, u32 bits, bool& failed) {
  failed = false;
  const auto* e = FirstBlockAbove(BadList::Of(m, socket), max);
  if (!e || !SocketInJob(socket)) return false;
  failed = true;
  return FailUnfitBlock(m.m_api_p, socket, e->blockNum, bits);
}

}  // namespace bbm::kit
