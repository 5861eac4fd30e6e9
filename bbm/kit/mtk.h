// What the MTK layouts share (the file-transfer format and FDM 4.5): the file-system area in
// units of 256 blocks with a header block each, placed by the image's placement table; the
// boot header of block 0 page 0, the partition records and block lists that name each
// partition's physical blocks; the spare values of the pages the schemes build.
//
// The file-system area from block F: unit u covers blocks F + 256u to F + 256u + 255, of which
// 244 are usable; cap(u) = sum over q <= u of (244 - bad blocks of unit q). Image blocks F to
// F + D - 1 are the D data blocks, F + D + u the header of unit u, and image byte offset
// (F + D + U) x block bytes holds the placement table: D 32-bit little-endian values. Data block
// j goes into unit r = the number of units with cap(u) <= value j; the units' headers take each
// unit's first good block, the data the good blocks after it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "bbm/BadBlockMgr.h"
#include "bbm/kit/host_mem.h"

namespace bbm::kit {

struct MtkFsArea {
  u32 start = 0;       // F
  u32 units = 0;       // U
  u32 dataBlocks = 0;  // D
  u32 HeaderBlock(u32 u) const { return start + dataBlocks + u; }
  u64 TableBlock() const { return u64{start} + dataBlocks + units; }
  // Listed bad blocks of [F, F + 256U] (the upper bound inclusive, as the allowance counts).
  u32 CountBad(const BadBlockMgr& m, u32 socket) const;
};

// Error 553 naming `field` when the area cannot be laid out: D above 244 U usable blocks, units
// beyond the device.
void CheckMtkFsArea(const BadBlockMgr& m, const MtkFsArea& a, const char* field, const char* file);

// The placement table: D 32-bit little-endian values from image byte offset (F + D + U) x block
// bytes. Error 553 when the image does not deliver them, or when a device without bad blocks
// cannot place them (a value naming a unit past the area or one before the unit being filled,
// more values in a unit than its blocks after the header): the image's fault on every socket.
std::vector<u32> ReadMtkFsTable(const BadBlockMgr& m, const MtkFsArea& a, const char* file);

// Places socket `socket`'s file-system area into `map` (m_dev_blocks entries) by `table`: the
// bad blocks per unit into unitBad (and, with `print`, "m_BadBlksInRegion[%d][%d] = %d\n" for
// each), the headers ("Make Pattern blk %d ==> %d\n" with `print`) and the data blocks. Empty
// when placed; else the event-log line of what the socket's bad blocks leave without a block
// (a header, a value past the socket's capacity or back to a unit filled, a data block past its
// unit), the map then only partly built.
std::string MapMtkFsArea(const BadBlockMgr& m, u32 socket, u32* map, const MtkFsArea& a,
                         const std::vector<u32>& table, std::vector<u32>& unitBad, bool print);

// LogWrite `text`, then socket `socket` failed with code 6; true when the host answers that the
// operation must stop.
bool MtkFailSocket(const BadBlockMgr& m, u32 socket, const std::string& text);

// True (after the LogWrite and the socket failure) when socket s holds more bad blocks in the
// area than it can spare: "Found too many bad blocks in FS area: %d, on DUT%d, max allowed is
// %d \n"; `stop` becomes true when the host answers that the operation must stop.
bool MtkFsAllowance(const BadBlockMgr& m, u32 socket, const MtkFsArea& a, bool& stop);

// The physical block of image block `logical` in a socket's map (0xFFFFFFFF beyond it).
using MtkMap = std::function<u32(u32 logical)>;

// Block 0 page 0: eight groups of 64 bytes, six 16-bit little-endian entries at 64g + 50:
// entry j (1 to 6) the low 16 bits of map(j) when size0 > j, else 0.
void MtkBootHeader(u8* page, const MtkMap& map, u32 size0);

// Partition records of 16 bytes for partitions first .. last at 16 (k - first): at 8 the 32-bit
// map(Start(k)) when k < index, else 0; at 12 "ENFB" for flag 1 ("RESB" for flag 2 when
// `reserved`), else the image's bytes. Bytes 0-7 stay.
void MtkPartitionRecords(u8* page, const MtkMap& map, const u32* starts, const u32* flags,
                         u32 first, u32 last, u32 index, bool reserved);

// A block-list page: with n = entriesPerPage and p = page, when p x n <= size: the entries
// j < min(n, size - p x n) as 32-bit map(start + p x n + j + 1) at 4j. False (nothing written)
// for a page past the list.
bool MtkBlockList(u8* page, const MtkMap& map, u32 start, u32 size, u32 pageIndex,
                  u32 entriesPerPage);

// The spare values of a built page, layout 1: GetECCVal per 512 main bytes; a large page
// (m_page_size 2048) puts sectors 0-3 at spare 44 + 4i and the checksum, or with the header
// flag sectors 0-1 at 8 + 16i and the 32-bit header value at 4; a small page sector 0 at 8 and
// the checksum, or with the header flag at 0 and the value at 12. The checksum: the sum of the
// first h - 1 little-endian halfwords of the spare (h = spare bytes / 2) at spare byte
// m_spare_size - 2. Positions count words (bytes on an 8-bit bus).
void MtkSpareV1(const BadBlockMgr& m, u8* page, bool header, u32 value);
// Layout 2: per 512-byte sector i (one on a small page, four or with the header flag two on a
// large one) a 16-byte chunk at spare 16i with make_ecc_256_ECC2 of the sector's halves at 8
// and 11 and, with the header flag, make_ecc_8_ECC2 of the chunk's bytes 0-7 at 14.
void MtkSpareV2(const BadBlockMgr& m, u8* page, bool header);
// Error 553 when the page cannot hold the spare values (or the records of a table page).
void CheckMtkPage(const BadBlockMgr& m, bool v2, const char* file);

// Socket s's map sends two of the programmed image blocks (those that `programmed` answers
// true for, below `blocks`) to one physical block: the first such image block, or -1. An
// unmapped entry (at or past devBlocks) is passed over, unless `sink` (below devBlocks) names
// the block the translation sends it to: then it counts as that block, and with `sinkTaken`
// (the block is bad) already as a clash.
s64 MtkMapClash(const u32* map, u32 blocks, u32 devBlocks,
                const std::function<bool(u32 logical)>& programmed, u32 sink = 0xFFFFFFFFu,
                bool sinkTaken = false);
// MtkMapClash for socket s's map as the MTK translations send it: the unmapped entries count
// at the device's last block, taken already when the socket reported that block bad.
s64 MtkSinkClash(const BadBlockMgr& m, u32 s, const u32* map, u32 blocks,
                 const std::function<bool(u32 logical)>& programmed);

// The per-socket maps and page buffers of the MTK schemes, and what they do with them.
class MtkMaps {
 public:
  // A page's own fields in socket s's copy of the image page; false: the page is the image's.
  using Fields = std::function<bool(u32 socket, u8* page, const MtkMap& map)>;

  // Obtains every map that is still empty (m_dev_blocks entries of 0xFFFFFFFF) and every page
  // buffer (a page of 0xFF); 553 `text` when the host gives no memory.
  void Alloc(const BadBlockMgr& m, const char* text, const char* file);
  // Socket s's entry for `logical`; 0xFFFFFFFF past the map.
  u32 Mapped(u32 s, u32 logical) const;
  // phys[s] = the entry; an image block without one goes to the device's last block, with
  // "unused %d blk in %d has called\n" on the debug console.
  void Translate(const BadBlockMgr& m, u32 logical, u32* phys) const;
  // Fails every socket whose map sends two programmed image blocks to one block ("Not enough
  // good blocks for the MTK layout on DUT%d \n", code 6), counting the unmapped ones at the
  // device's last block as Translate sends them (a clash there also when the socket reported
  // that block bad); true when the host asked to stop. The sockets of `failed` (a mask, failed
  // already) are passed over.
  bool FailClashes(const BadBlockMgr& m, u32 blocks,
                   const std::function<bool(u32 logical)>& programmed, u32 failed = 0);
  // The page built per socket: the image page data[s] copied into the socket's buffer, then
  // `fields`; data[s] becomes the buffer and the mode per_socket. Nothing changes when the
  // fields refuse the page.
  void Build(const BadBlockMgr& m, u8** data, BadBlockMgr::DATA_MODE_E& mode, const Fields& fields);

  HostArray<u32>& map(u32 s) { return map_[s]; }

 private:
  PerSocket<HostArray<u32>> map_;
  PerSocket<std::vector<u8>> page_;
};

}  // namespace bbm::kit
