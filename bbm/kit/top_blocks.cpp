#include "bbm/kit/top_blocks.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "bbm/kit/bad_list.h"
#include "bbm/kit/image_read.h"
#include "bbm/kit/raise.h"
#include "hostif/format.h"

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
  const char* env = m.m_api_p->EnvStringGet(18);
  const u64 file_bytes = env ? std::strtoull(env, nullptr, 10) : 0;
  std::vector<u8> page(m.m_page_sz_bytes);
  for (u32 b = first; b < end; ++b) {
    for (u32 p = 0; p < m.m_pages_per_block; ++p) {
      const u64 offset = (u64{b} * m.m_pages_per_block + p) * m.m_page_sz_bytes;
      // Past the image file the host hands out its padding.
      if (file_bytes && offset >= file_bytes) return end;
      if (!ReadImage(m, offset, page.data(), m.m_page_sz_bytes))
        RaiseFor(m, 553, __LINE__, file,
                 hostif::Format("Image block %u could not be read from the image", b).c_str());
      if (std::any_of(page.begin(), page.end(), [](u8 v) { return v != 0xFF; })) return b;
    }
  }
  return end;
}

}  // namespace bbm::kit
