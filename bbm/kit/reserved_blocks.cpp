#include "bbm/kit/reserved_blocks.h"

#include "bbm/kit/raise.h"
#include "hostif/format.h"

namespace bbm::kit {

void RefuseDataOnTopBlocks(const BadBlockMgr& m, const PartitionSet& set, u32 first,
                           const char* what, const char* file) {
  for (u32 i = 0; i < set.count(); ++i) {
    const Window& w = set[i];
    if (!w.used() || !w.length || w.length > w.size() || u64{w.start} + w.length <= first) continue;
    RaiseFor(m, 553, __LINE__, file,
             hostif::Format("%s = %u: the data from block %u reach %s", set.LengthName(i), w.length,
                            w.start, what)
                 .c_str());
  }
}

}  // namespace bbm::kit
