// The three-region layouts of 1024-block devices: a boot region (blocks 0..31) written in
// place, a program region whose bad blocks are replaced from a reserve pool at the top of the
// device, and two table blocks carrying the bad-block info record (bbm/kit/bm_info.h).
//
// Replacement chains: the pool hands out blocks from its top downwards. A bad program block j
// takes the pool's current top r: the link (j -> r); while r is itself listed bad, the next
// block down replaces it: (r -> r - 1), and so on, so each chain ends in a good block and every
// reserve block it passes is recorded. The links of all chains, in the order the program
// region's bad blocks are met, are the record's swap entries.
//
//   bbm::kit::ReserveChains pool(list, lowest, m_dev_blocks - 1);
//   bbm::kit::BmInfoData rec;
//   const auto r = bbm::kit::ReplaceProgramRegion(list, 32, 32 + n, pool, map, m_dev_blocks, &rec);
//   if (r.stop != bbm::kit::ChainStop::kNone) { /* fail the socket */ }
//   u32 tables[2];
//   if (!bbm::kit::PlaceTableBlocks(list, 1002, pool.next(), tables)) { /* fail the socket */ }
//   bbm::kit::MarkBadBootBlocks(list, rec);
//   bbm::kit::WriteInfoRawPage(rec, page, m_page_sz_bytes);
#pragma once

#include "bbm/kit/bad_list.h"
#include "bbm/kit/bm_info.h"

namespace bbm::kit {

inline constexpr u32 kBootRegionBlocks = BmInfoData::kBootBlocks;

// Whether the boot region [0, 32) holds `run` listed blocks one after another. With `aligned`,
// only the aligned groups (0 .. run - 1, run .. 2 run - 1, ...) count, each wholly bad.
bool BootRegionBadRun(const BadList& list, u32 run, bool aligned);

// boot_mark[b] = 0x00BADBAD for every listed block b of the boot region.
void MarkBadBootBlocks(const BadList& list, BmInfoData& rec);

enum class ChainStop {
  kNone,        // every bad block got its replacement
  kPoolEmpty,   // no good block left in the pool (nothing handed out for this block)
  kRecordFull,  // the chain needs a link beyond the record's twenty swap entries
};

// One socket's reserve pool [lowest, top], handed out from the top.
class ReserveChains {
 public:
  ReserveChains(const BadList& list, u32 lowest, u32 top)
      : list_(list), lowest_(lowest), next_(top) {}

  // The replacement of bad block `bad`: the highest good block left in the pool, with the
  // chain (bad -> top), (top -> top - 1), ... down to it. With `rec`, each link is appended to
  // its swap entries and swap_count is the number of links; a link beyond the twentieth is not
  // written and gives kRecordFull (the block is still handed out: *good is set). kPoolEmpty
  // when the pool has no good block left: nothing is handed out or recorded.
  ChainStop Replace(u32 bad, u32* good, BmInfoData* rec);

  // The next block the pool would hand out (one below the last one handed out); below
  // `lowest` when the pool is used up.
  s64 next() const { return next_; }
  // Reserve blocks handed out or passed over as bad so far (the record's links).
  u32 links() const { return links_; }

 private:
  BadList list_;
  s64 lowest_;
  s64 next_;
  u32 links_ = 0;
};

struct ProgramRegionResult {
  ChainStop stop = ChainStop::kNone;
  u32 block = 0;  // when stopped: the program block whose chain stopped
};

// The program region [first, end): map[j] = j, and each listed j is replaced from the pool
// (map[j] = the chain's good block), in ascending order. Stops at the first block whose
// replacement does not succeed (its map entry stays j; with kRecordFull it holds the good
// block already). Map entries at or beyond `mapEntries` are not written; map may be null.
ProgramRegionResult ReplaceProgramRegion(const BadList& list, u32 first, u64 end,
                                         ReserveChains& pool, u32* map, u32 mapEntries,
                                         BmInfoData* rec);

// The two table blocks: the first two good blocks from `start` upwards into out[0], out[1].
// False when either is at or above `limit` (e.g. the lowest block the pool has handed out, or
// the device's end): the table blocks would collide with replacement blocks.
bool PlaceTableBlocks(const BadList& list, u32 start, s64 limit, u32* out);

// The table page of the two-chunk controller layout at `page` (`pageBytes` bytes): 0xFF, the
// record's 316 bytes at 0, the BCH-16 parity of the info page's first chunk (bytes 0..1023) at
// 1024..1051, the second chunk (info bytes 1024..2047, all 0xFF) at 1052..2075, its parity at
// 2084..2111. False, with nothing written, when the page has fewer than 2112 bytes.
inline constexpr u32 kInfoRawPageBytes = 2112;
bool WriteInfoRawPage(const BmInfoData& rec, u8* page, u32 pageBytes);

}  // namespace bbm::kit
