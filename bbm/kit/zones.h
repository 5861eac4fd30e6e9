// Zoned skip layouts: the device in zones of 1024 blocks, each zone taking a fixed run of 1000
// image blocks (the first zone may take one more), the skip walk counting only the zone's own
// bad blocks, so that bad blocks of one zone never shift another and each zone keeps 24 blocks
// (23 for a zone of 1001) of slack.
//
// Image block L lies in zone z = ZoneOf(L) and starts its walk at 1024 z + (L - FirstImage(z)),
// counting the bad blocks from 1024 z on.
#pragma once

#include "bbm/BadBlockMgr.h"

namespace bbm::kit {

struct ZonedSkip {
  static constexpr u32 kZoneBlocks = 1024;
  static constexpr u32 kZoneImages = 1000;

  u32 zone0Images;  // image blocks of zone 0: 1001 or 1000

  u32 ZoneOf(u32 logical) const {
    return logical < zone0Images ? 0 : (logical - zone0Images) / kZoneImages + 1;
  }
  u64 FirstImage(u32 zone) const { return zone ? zone0Images + u64{zone - 1} * kZoneImages : 0; }
  u32 ImagesOf(u32 zone) const { return zone ? kZoneImages : zone0Images; }

  // phys[0..3]: image block `logical` in each socket's zone; error 40 (no text, from `file`)
  // when any socket, active or not, runs past the device.
  void Translate(const BadBlockMgr& m, u32 logical, u32* phys, const char* file) const;

  // The zone checks after the scan, per socket: the first of zones 0 .. zones - 1 that holds
  // more than `limit` listed bad blocks, or so many that its image blocks below `programmed`
  // would run past its last block into the next zone, gets the log line "Too many bad blocks in
  // DUT%d (Zone %d: %d blks)" (socket + 1, zone, bad blocks) and SocketFail(6, 1 << s, 0, 1).
  // True when the host answered that the operation must stop.
  bool CheckZones(const BadBlockMgr& m, u32 zones, u32 limit, u32 programmed) const;
};

}  // namespace bbm::kit
