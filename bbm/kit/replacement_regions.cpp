#include "bbm/kit/replacement_regions.h"

#include <cstring>

#include "bbm/ecc/bch16_info.h"

namespace bbm::kit {

bool BootRegionBadRun(const BadList& list, u32 run, bool aligned) {
  if (run == 0) return true;
  u32 count = 0;
  for (u32 b = 0; b < kBootRegionBlocks; ++b) {
    if (aligned && b % run == 0) count = 0;
    count = list.Contains(b) ? count + 1 : 0;
    if (count >= run) return true;
  }
  return false;
}

void MarkBadBootBlocks(const BadList& list, BmInfoData& rec) {
  for (const auto& e : list)
    if (e.blockNum < kBootRegionBlocks) rec.boot_mark[e.blockNum] = BmInfoData::kBadBoot;
}

ChainStop ReserveChains::Replace(u32 bad, u32* good, BmInfoData* rec) {
  // The good block: the first unlisted one from the pool's top down (the list need not be
  // sorted).
  s64 g = next_;
  while (g >= lowest_ && list_.Contains(static_cast<u32>(g))) --g;
  if (g < lowest_) return ChainStop::kPoolEmpty;
  *good = static_cast<u32>(g);
  ChainStop stop = ChainStop::kNone;
  // The links bad -> top, top -> top - 1, ..., g + 1 -> g.
  u32 from = bad;
  for (s64 to = next_; to >= g; --to) {
    if (rec) {
      if (links_ < BmInfoData::kSwaps) {
        rec->swap[links_] = {BmInfoData::BlockAddress(from),
                             BmInfoData::BlockAddress(static_cast<u32>(to))};
        rec->swap_count = links_ + 1;
      } else {
        stop = ChainStop::kRecordFull;
      }
    }
    ++links_;
    from = static_cast<u32>(to);
  }
  next_ = g - 1;
  return stop;
}

ProgramRegionResult ReplaceProgramRegion(const BadList& list, u32 first, u64 end,
                                         ReserveChains& pool, u32* map, u32 mapEntries,
                                         BmInfoData* rec) {
  for (u64 j = first; j < end; ++j) {
    const u32 blk = static_cast<u32>(j);
    u32 phys = blk;
    ChainStop stop = ChainStop::kNone;
    if (list.Contains(blk)) stop = pool.Replace(blk, &phys, rec);
    if (map && j < mapEntries) map[j] = phys;
    if (stop != ChainStop::kNone) return {stop, blk};
  }
  return {};
}

bool PlaceTableBlocks(const BadList& list, u32 start, s64 limit, u32* out) {
  bool fits = true;
  for (u32 i = 0; i < 2; ++i) {
    const u64 b = list.SkipUp(start + i, start);
    out[i] = static_cast<u32>(b);
    if (limit < 0 || b >= static_cast<u64>(limit)) fits = false;
  }
  return fits;
}

bool WriteInfoRawPage(const BmInfoData& rec, u8* page, u32 pageBytes) {
  if (pageBytes < kInfoRawPageBytes) return false;
  u8 info[BmInfoData::kPageBytes];
  rec.WritePage(info);
  std::memset(page, 0xFF, pageBytes);
  constexpr u32 kChunk = bch16_info::kChunkBytes;
  constexpr u32 kCode = bch16_info::kParityBytes;
  std::memcpy(page, info, kChunk);
  bch16_info::Parity(info, kChunk, page + kChunk);
  std::memcpy(page + kChunk + kCode, info + kChunk, kChunk);
  bch16_info::Parity(info + kChunk, kChunk, page + kInfoRawPageBytes - kCode);
  return true;
}

}  // namespace bbm::kit
