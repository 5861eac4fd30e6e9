/*
 * Reads a partition layout from host parameters, refuses layouts the mapping cannot serve, and
 * fills one logical-to-physical block map per socket. ReadMbbsLayout must run first: the mapping
 * functions rely on its range limits and on Length not exceeding Size. MapMbbsSocket clears the
 * map and the bad flags and runs the three rules in turn over the same map, so a block that no
 * rule places stays at all ones. Shortages go to the caller's hook, whose answer becomes the stop
 * result.
 */
#include "bbm/kit/mbbs.h"

#include <algorithm>

#include "bbm/kit/raise.h"
#include "hostif/format.h"
#include "hw/lm_phapi.h"

namespace bbm::kit {

namespace {

constexpr u32 kNone = 0xFFFFFFFFu;
constexpr PartitionFormat kMbbsKeys{
    {"ALG_MBBS: Partition %d Start"}, {nullptr}, {"ALG_MBBS: Partition %d Length"}, {}, 0, false};

bool Get(const BadBlockMgr& m, const char* name, u32* v) {
  return m.m_api_p->ParamValueGet(name, v);
}

}  // namespace

MbbsLayout::MbbsLayout()
    : parts(kMbbsKeys, kPartitions),
      sizeNames("ALG_MBBS: Partition %d Size", 0, kPartitions),
      lastNames("ALG_MBBS: BBS %d partition", 0, 2) {}

void ReadMbbsLayout(BadBlockMgr& m, MbbsLayout& l, const char* file, u32 ranges) {
  PartitionSet& p = l.parts;
  for (u32 n = 0; n < MbbsLayout::kPartitions; ++n) {
    u32 start = 0, length = 0, size = 0;
    Window& w = p[n];
    w = Window{};
    // Set before the reads, so a partition with a missing parameter keeps all ones here; the
    // values read are stored only once all three have arrived.
    w.end = w.length = l.size[n] = kNone;
    if (!Get(m, p.StartName(n), &start) || !Get(m, p.LengthName(n), &length) ||
        !Get(m, l.sizeNames[n], &size))
      continue;
    w.start = start;
    w.length = length;
    l.size[n] = size;
    if (length > size) RaiseFor(m, 553, __LINE__, file, "Partition size too small for data.");
    if (n >= 2 && p[n - 1].start + l.size[n - 1] > start)
      RaiseFor(m, 553, __LINE__, file, "Partition overlap.");
    // End is inclusive: Start 100 and Size 50 give 149. Size 0 gives 99, below Start, which the
    // in-place rules report as a shortage.
    w.end = start + size - 1;
  }
  p.set_count(MbbsLayout::kPartitions);
  // The rule ranges and the blocks before the first partition need partitions 0 and 1 (0 alone
  // with one range).
  for (u32 n = 0; n < ranges; ++n)
    if (!p[n].used())
      RaiseFor(m, 553, __LINE__, file,
               hostif::Format("Partition %u is not defined (%s, %s and %s are needed)", n,
                              p.StartName(n), p.LengthName(n), l.sizeNames[n])
                   .c_str());
  for (u32 j = 0; j < ranges; ++j) {
    l.last[j] = j;
    u32 v = 0;
    if (Get(m, l.lastNames[j], &v)) l.last[j] = v;
    if (l.last[j] >= MbbsLayout::kPartitions)
      RaiseFor(m, 553, __LINE__, file,
               hostif::Format("%s = %u names no partition (0 to 15)", l.lastNames[j], l.last[j])
                   .c_str());
  }
  // This makes rule 1's range empty: it would run from last[0] + 1 to last[0], and rule 2 starts
  // right after rule 0.
  if (ranges < 2) l.last[1] = l.last[0];
  m.m_api_p->BlockSelectDone();
  // A pair partition of odd size has its last pair one block past its End.
  for (u32 n = l.last[0] + 1; n <= l.last[1]; ++n)
    if (p[n].used() && l.size[n] % 2 != 0)
      RaiseFor(m, 553, __LINE__, file,
               hostif::Format("%s = %u is odd: the partition's blocks are used in pairs",
                              l.sizeNames[n], l.size[n])
                   .c_str());
  // A pair partition whose data reach the device's last block as the first of a pair: its
  // partner lies past the device, so the pair never maps and its data go nowhere.
  const u32 dev = m.m_dev_blocks;
  // Example: 1024 blocks, Start 1021, Length 3. The pairs are 1021/1022 and 1023/1024; 1023 - 1021
  // is even and 1021 + 3 reaches 1024, so it is refused. The dev > 0 test keeps dev - 1 from
  // wrapping.
  for (u32 n = l.last[0] + 1; dev > 0 && n <= l.last[1]; ++n) {
    const Window& w = p[n];
    if (!w.used() || w.start > dev - 1 || (dev - 1 - w.start) % 2 != 0 ||
        u64{w.start} + w.length < dev)
      continue;
    RaiseFor(m, 553, __LINE__, file,
             hostif::Format("%s = %u puts data on block %u, whose pair passes the device's %u "
                            "blocks",
                            p.LengthName(n), w.length, dev - 1, dev)
                 .c_str());
  }
}

namespace {

// Rules 0 and 1: `unit` blocks at a time from Start while the unit's first block is at most
// End; a unit maps to itself when all its blocks are good.
bool MapInPlace(const BadBlockMgr& m, const MbbsLayout& l, u32 s, u32 first, u32 last, u32 unit,
                u32* map, const u8* bad, const ShortageHook& hook) {
  const u32 dev = m.m_dev_blocks;
  for (u32 n = first; n <= last && n < MbbsLayout::kPartitions; ++n) {
    const Window& w = l.parts[n];
    if (!w.used()) continue;  // an undefined partition keeps the map as it is
    bool any = false;
    if (w.end >= w.start) {
      // Units from the device's last block on hold no good block.
      const u64 top = std::min<u64>(w.end, u64{dev} - 1);
      // The 64-bit b cannot wrap when End is near 0xFFFFFFFF. With unit 2, Start 10 and block 11
      // bad, pair 10/11 stays unmapped and a good pair 12/13 maps to itself.
      for (u64 b = w.start; dev > 0 && b <= top; b += unit) {
        bool good = true;
        // k < dev is tested before bad[k], which has one flag per device block; a unit that
        // crosses the device end counts as not good.
        for (u64 k = b; k < b + unit; ++k) good = good && k < dev && !bad[k];
        if (!good) continue;
        any = true;
        for (u64 k = b; k < b + unit; ++k) map[k] = static_cast<u32>(k);
      }
    }
    // One partition without a good unit ends the walk, so later partitions of the range stay
    // unmapped for this socket; without a hook the result is false.
    if (!any) return hook && hook(s, n, w.end >= w.start ? w.size() : 0);
  }
  return false;
}

}  // namespace

bool MapKeptBlocks(const BadBlockMgr& m, const MbbsLayout& l, u32 s, u32 first, u32 last, u32* map,
                   const u8* bad, const ShortageHook& hook) {
  return MapInPlace(m, l, s, first, last, 1, map, bad, hook);
}

bool MapKeptGroups(const BadBlockMgr& m, const MbbsLayout& l, u32 s, u32 first, u32 last, u32 group,
                   u32* map, const u8* bad, const ShortageHook& hook) {
  const u32 dev = m.m_dev_blocks;
  for (u32 n = first; n <= last && n < MbbsLayout::kPartitions; ++n) {
    const Window& w = l.parts[n];
    // Unlike MapInPlace, this walk counts an undefined partition as a shortage. A group of 0 is
    // caught before the loop, where b would never advance.
    bool short_of_blocks = !w.used() || group == 0 || w.end < w.start;
    for (u64 b = w.start; !short_of_blocks && b <= w.end; b += group) {
      bool any = false;
      for (u64 k = b; k < b + group && k < dev; ++k)
        if (!bad[k]) {
          map[k] = static_cast<u32>(k);
          any = true;
        }
      short_of_blocks = !any;
    }
    if (short_of_blocks) return hook && hook(s, n, w.used() && w.end >= w.start ? w.size() : 0);
  }
  return false;
}

bool MapGoodPairs(const BadBlockMgr& m, const MbbsLayout& l, u32 s, u32 first, u32 last, u32* map,
                  const u8* bad, const ShortageHook& hook) {
  return MapInPlace(m, l, s, first, last, 2, map, bad, hook);
}

bool MapSkipped(const BadBlockMgr& m, const MbbsLayout& l, u32 s, u32 first, u32* map,
                const ShortageHook& hook, const char* file) {
  bool stop = false;
  const BadList list = BadList::Of(m, s);
  for (u32 n = first; n < MbbsLayout::kPartitions; ++n) {
    const Window& w = l.parts[n];
    if (!w.used()) continue;
    const u32 bad = list.CountInRange(w.start, w.end);
    // ReadMbbsLayout keeps Length at or below Size, so the subtraction cannot wrap: Size 50 and
    // Length 40 tolerate 10 bad blocks, and an 11th calls the hook.
    if (bad > l.size[n] - w.length && hook && hook(s, n, bad)) stop = true;
    if (w.end >= m.m_dev_blocks)
      ExcErrorMsg(32, __LINE__, file, "assert failed: endPart<m_dev_blocks");
    if (static_cast<s32>(w.start) < 0)
      ExcErrorMsg(32, __LINE__, file, "assert failed: logBlock>=0");
    MapWindow(map, m.m_dev_blocks, list, w.start, w.end);
  }
  return stop;
}

bool MapMbbsSocket(const BadBlockMgr& m, const MbbsLayout& l, u32 s, u32* map, u8* bad,
                   const ShortageHook& hook, const char* file) {
  const u32 dev = m.m_dev_blocks;
  std::fill_n(map, dev, kNone);
  std::fill_n(bad, dev, u8{0});
  for (const auto& e : BadList::Of(m, s))
    if (e.blockNum < dev) bad[e.blockNum] = 1;
  // The flags must be complete before rules 0 and 1 read them; rule 2 takes the bad list itself. A
  // stop request does not cut the later rules short.
  bool stop = MapKeptBlocks(m, l, s, 0, l.last[0], map, bad, hook);
  if (MapGoodPairs(m, l, s, l.last[0] + 1, l.last[1], map, bad, hook)) stop = true;
  if (MapSkipped(m, l, s, l.last[1] + 1, map, hook, file)) stop = true;
  return stop;
}

}  // namespace bbm::kit
