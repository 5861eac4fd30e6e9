// Bad-block reports of the skip variants that want a range of blocks free of bad blocks: a bad
// block inside the range fails its socket as soon as the scan reports it and is not listed, so
// the socket's layout never counts it.
#pragma once

#include "bbm/BadBlockMgr.h"

namespace bbm::kit {

struct GoodArea {
  u32 start;  // first block that must be good
  u32 count;  // blocks that must be good (0: none)
  bool Contains(u32 blk) const { return blk >= start && u64{blk} < u64{start} + count; }
};

// ReportBadBlock for such a scheme (error 32 "not intialized" from `file` before Initialize).
// For each socket s in the mask: a block inside `area` prints `text` on the debug console,
// filled with the block and the area's first and last block, and fails the socket with
// SocketFail(6, 1 << s, blk x 4096 + 2048, 0); other blocks are listed while the list has room,
// and counted as found when `countFound`. Returns 1 when the host answered that the scan must
// stop, else 0.
int ReportOutsideGoodArea(BadBlockMgr& m, u16 socketMask, u32 blk, const GoodArea& area,
                          const char* text, bool countFound, const char* file);

}  // namespace bbm::kit
