// Reserved-block-area (RBA) replacement tables: schemes that keep the last blocks of a device as
// a reserve, hand a good reserved block to each bad block below it from the top of the device
// downwards, and write a per-socket table page naming each bad block and its replacement.
//
// What those schemes share lives here: the replacement walk, the table page's header and rows,
// the layout's log lines and checks, and the per-socket maps and table pages. Each scheme keeps
// its own layout constants, word order, spare code and call order.
#pragma once

#include "bbm/BadBlockMgr.h"
#include "bbm/kit/bad_list.h"
#include "bbm/kit/host_mem.h"
#include "bbm/kit/page_buffers.h"

namespace bbm::kit {

// The bounds of one scheme's walk.
struct ReserveWalkRules {
  u32 lowest;         // the lowest block the walk hands out
  u32 replacedBelow;  // only entries whose block lies below this take a replacement
  bool countGiven;    // each replacement handed out is counted as well
};

struct ReserveWalkResult {
  u32 count = 0;           // the count passed in, plus the bad candidates passed over (and the
                           // replacements handed out, when the rules count them)
  u32 next = 0;            // the candidate after the walk: the next block it would hand out
  bool exhausted = false;  // an entry that takes a replacement got none
  u32 visited = 0;         // entries the walk reached: from this index on none got a replacement
};

// The replacement walk over socket `socket`'s list: candidate j from the device's last block
// down, entries in list order. An entry that takes no replacement is passed over; a listed
// (bad) candidate is passed over and counted; otherwise the entry's replBlock is set to j and j
// moves down. The walk ends when the entries are done or j falls below `lowest`; an entry left
// without a replacement keeps its replBlock and sets `exhausted`. `count` is the count the
// scheme has made before the walk.
ReserveWalkResult ReserveWalk(BadBlockMgr& m, u32 socket, const ReserveWalkRules& rules, u32 count);

// The table page's header, three 32-bit words in this order.
struct ReserveHeader {
  u32 dwSignature = 0;
  u32 dwBadBlkCnt = 0;
  u32 dwReDirectBlkIdx = 0;
};

// The table content at `out` (`capacity` bytes): the header, then one row of two words (block,
// replBlock) for each entry of `list` whose block is below `rowsBelow`, in list order and packed
// from the first row, then zero rows up to one row per entry. Words big-endian or least
// significant byte first. Nothing is written past `capacity`. Returns the content's length,
// 12 + 8 x the entries.
u32 WriteReserveTable(u8* out, u32 capacity, const ReserveHeader& h, const BadList& list,
                      u32 rowsBelow, bool bigEndian);

// The bytes the table content takes for `entries` rows.
inline u64 ReserveTableBytes(u32 entries) { return 12 + u64{8} * entries; }

// The event-log lines "Device Total Blocks=%d, Reserved Area Blocks = %d" (the device's blocks
// and `rbaAmount`) and "User Block Start=%d" (`ubaStart`).
void LogReserveLayout(BadBlockMgr& m, u32 rbaAmount, u32 ubaStart);

// Error 553 with `file`: "Image blks exceed device blks" when the image is larger than the
// device, "UBA area exceeds device size." when `ubaStart` is not a block of the device.
void CheckReserveLayout(const BadBlockMgr& m, u32 ubaStart, const char* file);

// Error 553 naming the device size when the device has no block from `rbaStart` on (a fixed
// layout that presumes a larger device).
void CheckReserveAbove(const BadBlockMgr& m, u32 rbaStart, const char* file);

// Error 553 naming the image area when it holds fewer than `blocks` blocks: the fixed layout
// fetches the page data of image blocks 0 to blocks - 1 (a smaller area would fail mid-job with
// error 40 on the first page past it).
void CheckReserveImage(const BadBlockMgr& m, u32 blocks, const char* file);

// Error 553 "Page Size is not supported: ..." when `tableBytes` (the content of a full table)
// exceeds `room`, the bytes the page gives it, or when the page cannot hold the sector codes
// (`codesFit` false).
void CheckReserveTableFits(const BadBlockMgr& m, u64 tableBytes, u64 room, bool codesFit,
                           const char* file);

// Whether the page holds a code in `spareBytes` spare bytes per 512-byte sector: a main area of
// whole sectors, and spareBytes x sectors spare bytes.
bool SectorSpareFits(const BadBlockMgr& m, u32 spareBytes);

// The per-socket maps (m_dev_blocks entries each, every byte 0xFF) and table pages (`pageBytes`
// bytes each, every byte 0), obtained where still empty and filled again each time. Error 553
// "Malloc is not successful." when the host gives no memory.
void AllocReserveBuffers(const BadBlockMgr& m, PerSocket<BlockMap>& maps, PageBuffers& pages,
                         u32 pageBytes, const char* file);

// Page `page` of a table block: page 0 is each socket's table page (mode per_socket), any other
// the one blank page `blank` for all sockets (mode common).
void ServeTableBlock(u32 page, BadBlockMgr::DATA_MODE_E& mode, u8** data, const PageBuffers& tables,
                     u8* blank);

// The 32-bit value with its four bytes in reverse order.
inline u32 SwapEndian32(u32 v) {
  return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

}  // namespace bbm::kit
