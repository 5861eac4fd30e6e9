// The UBI image layout of the HUMAX UBI family: the image begins with one header block that
// describes up to 15 partitions (logical range in the image, physical range on the device, UBI
// flag); each partition's data is laid into the good blocks of its physical range, and a UBI
// partition gets one appended "blank" logical block for every further block of its physical
// range, whose page 0 carries an erase-counter header.
//
// Image block 0 (read through ImageBufGet, never programmed as data):
//   offset 4    partition count, u32 least significant byte first
//   offset 512  15 entries of LStart, LSize, PStart, PSize (u32, least significant byte first;
//               on a 16-bit device the 240 bytes are pair-swapped before the words are read)
//   offset 752  15 UBI flags, one byte each (1 = UBI partition)
//
//   bbm::kit::UbiImageTable m_ubi;                     // a member of the scheme
//   Initialize:  m_ubi.Read(*this, kSchemeFile);
//                m_ubi.SelectBlocks(*this, {}, kSchemeFile);
//                AllocEmptyMaps(m_dwBlockMap, ...);   // m_img_blocks entries each
//   Notify:      if (!failed) stop = m_ubi.MapBlocks(*this, m_dwBlockMap, kShortText, kSchemeFile);
//   PageDataGet: m_ubi.ServeBlankUbi(blk, page, mode, data, m_dwBlockMap, headerPages, P);
//
// The header is outside input: every count, offset and length is checked against the image and
// the device before it indexes anything (error 553 naming the field).
#pragma once

#include <array>

#include "bbm/BadBlockMgr.h"
#include "bbm/kit/host_mem.h"

namespace bbm::kit {

struct UbiPartition {
  u32 LStart = 0;  // first image block, counted from the block after the header block
  u32 LSize = 0;   // image blocks of the partition's data
  u32 PStart = 0;  // first device block
  u32 PSize = 0;   // device blocks, bad blocks included
};

struct UbiBlankRange {
  u32 start = 0;  // logical blocks [start, end) of the appended blank blocks
  u32 end = 0;
};

// How a scheme of the family sets the program flags of its logical blocks.
struct UbiSelectRules {
  u32 headerBlocksOff = 1;     // logical blocks 0 .. headerBlocksOff - 1 deselected first
  bool cutAtImageEnd = false;  // a blank range past m_img_blocks is cut there (else error 32)
  bool deselectTail = true;    // blocks from the end of the layout to m_img_blocks deselected
};

class UbiImageTable {
 public:
  static constexpr u32 kMaxPartitions = 15;
  static constexpr u32 kCountOffset = 4;
  static constexpr u32 kTableOffset = 512;
  static constexpr u32 kTableBytes = 16 * kMaxPartitions;
  static constexpr u32 kFlagsOffset = 752;

  // Reads the count, the table and the flags, converts the entries up to the first LSize of 0
  // (those after it are not used by any later step) and totals the data. Error 553 for a short
  // image read ("ImageBufGet failed"), a count of 0 ("Image Error: Number of Partitions set to
  // 0.") or above 15, and for an entry whose PSize is below its LSize, whose physical range
  // leaves the device, whose logical range leaves the image or the partitions' data, or which
  // overlaps another entry logically or physically.
  void Read(BadBlockMgr& m, const char* file);

  // The program flags (table 1) and the blank ranges, each run of BlockSelect followed by
  // BlockSelectDone: header blocks off; per UBI partition its data on, its blank range
  // (error 32 "assert failed: dwSt < m_img_blocks" / "assert failed: dwEnd < m_img_blocks", or a
  // cut at the image end) on; the tail off. Returns true when a range was cut.
  bool SelectBlocks(BadBlockMgr& m, const UbiSelectRules& rules, const char* file);

  // Rebuilds each socket's map (m_img_blocks entries, preset 0xFFFFFFFF): the data of every used
  // entry in the good blocks from PStart (a shortage of good blocks in the physical range posts
  // `shortText` with the partition and 4 - socket and fails the socket with SocketFail(6, 1 << s,
  // 0, 1); error 32 "assert failed: endPart<m_dev_blocks" for a logical end at the device end),
  // then each UBI partition's blank blocks on its remaining good blocks inside the range. True
  // when the host answered a socket failure with stop.
  bool MapBlocks(const BadBlockMgr& m, PerSocket<BlockMap>& maps, const char* shortText,
                 const char* file) const;

  // The page rule of the schemes that answer blank UBI image blocks and appended blank blocks
  // with a header page (data, mode as the base PageDataGet left them; `header[i]` the page of
  // partition i; a page is blank when its first `pageBytes` bytes are all 0xFF):
  //  - a UBI data block whose page 0 is blank: page 0 gets the header page, its later pages are
  //    not programmed (the finding carries from page 0 to the block's later pages);
  //  - an appended blank block: page 0, when blank, gets the header page, its later pages none;
  //  - sockets whose map gives the block no physical block get no page.
  // Returns true when the block is one of them.
  bool ServeBlankUbi(u32 block, u32 page, BadBlockMgr::DATA_MODE_E& mode, u8** data,
                     const PerSocket<BlockMap>& maps, const u8* const* header, u32 pageBytes);

  // Appended blank blocks of partitions whose page 0 is taken whole from elsewhere: every block
  // of partition i's blank range is served by ServeHeaderPage with header[i]. True when `block`
  // lies in a blank range.
  bool ServeBlankRange(u32 block, u32 page, BadBlockMgr::DATA_MODE_E& mode, u8** data,
                       const PerSocket<BlockMap>& maps, const u8* const* header) const;

  bool IsUbi(u32 i) const { return i < m_used && IsUBIFS[i] == 1; }
  // The partitions in use: the entries before the first LSize of 0.
  u32 used() const { return m_used; }
  // The image byte offset of the first page of partition i's data for a block of `blockBytes`.
  u64 DataOffset(u32 i, u64 blockBytes) const {
    return (u64{m_partitions[i].LStart} + m_hdr_blks) * blockBytes;
  }
  // Resets the page rule's finding (at every new scan).
  void ResetBlankCheck() { blankdatacheck = currentblocknum = 0; }

  std::array<UbiPartition, kMaxPartitions> m_partitions{};
  std::array<UbiBlankRange, kMaxPartitions> m_Blank_info{};
  std::array<u8, kMaxPartitions> IsUBIFS{};
  u32 m_num_partitions = 0;     // the header's count
  u32 m_tot_img_blks = 0;       // header block, data and blank ranges
  u32 m_tot_real_img_blks = 0;  // header block and data
  u32 m_hdr_blks = 1;
  u32 blankdatacheck = 0;  // 1 while page 0 of block currentblocknum was found blank
  u32 currentblocknum = 0;

 private:
  u32 m_used = 0;
};

// Writes the 64-byte UBI erase-counter header at `page`: magic 0x55424923, version 1, erase
// counter 0, VID header offset 2048, data offset 4096, the four image sequence bytes `seq` as
// read, 32 bytes of padding and the CRC (ecc::UbiCrc32 of the big-endian form of the first 60
// bytes). `littleEndianWords`: every 32-bit word stored least significant byte first (the image
// sequence bytes too are kept as read, so the CRC covers them reversed); else the standard
// big-endian header.
void WriteUbiEcHeader(u8* page, const u8* seq, bool littleEndianWords);

// Page 0 of logical block `block`: `header` on each socket whose map gives the block a physical
// block, none on the others (mode per_socket); any later page: none (mode common, data[0] null).
void ServeHeaderPage(const u8* header, u32 block, u32 page, BadBlockMgr::DATA_MODE_E& mode,
                     u8** data, const PerSocket<BlockMap>& maps);

// Every socket its own pointer (mode per_socket), so that one socket's page can differ.
void SpreadToSockets(BadBlockMgr::DATA_MODE_E& mode, u8** data);

}  // namespace bbm::kit
