// The notification of a FlashFX scheme that a composite scheme builds for a region of the
// device (numbered from the region's first block, its block 0).
#pragma once

#include "bbm/kit/list_checks.h"
#include "bbm/schemes/BBMgr_Datalight_v41.h"

namespace bbm::kit {

// What the FlashFX 4.1 scheme's own BadBlocksReadNotify does (the framework's list checks, then
// its map pages), except that its block 0 may be bad: that is the region's first block, a user
// block the map replaces like any other, while the device's block 0 is the composite's to check. A
// scheme of another kind gets its own notification. True when the host asked to stop.
inline bool RegionBadBlocksReadNotify(BadBlockMgr& inner) {
  auto* fx = dynamic_cast<BBMgrDatalight_v41*>(&inner);
  if (!fx) return inner.BadBlocksReadNotify();
  return CheckBadBlockLists(inner, Block0::kTolerated) || fx->BMPBufferGenerate() != 0;
}

}  // namespace bbm::kit
