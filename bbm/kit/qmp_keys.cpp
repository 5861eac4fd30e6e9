/*
 * Validates partition windows while they are being read, then turns them into a block selection.
 * Each entry is checked against the one before it, so entries must be read in ascending order. The
 * count from UsedEntries bounds the selection, so reading comes first.
 */
#include "bbm/kit/qmp_keys.h"

#include <algorithm>

#include "bbm/kit/block_select.h"
#include "bbm/kit/raise.h"

namespace bbm::kit {

namespace {

constexpr u32 kAllOnes = 0xFFFFFFFFu;

}  // namespace

void ReadQmp(BadBlockMgr& m, PartitionSet& set, u32 count, const QmpChecks& checks,
             const char* file, const std::function<void(u32 i)>& after) {
  set.Read(m, count, 1, file, [&](u32 i) {
    const Window& w = set[i];
    const auto fail = [&](QmpCheck which, u32 line, const char* text) {
      if (checks.before) checks.before(which, i);
      RaiseFor(m, 553, line, file, text);
    };
    if (w.end != kAllOnes) {
      if (checks.end && w.end > m.m_dev_blocks) fail(QmpCheck::kEnd, __LINE__, checks.endText);
      if (checks.order && w.end < w.start)
        fail(QmpCheck::kOrder, __LINE__, "Partition Start address exceeds end address.");
      if (checks.length && w.size() < w.length)
        fail(QmpCheck::kLength, __LINE__, checks.lengthText);
    }
    const bool overlapChecked = checks.overlapWhenStart ? w.start != kAllOnes : w.end != kAllOnes;
    // An earlier entry whose End is all ones fails this for any Start, so a gap before a checked
    // entry also counts as overlap.
    if (checks.overlap && overlapChecked && i > 0 && w.start <= set[i - 1].end)
      fail(QmpCheck::kOverlap, __LINE__, "Partition overlap.");
    if (after) after(i);
  });
}

u32 UsedEntries(const PartitionSet& set) {
  // Gaps are counted: with only entries 0 and 3 used, the result is 4.
  for (u32 i = set.count(); i > 0; --i)
    if (set[i - 1].used()) return i;
  return 0;
}

void SelectQmpData(FlashProgAPI* api, const PartitionSet& set, u32 entries, u32 devBlocks) {
  SelectAscending(api, 1, 0, devBlocks, 0);
  for (u32 i = 0; i < entries && i < set.count(); ++i) {
    const Window& w = set[i];
    if (!w.used() || w.start >= devBlocks) continue;
    // The 64-bit sum keeps a huge Length from wrapping: Start 10 with Length 0xFFFFFFFF would give
    // 9 in 32 bits.
    const u64 end = std::min<u64>(u64{w.start} + w.length, devBlocks);
    SelectAscending(api, 1, w.start, static_cast<u32>(end), 1);
  }
}

}  // namespace bbm::kit
