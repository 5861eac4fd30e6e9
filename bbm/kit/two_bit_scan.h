// What the read-backs of the two-bit bad-block tables share (FlashBbtReader, BbtReadState and
// ImxTableScheme, each under its own names): one socket's table walked into the per-block
// socket masks, and the end of the scan, where an active socket that showed no table among
// sockets that did fails.
#pragma once

#include "bbm/kit/host_mem.h"
#include "bbm/kit/imx_table.h"

namespace bbm::kit {

// bad(b, i) for each block b that a socket's table marks bad: table byte i for i < tableBytes
// and 4 i < devBlocks, its value byteAt(i); a negative value ends the table there (the byte
// lies past the page).
template <class ByteAt, class Bad>
void ForEachTableBad(u32 tableBytes, u32 devBlocks, ByteAt&& byteAt, Bad&& bad) {
  for (u32 i = 0; i < tableBytes && u64{4} * i < devBlocks; ++i) {
    const int v = byteAt(i);
    if (v < 0) break;
    TwoBitBadBlocks(i, static_cast<u8>(v), [&](u32 b) { bad(b, i); });
  }
}

// Bit s of flags[b] set for a block below devBlocks and inside `flags`; false (nothing set) for
// any other block.
inline bool FlagSocketBad(HostArray<u8>& flags, u32 s, u32 b, u32 devBlocks) {
  if (b >= devBlocks || b >= flags.size()) return false;
  flags[b] = static_cast<u8>(flags[b] | (1u << s));
  return true;
}

// The end of a scan that found a table on some socket, the last at scan index `index`: each
// active socket that showed none (found[s] == 0) is logged with `text` (its one %x: the index)
// and failed (SocketFail(6, 1 << s, 0x4242, 1)). True when the host answered one "stop".
bool FailSocketsWithoutTable(FlashProgAPI* api, const PerSocket<u32>& found, u32 index,
                             const char* text);

}  // namespace bbm::kit
