// The two-block bad-block table of the STM NAND tools: a bitmap of two bits per device block
// (block b at bits 2 (b mod 4) and up of byte b / 4; 11 good, 00 bad, bytes past the last
// block 0xFF), kept as a primary copy with the signature "Bbt0" in the highest good block and a
// mirror with "1tbB" in the second highest. Three page forms carry it:
//   - the STM header page (signature, 01 00 00 00, eight bytes 10, four bytes 20, the tool's
//     22-character name and two zero bytes, zeros up to byte 83, then 0xFF), beside a bitmap page;
//     both in the two-sector BCH-18 layout (bbm/ecc/bch18_sector.h);
//   - the spare-signature page: the bitmap in the main area, the signature at spare bytes 12..15
//     and 0x01 at spare byte 16, no code.
// The reader takes table pages as the table-style scan delivers them and collects, per block, the
// mask of the sockets whose table marks it bad.
#pragma once

#include <functional>

#include "bbm/kit/bad_list.h"
#include "bbm/kit/host_mem.h"
#include "bbm/kit/partition.h"

namespace bbm::kit {

inline constexpr u8 kBbtMainSig[4] = {0x42, 0x62, 0x74, 0x30};    // "Bbt0"
inline constexpr u8 kBbtMirrorSig[4] = {0x31, 0x74, 0x62, 0x42};  // "1tbB"
inline constexpr u32 kStmHeaderBytes = 84;   // bytes 0..83 are the header's, the rest 0xFF
inline constexpr u32 kStmHeaderFields = 48;  // bytes 0..47 hold values
inline constexpr u32 kSpareSigAt = 12;       // spare-signature page: signature, then 0x01

// ---- writing -------------------------------------------------------------------------------

// Clears the two bits of every listed block that `bytes` bitmap bytes describe.
void BbtMarkListed(u8* bitmap, u32 bytes, const BadList& list);
// The header's bytes 0..83: the signature, the fixed fields, `tool` (22 characters), zeros.
void WriteStmHeader(u8* page, const u8* sig, const char* tool);
// The highest good block at or below `logical` counted down from the device top (the primary
// table's block for D - 1, the mirror's for D - 2); 0xFFFFFFFF when none is left.
u32 TopGoodBlock(const BadList& list, u32 logical, u32 devBlocks);
// More than two listed bad blocks among the device's last four.
bool TooManyBadOnTop(const BadList& list, u32 devBlocks);

// Fails (log line, SocketFail(6, 1 << s, 0, 1)) every socket outside `skipMask` on which two
// image blocks that are programmed (`programmed(l)`) name the same device block; map entries of
// 0xFFFFFFFF, beyond the device and (when `zeroIsNone`) 0 for an image block other than 0 name no
// block. True when the host asked to stop.
bool FailSharedTargets(const BadBlockMgr& m, const PartitionMaps& maps,
                       const std::function<bool(u32 logical)>& programmed, bool zeroIsNone,
                       u32 skipMask = 0);
// The same check over image blocks 0..blocks-1 whose targets are worked out on the fly:
// `target(s, l)` is image block l's device block on socket s, 0xFFFFFFFF (or beyond the device)
// when it has none there.
bool FailSharedTargets(const BadBlockMgr& m, u32 blocks,
                       const std::function<u32(u32 s, u32 logical)>& target,
                       const std::function<bool(u32 logical)>& programmed, u32 skipMask = 0);

// ---- reading -------------------------------------------------------------------------------

// Byte i of a table page as the device stores it: on a 16-bit bus two per element (the page's
// bytes as they stand), on an 8-bit bus the low byte of element i.
inline u8 StoredByte(const u16* page, u32 i, bool wide) {
  const u8* b = reinterpret_cast<const u8*>(page);
  return wide ? b[i] : b[2 * u64{i} + 1];
}
// Whether the four stored bytes from `at` are `sig`.
bool SignatureAt(const u16* page, u32 at, const u8* sig, bool wide);

// The debug line of a bad block read from a table: "dut#%d found bb at block = #%d\n".
void LogFoundBad(u32 s, u32 j, u32 i, u8 mask);

// The reading side's state (one per scheme object) under the family's names.
struct BbtReadState {
  HostArray<u8> m_bb_socket_mask;    // per device block: bit s = bad in socket s's table
  PerSocket<u32> m_bbt_found_blk{};  // the block a socket's table was taken from; 0 none
  PerSocket<u8> m_bbt0_seen{};       // "Bbt0" seen in this search
  PerSocket<u8> m_bbt1_seen{};       // "1tbB" seen in this search
  u32 m_bbt_index = 0xFFFFFFFFu;     // search index of the last table taken; all ones none
  bool m_info_stop = false;          // a socket failure of the last Info was answered "stop"

  // A new search: no index, no marks, no signature seen, no stop answer.
  void Begin();
  // Socket s's bitmap from `page`: bitmap byte j (j < mainBytes, 4j < devBlocks) at stored
  // byte j, or with `twoSector` at j for j < 1024 and j + 32 above (the second sector's data
  // after the first sector's parity). `marked(s, j, i, mask)` is told of each bad block 4j + i.
  void Parse(u32 s, const u16* page, u32 mainBytes, u32 devBlocks, bool wide, bool twoSector,
             const std::function<void(u32 s, u32 j, u32 i, u8 mask)>& marked);
  // BB_GetBadBlockInfo: false with no table or no search index; otherwise each active socket
  // without a table is failed ("Fresh and Reprogram devices are mixed %x", code 0x4242; a
  // "stop" answer sets m_info_stop, which the scheme's BadBlocksReadNotify returns) and the
  // masks go to `table` (devBlocks bytes).
  bool Info(const BadBlockMgr& m, u8* table, u32 devBlocks);
};

}  // namespace bbm::kit
