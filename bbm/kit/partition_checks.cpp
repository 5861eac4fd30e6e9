#include "bbm/kit/partition_checks.h"

#include "bbm/kit/raise.h"
#include "hostif/format.h"

namespace bbm::kit {

void RefuseHoles(const BadBlockMgr& m, const PartitionSet& set, const char* file) {
  for (u32 i = 1; i < set.count(); ++i)
    if (set[i].used() && !set[i - 1].used())
      RaiseFor(m, 553, __LINE__, file,
               hostif::Format("%s is used, but %s marks its partition not used", set.StartName(i),
                              set.StartName(i - 1))
                   .c_str());
}

void RefuseInverted(const BadBlockMgr& m, const PartitionSet& set, u32 i, const char* file) {
  const Window& w = set[i];
  if (w.used() && w.end < w.start)
    RaiseFor(m, 553, __LINE__, file,
             hostif::Format("%s lies below %s", set.EndName(i), set.StartName(i)).c_str());
}

void RefuseOverLength(const BadBlockMgr& m, const PartitionSet& set, u32 i, u32 extra,
                      const char* file) {
  const Window& w = set[i];
  if (!w.used() || w.end < w.start) return;
  const u64 size = u64{w.end} - w.start + 1;
  if (u64{w.length} + extra > size)
    RaiseFor(
        m, 553, __LINE__, file,
        (extra ? hostif::Format("%s with a data offset of %u blocks exceeds the %llu blocks "
                                "of its partition",
                                set.LengthName(i), extra, static_cast<unsigned long long>(size))
               : hostif::Format("%s exceeds the %llu blocks of its partition", set.LengthName(i),
                                static_cast<unsigned long long>(size)))
            .c_str());
}

void RefuseNotAscending(const BadBlockMgr& m, const PartitionSet& set, u32 i, const char* file) {
  if (!set[i].used()) return;
  // The used partition before i: partitions not used in between do not break the order.
  u32 p = i;
  while (p > 0 && !set[p - 1].used()) --p;
  if (p == 0) return;
  --p;
  if (set[i].start <= set[p].end)
    RaiseFor(m, 553, __LINE__, file,
             hostif::Format("%s does not lie above %s", set.StartName(i), set.EndName(p)).c_str());
}

void RefuseUnorderedLayout(const BadBlockMgr& m, const PartitionSet& set, const char* file) {
  RefuseHoles(m, set, file);
  RefuseUnordered(m, set, file);
}

void RefuseOverlap(const BadBlockMgr& m, const PartitionSet& set, u32 i, const char* file) {
  const Window& w = set[i];
  if (!w.used() || w.end < w.start) return;
  for (u32 j = 0; j < i; ++j) {
    const Window& o = set[j];
    if (!o.used() || o.end < o.start) continue;
    if (w.start > o.end || o.start > w.end) continue;
    // Sets whose partitions are given by Start and Size have no End parameter to name.
    if (set.EndName(i) && set.EndName(j))
      RaiseFor(m, 553, __LINE__, file,
               hostif::Format("%s to %s overlaps %s to %s", set.StartName(i), set.EndName(i),
                              set.StartName(j), set.EndName(j))
                   .c_str());
    RaiseFor(m, 553, __LINE__, file,
             hostif::Format("%s (blocks %u to %u) overlaps %s (blocks %u to %u)", set.StartName(i),
                            w.start, w.end, set.StartName(j), o.start, o.end)
                 .c_str());
  }
}

void RefuseUnordered(const BadBlockMgr& m, const PartitionSet& set, const char* file) {
  for (u32 i = 0; i < set.count(); ++i) {
    RefuseInverted(m, set, i, file);
    RefuseOverLength(m, set, i, 0, file);
    RefuseNotAscending(m, set, i, file);
  }
}

void ReadOrderedPartitions(BadBlockMgr& m, PartitionSet& set, u32 count, const char* file) {
  set.Read(m, count, 1, file);
  RefuseUnorderedLayout(m, set, file);
}

void RefuseEndBelow(const BadBlockMgr& m, const PartitionSet& set, u32 i, u32 top,
                    const char* file) {
  if (set[i].end < top)
    RaiseFor(m, 553, __LINE__, file,
             hostif::Format("%s = %u lies below block %u, where the bad block tables go",
                            set.EndName(i), set[i].end, top)
                 .c_str());
}

}  // namespace bbm::kit
