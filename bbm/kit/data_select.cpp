#include "bbm/kit/data_select.h"

#include "bbm/kit/block_select.h"
#include "bbm/kit/partition_checks.h"
#include "bbm/kit/raise.h"

namespace bbm::kit {

u32 SelectPartitionData(const BadBlockMgr& m, const PartitionSet& set, const char* file,
                        std::initializer_list<u32> always) {
  FlashProgAPI* api = m.m_api_p;
  SelectAscending(api, 1, 0, m.m_dev_blocks, 0);
  for (u32 b : always)
    if (b < m.m_dev_blocks) api->BlockSelect(1, b, 1);
  u32 last = set.capacity();
  for (u32 i = 0; i < set.capacity(); ++i) {
    const Window& w = set[i];
    if (!w.used()) continue;
    if (static_cast<s32>(w.start) < 0 || w.start > m.m_dev_blocks)
      RaiseFor(m, 553, __LINE__, file, "Partition Start Address is invalid value.");
    const u32 data_end = w.start + w.length;
    if (static_cast<s32>(data_end) < 0 || data_end > m.m_dev_blocks)
      RaiseFor(m, 553, __LINE__, file, "Partition Length is invalid value.");
    RefuseInverted(m, set, i, file);
    RefuseOverlap(m, set, i, file);
    SelectAscending(api, 1, w.start, data_end, 1);
    last = i;
  }
  api->BlockSelectDone();
  return last;
}

}  // namespace bbm::kit
