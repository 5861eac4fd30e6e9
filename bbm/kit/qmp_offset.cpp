#include "bbm/kit/qmp_offset.h"

#include <algorithm>
#include <vector>

#include "bbm/kit/partition_checks.h"
#include "bbm/kit/raise.h"
#include "hostif/format.h"

namespace bbm::kit {

u32 ReadQmpPartitionCount(BadBlockMgr& m, const char* file, const char* log) {
  u32 n = 0;
  m.SFValueGetPrivate(kQmpMaxPartitions, &n, __LINE__, file);
  if (log) m.m_api_p->LogWrite(hostif::Format(log, static_cast<int>(n)).c_str());
  if (n == 0) RaiseFor(m, 553, __LINE__, file, "Image Error: Number of Partitions set to 0.");
  if (n > m.m_dev_blocks)
    RaiseFor(m, 553, __LINE__, file,
             hostif::Format("%s = %u exceeds the device's %u blocks", kQmpMaxPartitions, n,
                            m.m_dev_blocks)
                 .c_str());
  return n;
}

u32 ReadQmpDataOffset(BadBlockMgr& m, const char* file, const char* log) {
  u32 offset = 0;
  m.SFValueGetPrivate(kQmpDataOffset, &offset, __LINE__, file);
  if (log) m.m_api_p->LogWrite(hostif::Format(log, static_cast<int>(offset)).c_str());
  return offset;
}

void RefuseOffsetWindow(const BadBlockMgr& m, const PartitionSet& set, u32 j, u32 header,
                        const char* file) {
  if (!set[j].used()) return;
  RefuseInverted(m, set, j, file);
  if (header > 0) RefuseOverLength(m, set, j, header, file);
  RefuseOverlap(m, set, j, file);
}

u32 QmpOffsetBlocks(const BadBlockMgr& m, u32 offset, const char* file) {
  const u64 block_words = u64{m.m_pages_per_block} * (m.m_page_size + m.m_spare_size);
  if (block_words == 0 || offset % block_words != 0)
    RaiseFor(m, 553, __LINE__, file,
             "This algorithm only supports data beginning at a block offset.");
  return static_cast<u32>(offset / block_words);
}

void SelectQmpOffsetData(FlashProgAPI* api, const PartitionSet& set, u32 header, u32 devBlocks) {
  std::vector<s32> edges(u64{devBlocks} + 1, 0);
  for (u32 j = 0; j < set.count(); ++j) {
    const Window& w = set[j];
    // A partition that is not used holds no data, whatever its Length says.
    if (!w.used() || w.length == 0 || devBlocks == 0) continue;
    const u64 first = u64{header} + w.start;
    const u64 last = std::min<u64>(first + w.length - 1, u64{devBlocks} - 1);
    if (first > last) continue;
    ++edges[first];
    --edges[last + 1];
  }
  s32 inside = 0;
  for (u32 b = 0; b < devBlocks; ++b) {
    inside += edges[b];
    if (b < header || inside == 0) api->BlockSelect(1, b, 0);
  }
  api->BlockSelectDone();
}

}  // namespace bbm::kit
