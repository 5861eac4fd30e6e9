/*
 * Turns image blocks into physical blocks zone by zone and tests after the scan whether each zone
 * can hold its share. Both methods use the same zone arithmetic, so the check covers the layout
 * that the translation walks.
 */
#include "bbm/kit/zones.h"

#include <algorithm>

#include "bbm/kit/bad_list.h"
#include "bbm/kit/raise.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"

namespace bbm::kit {

void ZonedSkip::Translate(const BadBlockMgr& m, u32 logical, u32* phys, const char* file) const {
  const u32 zone = ZoneOf(logical);
  const u64 lower = u64{zone} * kZoneBlocks;
  // With 1001 image blocks in zone 0, image block 1500 is number 499 of zone 1 and starts its walk
  // at 1024 + 499 = 1523.
  const u64 start = lower + (logical - FirstImage(zone));
  if (start >= m.m_dev_blocks) RaiseFor(m, 40, __LINE__, file);
  if (SkipTranslate(m, static_cast<u32>(start), phys, static_cast<u32>(lower)))
    RaiseFor(m, 40, __LINE__, file);
}

bool ZonedSkip::CheckZones(const BadBlockMgr& m, u32 zones, u32 limit, u32 programmed) const {
  bool stop = false;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    const BadList list = BadList::Of(m, s);
    for (u32 z = 0; z < zones; ++z) {
      const u32 first = z * kZoneBlocks;
      const u32 bad = list.CountInRange(first, first + kZoneBlocks - 1);
      // The inner minimum keeps the subtraction from wrapping when programming ends before this
      // zone, which then counts 0 image blocks.
      const u64 images =
          std::min<u64>(ImagesOf(z), programmed - std::min<u64>(programmed, FirstImage(z)));
      if (bad <= limit && images + bad <= kZoneBlocks) continue;
      m.m_api_p->LogWrite(hostif::Format("Too many bad blocks in DUT%d (Zone %d: %d blks)",
                                         static_cast<int>(s + 1), static_cast<int>(z),
                                         static_cast<int>(bad))
                              .c_str());
      if (SocketFailStops(m.m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1)) stop = true;
      // One report per socket is enough; the remaining sockets are still checked.
      break;
    }
  }
  return stop;
}

}  // namespace bbm::kit
