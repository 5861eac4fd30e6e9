#include "bbm/kit/top_blocks.h"

#include <algorithm>

#include "bbm/kit/bad_list.h"
#include "bbm/kit/image_read.h"

namespace bbm::kit {

PerSocket<s64> MapUpThenTop(const BadBlockMgr& m, PerSocket<BlockMap>& maps, u32 top,
                            const std::function<void(u32 n, u32* phys)>& up) {
  const u32 d = m.m_dev_blocks;
  for (auto& map : maps) map.FillBytes(0xFF);
  u32 phys[kMaxSockets];
  for (u32 n = 0; n < d - m.m_blk_bad_max; ++n) {
    up(n, phys);
    for (u32 s = 0; s < kMaxSockets; ++s)
      if (n < maps[s].size()) maps[s][n] = phys[s];
  }
  PerSocket<s64> lowest;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    const BadList list = BadList::Of(m, s);
    lowest[s] = d;
    for (u32 j = 0; j < top && j < d; ++j) {
      const u32 n = d - 1 - j;
      const s64 c = list.SkipDown(n, d - 1);
      if (n < maps[s].size()) maps[s][n] = c >= 0 ? static_cast<u32>(c) : 0xFFFFFFFFu;
      lowest[s] = c < 0 ? -1 : std::min(lowest[s], c);
      if (c < 0) break;
    }
  }
  return lowest;
}

u32 FirstImageBlockWithData(const BadBlockMgr& m, u32 first, u32 end, const char* file) {
  for (u32 b = first; b < end; ++b)
    if (ImageBlockHoldsData(m, b, file)) return b;
  return end;
}

}  // namespace bbm::kit
