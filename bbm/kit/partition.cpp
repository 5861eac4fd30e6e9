#include "bbm/kit/partition.h"

#include <algorithm>
#include <unordered_map>

#include "bbm/kit/block_select.h"
#include "bbm/kit/map_lookup.h"
#include "bbm/kit/raise.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"
#include "hw/lm_phapi.h"

namespace bbm::kit {

namespace {

constexpr u32 kNotUsed = 0xFFFFFFFFu;

NumberedNames NamesOf(const PartitionField& f, u32 first, u32 capacity) {
  return f.name ? NumberedNames(f.name, first, capacity) : NumberedNames("", first, 0);
}

std::vector<const char*> Pointers(const NumberedNames& names, u32 capacity) {
  std::vector<const char*> v(capacity, nullptr);
  for (u32 i = 0; i < names.size(); ++i) v[i] = names[i];
  return v;
}

}  // namespace

PartitionSet::PartitionSet(const PartitionFormat& format, u32 capacity)
    : format_(format),
      parts_(capacity),
      extra_(capacity, 0),
      startNames_(NamesOf(format.start, format.firstNumber, capacity)),
      endNames_(NamesOf(format.end, format.firstNumber, capacity)),
      lengthNames_(NamesOf(format.length, format.firstNumber, capacity)),
      extraNames_(NamesOf(format.extra, format.firstNumber, capacity)),
      starts_(Pointers(startNames_, capacity)),
      ends_(Pointers(endNames_, capacity)),
      lengths_(Pointers(lengthNames_, capacity)),
      extras_(Pointers(extraNames_, capacity)) {}

u32 PartitionSet::ReadCount(BadBlockMgr& m, const char* name, const char* file) {
  u32 n = 0;
  m.SFValueGetPrivate(name, &n, __LINE__, file);
  if (n > capacity())
    RaiseFor(
        m, 553, __LINE__, file,
        hostif::Format("%s = %u exceeds the %u partitions supported", name, n, capacity()).c_str());
  return n;
}

u32 PartitionSet::ReadField(BadBlockMgr& m, const PartitionField& f, const char* name, u32 units,
                            const char* file) const {
  u32 v = f.fallback;
  if (f.optional) {
    if (!m.m_api_p->ParamValueGet(name, &v)) return f.fallback;
  } else {
    m.SFValueGetPrivate(name, &v, __LINE__, file);
  }
  if (f.round == Round::kNone) return v;
  if (units == 0)
    RaiseFor(m, 553, __LINE__, file,
             hostif::Format("%s cannot be converted to blocks of 0 units", name).c_str());
  const u32 blocks = v / units;
  return f.round == Round::kUp && v % units != 0 ? blocks + 1 : blocks;
}

void PartitionSet::Read(BadBlockMgr& m, u32 count, u32 unitsPerBlock, const char* file,
                        const std::function<void(u32 i)>& after) {
  if (count > capacity())
    RaiseFor(m, 553, __LINE__, file,
             hostif::Format("%u partitions exceed the %u supported", count, capacity()).c_str());
  for (auto& p : parts_) p = Window{};
  for (auto& e : extra_) e = 0;
  count_ = count;
  for (u32 i = 0; i < count; ++i) {
    Window& w = parts_[i];
    if (starts_[i]) w.start = ReadField(m, format_.start, starts_[i], unitsPerBlock, file);
    if (ends_[i]) w.end = ReadField(m, format_.end, ends_[i], unitsPerBlock, file);
    if (lengths_[i]) w.length = ReadField(m, format_.length, lengths_[i], unitsPerBlock, file);
    if (extras_[i]) extra_[i] = ReadField(m, format_.extra, extras_[i], unitsPerBlock, file);
    if (format_.endCheck && w.end != kNotUsed && w.end > m.m_dev_blocks)
      RaiseFor(m, 553, __LINE__, file, "Partition End Address exceeds device size.");
    if (after) after(i);
  }
}

u32 PartitionSet::DeselectTail(FlashProgAPI* api, u32 i, u32 devBlocks) const {
  const Window& w = parts_[i];
  const u64 data_end = u64{w.start} + w.length;  // first block behind the data
  const u64 top = std::min<u64>(u64{w.end} + 1, devBlocks);
  if (data_end < top)
    SelectDescending(api, 1, static_cast<u32>(data_end), static_cast<u32>(top), 0);
  return w.end - (w.start + w.length - 1);
}

void PartitionSet::DeselectOutside(FlashProgAPI* api, u32 devBlocks) const {
  u32 i = 0;
  for (u64 u = 0; u < devBlocks; ++u) {
    if (i == count_ || u < parts_[i].start) {
      api->BlockSelect(1, static_cast<u32>(u), 0);
    } else {
      u = parts_[i].end;
      ++i;
    }
  }
}

std::vector<u32> PartitionSet::DeselectGaps(FlashProgAPI* api, u32 devBlocks,
                                            bool commitEach) const {
  const u32 n_parts = capacity();
  std::vector<u32> gaps(n_parts, 0);
  // The data of the used partitions whose window holds it, [Start, Start + Length): a gap
  // computed from entries that are not in ascending order, or not numbered without holes, would
  // otherwise take another partition's data out of the selection.
  std::vector<std::pair<u64, u64>> data;
  for (u32 n = 0; n < count_; ++n) {
    const Window& w = parts_[n];
    if (w.used() && w.start <= w.end && w.length > 0)
      data.emplace_back(w.start, u64{w.start} + w.length);
  }
  std::sort(data.begin(), data.end());
  std::vector<std::pair<u64, u64>> merged;
  for (const auto& d : data) {
    if (!merged.empty() && d.first <= merged.back().second)
      merged.back().second = std::max(merged.back().second, d.second);
    else
      merged.push_back(d);
  }
  data.swap(merged);
  // Blocks top - 1 down to lo, passing over the data.
  const auto deselect_down = [&](u64 lo, u64 top) {
    for (auto it = data.rbegin(); it != data.rend() && top > lo; ++it) {
      if (it->first >= top) continue;
      if (it->second < top)
        SelectDescending(api, 1, static_cast<u32>(std::max(lo, it->second)), static_cast<u32>(top),
                         0);
      top = std::min(top, it->first);
    }
    if (top > lo) SelectDescending(api, 1, static_cast<u32>(lo), static_cast<u32>(top), 0);
  };
  // Where partition n's data ends (Start + Length), in 64 bits so that nothing wraps around.
  const auto data_end = [&](u32 n) { return s64{parts_[n].start} + parts_[n].length; };
  for (u32 n = n_parts; n-- > 0;) {
    s64 gap = 0;
    s64 above = 0;  // the first block above the gap
    const bool used = parts_[n].used();
    const bool prev_used = n > 0 && parts_[n - 1].used();
    if (!used) {
      if (prev_used) {
        above = devBlocks;
        gap = above - data_end(n - 1);
      }
    } else {
      if (n == n_parts - 1 && data_end(n) < devBlocks)
        deselect_down(static_cast<u64>(data_end(n)), devBlocks);
      above = parts_[n].start;
      gap = n == 0 ? above : above - data_end(n - 1);
    }
    if (gap > 0) {
      gaps[n] = static_cast<u32>(gap);
      const s64 top = std::min<s64>(above, devBlocks);
      if (above - gap < top) deselect_down(static_cast<u64>(above - gap), static_cast<u64>(top));
    }
    if (commitEach) api->BlockSelectDone();
  }
  return gaps;
}

ShortageHook NotEnoughBlocks(FlashProgAPI* api, const char* format) {
  return [api, format](u32 socket, u32 partition, u32) {
    api->LogWrite(
        hostif::Format(format, static_cast<int>(partition), static_cast<int>(SktNumber(socket)))
            .c_str());
    return SocketFailStops(api, AlgorithmTypes::DEV_OP_MISC, socket, 0, 1);
  };
}

bool PartitionMaps::Alloc(FlashProgAPI* api, u32 entries) {
  for (auto& m : maps_) {
    if (!m.empty()) continue;
    if (!m.Alloc(api, entries)) return false;
    m.FillBytes(0xFF);
  }
  return true;
}

bool IsShort(Shortage rule, const Window& w, u32 bad) {
  const u32 spare = w.size() - w.length;
  switch (rule) {
    case Shortage::kOverSpare:
      return bad > spare;
    case Shortage::kLengthOrOverSpare:
      return w.length > w.size() || bad > spare;
    case Shortage::kSignedOverSpare:
      // The signed count makes a Length above the window short until Length - Size reaches
      // 2^31; past that it wraps. Such a Length is short whatever its size: the blocks past End
      // would stay selected with no block to go to.
      return w.length > w.size() || static_cast<s32>(bad - spare) > 0;
    case Shortage::kAllBad:
      return bad >= w.size();
  }
  return false;
}

namespace {

// The walk of a partition that keeps every block on its own number: the list position passes
// over the bad blocks the cursor meets, the cursor does not move.
void MapKept(u32* map, u32 entries, const BadList& list, const Window& w, u32 socket, u32 i,
             const MapRules& rules) {
  u32 k = 0;
  for (u64 l = w.start; l <= w.end && l < entries; ++l) {
    while (k < list.size() && list[k].blockNum < w.start) ++k;
    if (k < list.size() && list[k].blockNum == l) {
      ++k;
      if (rules.keptBad) rules.keptBad(socket, i, k, static_cast<u32>(l), static_cast<u32>(l));
    }
    map[l] = static_cast<u32>(l);
  }
}

// One physical block for at most one selected logical block. `owner[l]` is the partition whose
// walk wrote entry l (kNotUsed: none, the preset stands). A claimant at home (inside its own
// window, or a preset entry on its own number) beats one that is not; between equals the one
// pushed less far from its own number keeps the block, and then the lower logical block.
// Answers the first pair of logical blocks that met (kNotUsed, kNotUsed when none did) and
// their physical block.
struct Claim {
  u32 first = kNotUsed, second = kNotUsed, block = kNotUsed;
};
Claim ResolveClaims(BlockMap& map, const std::vector<u32>& owner, const std::vector<bool>& selected,
                    const PartitionSet& set) {
  Claim met;
  const auto at_home = [&](u32 l) {
    const u32 i = owner[l];
    if (i == kNotUsed) return map[l] == l;
    return map[l] >= set[i].start && map[l] <= set[i].end;
  };
  std::vector<u32> holder(map.size(), kNotUsed);  // physical block -> logical block
  std::unordered_map<u32, u32> far;               // the same past the map's range
  for (u32 l = 0; l < map.size() && l < selected.size(); ++l) {
    if (!selected[l] || map[l] == kNotUsed) continue;
    u32* held = nullptr;
    if (map[l] < holder.size()) {
      held = &holder[map[l]];
    } else {
      held = &far.emplace(map[l], kNotUsed).first->second;
    }
    if (*held == kNotUsed) {
      *held = l;
      continue;
    }
    const u32 other = *held;
    if (met.first == kNotUsed) met = {other, l, map[l]};
    const bool home = at_home(l), other_home = at_home(other);
    // Between equals, the one pushed less far from its own number.
    const auto pushed = [&](u32 x) { return static_cast<s64>(map[x]) - x; };
    if ((home && !other_home) || (home == other_home && pushed(l) < pushed(other))) {
      map[other] = kNotUsed;
      *held = l;
    } else {
      map[l] = kNotUsed;
    }
  }
  return met;
}

}  // namespace

bool PartitionMaps::Build(const BadBlockMgr& m, const PartitionSet& set, const MapRules& rules,
                          const ShortageHook& hook, const char* file) {
  bool stop = false;
  std::vector<bool> selected;  // the host's program selection, asked once
  for (u32 s = 0; s < kMaxSockets; ++s) {
    BlockMap& map = maps_[s];
    bad_[s].assign(set.capacity(), 0);
    if (rules.presetIdentity) {
      for (u32 l = 0; l < map.size(); ++l) map[l] = l;
    } else {
      map.FillBytes(0xFF);
    }
    std::vector<u32> owner(map.size(), kNotUsed);
    bool reported = false;
    const BadList list = rules.list ? rules.list(s) : BadList::Of(m, s);
    const u32 walked = set.count() < rules.partitionLimit ? set.count() : rules.partitionLimit;
    for (u32 i = 0; i < walked; ++i) {
      const Window& w = set[i];
      if (rules.skipUnused && !w.used()) continue;
      const u32 bad = list.CountInRange(w.start, w.end);
      bad_[s][i] = bad;
      if (rules.partitionCheck && rules.partitionCheck(s, i)) stop = true;
      const bool kept = i < rules.keepEntries;
      if ((!rules.shortageFor || rules.shortageFor(i)) &&
          IsShort(kept ? rules.keepShortage : rules.shortage, w, bad) && hook) {
        reported = true;
        if (hook(s, i, bad)) stop = true;
      }
      if (rules.checkBounds) {
        if (w.end >= m.m_dev_blocks)
          ExcErrorMsg(32, __LINE__, file, "assert failed: endPart<m_dev_blocks");
        if (static_cast<s32>(w.start) < 0)
          ExcErrorMsg(32, __LINE__, file, "assert failed: logBlock>=0");
      }
      if (kept) {
        MapKept(map.get(), map.size(), list, w, s, i, rules);
      } else if (w.start >= rules.cursorBack) {
        MapWindow(map.get(), map.size(), list, w.start, w.end, w.start - rules.cursorBack);
      } else if (w.end >= rules.cursorBack) {
        // The cursor would start below block 0: the logical blocks below cursorBack get no
        // block, the next ones map from block 0 on. The list position passes over the entries
        // below Start, as for every window.
        MapWindow(map.get(), map.size(), list, rules.cursorBack, w.end, 0, w.start);
      }
      for (u64 l = w.start; l <= w.end && l < map.size(); ++l) owner[static_cast<u32>(l)] = i;
      if (rules.noSpill && rules.noSpill(i)) {
        const u64 last = u64{w.end} - rules.cursorBack;
        for (u64 l = w.start; l <= w.end && l < map.size(); ++l) {
          const u32 lb = static_cast<u32>(l);
          if (map[lb] <= last) continue;
          if (rules.spilled) rules.spilled(s, lb, map[lb]);
          map[lb] = kNotUsed;
        }
      }
    }
    if (rules.socketDone && rules.socketDone(s, map)) stop = true;
    if (!reported && set.count() != 0) {
      for (u32 l = static_cast<u32>(selected.size()); l < map.size(); ++l)
        selected.push_back(!m.m_api_p || m.m_api_p->BlockSelected(1, l));
      const Claim met = ResolveClaims(map, owner, selected, set);
      if (met.first != kNotUsed && rules.lostClaim &&
          rules.lostClaim(s, met.first, met.second, met.block))
        stop = true;
    }
    // The claims are settled in the walked space, where the windows lie; the entries the walks
    // wrote then name device blocks.
    if (rules.physical)
      for (u32 l = 0; l < map.size(); ++l)
        if (owner[l] != kNotUsed) map[l] = rules.physical(map[l]);
  }
  return stop;
}

void PartitionMaps::Translate(u32 logical, u32* phys) const { LookUpMaps(maps_, logical, phys); }

}  // namespace bbm::kit
