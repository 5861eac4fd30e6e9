// The boot control pages of the i.MX DBBT schemes, and the search for them on devices that
// already hold them.
//
// Pages (P bytes, all multi-byte fields little-endian; `meta` metadata bytes first, 10 unless a
// layout says 12):
//   FCB page (the image's, block 0 page 0): checksum at 12..15 = ~sum of bytes 16..523; byte
//     524 + i is the 5-bit parity of byte 12 + i (i < 512). Only verified, never changed.
//   DBBT page: a copy of the image's DBBT page with "DBBT" at meta + 4; the schemes set its
//     version and list-page count (ImxDbbt28) or its checksum, count and page count (ImxDbbt6).
//   List page: bytes meta .. meta + 3 zero, the count at meta + 4, the block numbers from
//     meta + 8, four bytes each; they must end in front of chunk 0's parity (126 entries).
//   Chip-ID page: 10 bytes 0xFF, the 32 chip-ID bytes, the rest of the host's page.
// The schemes encode their own pages in a raw BCH page layout (EncodeBch8Layout: 10 metadata
// bytes, then per 512-byte chunk its data and 13 parity bytes, chunk 0's code covering the
// metadata) and swap the byte pairs on a 16-bit device.
//
// The search (ImxTableSearch) reads the 25 pages ImxTableQueryPage names. A socket's table is
// recognised when its DBBT page was seen and then its list page read (at the layout's page of a
// DBBT block) with a count that agrees with the DBBT page (an all-0xFF list page, or none when
// the DBBT page holds the count, for no bad blocks); a page that does not agree is passed over.
// Listed blocks at or beyond the device are ignored.
#pragma once

#include <array>

#include "bbm/BadBlockMgr.h"
#include "bbm/ecc/bch_imx28.h"
#include "bbm/kit/host_mem.h"

namespace bbm::kit {

// ---- checks and codes ---------------------------------------------------------------------

// The FCB parity of byte d: bit 0 = d6^d5^d3^d2, bit 1 = d7^d5^d4^d2^d1, bit 2 = d7^d6^d5^d1^d0,
// bit 3 = d7^d4^d3^d0, bit 4 = d6^d4^d3^d2^d1^d0 (00 01 80 FF give 00 1C 0E 06).
u8 ImxFcbParity(u8 d);
// ~(sum of the bytes page[start] .. page[start + length - 1]) in 32 bits (~0 when length < 1).
u32 ImxCheckSum(const u8* page, u32 start, s32 length);

// The texts of the pages and the search; a scheme family that spells them otherwise passes its
// own.
struct ImxTexts {
  const char* checksum = "CheckSum32 : %4x %2x %2x %2x %2x ";
  const char* parity =
      "Partity : %4x %2x %2x %2x %2x  %2x %2x %2x %2x  %2x %2x %2x %2x  %2x %2x %2x %2x";
  const char* fcbMatched = "FCB  Blk:%d P:%d S:%x ChkSum32: %X%X%X%X recalculated & matched image.";
  const char* fcbMismatch = "FCB  Blk:%d P:%d S:%x ECC: %X <-> %X does not match image!";
  const char* fcbError = "FCB ECC error in Image!";
  const char* fcbVerified = "FCB  Blk:%d P:%d S:%x ECC-SED: recalculated & Verified with image.";
  const char* dbbtSignature = "DBBT->ECC Signature error!";
  const char* dbbtGeneration = "DBBT->ECC Generation error!";
  const char* dbbtLine =
      "DBBT Page:%d Added CRC: %2X %2X %2X %2X,  ECC: %2X%2X%2X%2X  %2X%2X%2X%2X  %2X%2X%2X%2X "
      "%2X ";
  const char* listTooLong = "DBBT list of DUT%d: %u bad blocks, the list page holds %u";
  const char* chipRelocated = "CHIP-ID - Blk:%d P:%d - Relocated to offset %d  %2X %2X %2X %2X";
  const char* chipLine =
      "CID B:%d P:%d d: %2X%2X%2X%2X %2X%2X%2X%2X  %2X%2X%2X%2X  crc: %2X%2X%2X%2X %2X%2X%2X%2X  "
      "%2X%2X%2X%2X %2X ";
  // The search, each with the trace level from which it is written.
  const char* tableQuery = "TableQuery  pI, bchkI, pchkI  %d %d %d";
  u32 tableQueryLevel = 1;
  const char* searchFirst = "Searching DBBT pageindex:#%d MaxBlk#:%d Psize:%X";
  const char* searchSecond = "Searching DBBT pageindex:#%d MaxBlk#:%x Psize:%X";
  const char* pageRead = "Dut:%d Indx:%d, p_size:%x Active_dut:%x dut:%x, Adr:%x data: %x %x %x %x";
  const char* fingerprint = "DBBT-Signature found-      Dut:%d  indx:%d  Adr: %x BB Countt: %x";
  const char* tableSearch =
      "Searching DBBT table-      Dut %d  indx: %d  count: %x adr:0x0 BB Count: %x %x %x %x ";
  const char* tableFound = "DBBT-Table found in Dut: %d  indx: %d  BB Count: %x";
  const char* tableEntry = "  Tables here: DUT:  %x %x BB-cnt %d   BB-Blk#: %d %d";
  u32 tableEntryLevel = 1;
  const char* mixed = "Fresh and Reprogram devices are mixed  skt:%x badDUT:%x %x";
};

// ComputeCheckSum_IMX28: the checksum of page[start .. start + length - 1] into sum[0..3],
// least significant byte first; at trace level 2 the checksum line, at 3 the parity dumps of
// every tenth offset (16 bytes each, none read at or past `pageBytes`). Returns the checksum.
u32 ImxCheckSumLogged(FlashProgAPI* api, const ImxTexts& t, u32 trace, const u8* page,
                      u32 pageBytes, u8* sum, u32 start, s32 length);

// The FCB verification of an image page about to be programmed at (block, page): false when
// its checksum does not match (no line, no error); true when it does and every parity byte
// agrees (with its lines); error 552 after the mismatch line when one does not. Needs P >= 1036.
bool ImxVerifyFcb(BadBlockMgr& m, const ImxTexts& t, u32 trace, const u8* fcb, u32 block, u32 page,
                  const char* file);

// ---- the BCH-8 page layout ------------------------------------------------------------------

constexpr u32 kImxMeta = 10;
constexpr u32 kImxChunk = 512;
constexpr u32 kImxChunkStride = 525;  // 512 data bytes and 13 parity bytes
// Chunks of a page of P bytes, and whether the layout (10 + 525 C bytes, C >= 1) fits it.
constexpr u32 ImxChunks(u32 pageBytes) { return pageBytes / kImxChunk; }
constexpr bool ImxBch8LayoutFits(u32 pageBytes) {
  return ImxChunks(pageBytes) >= 1 &&
         kImxMeta + kImxChunkStride * ImxChunks(pageBytes) <= pageBytes;
}
// Writes the parity of every chunk (bytes 522 + 525 j ..); the last chunk's parity also into
// lastParity[0..12]. The page must satisfy ImxBch8LayoutFits.
void EncodeBch8Layout(BchImx28Encoder& enc, u8* page, u32 pageBytes, u8* lastParity);
// The last chunk's parity recomputed by bit-serial division: true when it equals lastParity.
bool CheckBch8LastChunk(const u8* page, u32 pageBytes, const u8* lastParity);

// ---- page builders (before encoding) ------------------------------------------------------

// Entries a list page holds in front of chunk 0's parity.
constexpr u32 kImxListCapacity = (kImxChunk - 8) / 4;

// The reference DBBT page: a copy of the image's (false when "DBBT" is not at 14..17), checksum
// field 10..13 zero, version 00 00 00 01 at 18..21, ceil(4n / mainBytes) list pages at 26..29.
bool ImxDbbt28(u8* dst, const u8* image, u32 pageBytes, u32 mainBytes, u32 n);
// The checksummed DBBT page: a copy of the image's (false without "DBBT"), n at 22..25,
// floor(4n / 2048) + 1 at 26..29; the caller then writes the checksum of 14..521 at 10..13.
bool ImxDbbt6(u8* dst, const u8* image, u32 pageBytes, u32 n);
// The reference list page: all 0xFF; with n > 0 byte 0 = 0x00, byte mainWords = 0xFF, bytes
// meta .. meta + 3 zero, n at meta + 4, the first n blocks from meta + 8. True when it is to be
// encoded (n > 0). n must not exceed kImxListCapacity.
bool ImxList28(u8* dst, u32 pageBytes, u32 mainWords, const BadBlockMgr::BadBlkTable* list, u32 n,
               u32 meta = kImxMeta);
// The checksummed family's list page: all 0x00, bytes 1..9 0xFF, byte mainWords 0xFF, then as
// ImxList28 (always encoded, also for n = 0).
void ImxList6(u8* dst, u32 pageBytes, u32 mainWords, const BadBlockMgr::BadBlkTable* list, u32 n);
// The chip-ID page in place on a copy of the host's page: the 32 bytes of `sig` over bytes
// 0..31 unless sig[0] and sig[1] are both 0xFF; when bytes 0..31 are then not all 0xFF they move
// to 10..41 behind ten bytes 0xFF and the page is to be encoded (true).
bool ImxChipId(u8* page, const std::array<u8, 32>& sig);

// ---- the search on programmed devices -------------------------------------------------------

struct ImxTableLayout {
  u32 meta = kImxMeta;       // fingerprint at meta + 4
  bool countInDbbt = false;  // n at meta + 12 of the DBBT page; else a list-page count at meta + 16
  u32 mainBytes = 2048;      // the list-page count is ceil(4n / mainBytes)
  u32 listPage = 4;          // the list page of a DBBT block
  u32 firstBlock = 4;        // the DBBT blocks: [firstBlock, endBlock)
  u32 endBlock = 8;
};

// The 25 pages searched: index i is page i % 5 of block 4 + i / 4. False for i >= 25.
bool ImxTableQueryPage(int index, int& block, int& page);
constexpr int kImxTablePages = 25;

class ImxTableSearch {
 public:
  // The block mask (devBlocks bytes); false when the host refuses it.
  bool Alloc(FlashProgAPI* api, u32 devBlocks);
  // A new search: nothing found, no socket recognised, the mask cleared.
  void Reset();
  // One page read in every active socket (`bytes[s]`: socket s's page in byte order).
  void Analyze(BadBlockMgr& m, const ImxTexts& t, u32 trace, const ImxTableLayout& layout,
               int index, const std::array<const u8*, kMaxSockets>& bytes);
  // BB_GetBadBlockInfo: false when nothing was found (or info is null); otherwise each active
  // socket without a recognised table is failed (code 0x4242) and info gets the mask.
  bool Info(BadBlockMgr& m, const ImxTexts& t, u8* info);
  // The tables list a socket's bad blocks only up to block `last` ("iMX DBBT last partition
  // included in DBBT"; 0: every one), so they cannot tell the bad blocks past it. Once this
  // power cycle's scan has given the scheme its lists (ListsKnown), Info takes a recognised
  // socket's bad blocks past `last` from its list: the power-down scan then finds the bad blocks
  // the power-up found. NewCycle, before each power-up's scan, forgets the lists; that scan
  // leaves the blocks past `last` to the factory marks (Reach).
  void ListedUpTo(u32 last) { listed_up_to_ = last; }
  void ListsKnown() { lists_known_ = true; }
  void NewCycle() { lists_known_ = false; }
  // BB_TableReach: the last block Info's answer covers.
  u32 Reach() const { return listed_up_to_ == 0 || lists_known_ ? 0xFFFFFFFFu : listed_up_to_; }

  s32 found() const { return found_; }  // DBBT pages seen; -1 before any
  bool recognised(u32 s) const { return recognised_[s]; }
  u32 count(u32 s) const { return count_[s]; }
  const HostArray<u8>& mask() const { return mask_; }
  // A socket failure of the last Info was answered "stop".
  bool stop() const { return stop_; }

 private:
  bool ListAgrees(const ImxTableLayout& layout, u32 s, const u8* page, u32 pageBytes, u32* n) const;

  s32 found_ = -1;
  std::array<bool, kMaxSockets> dbbt_seen_{};
  std::array<u32, kMaxSockets> dbbt_value_{};  // the DBBT page's count, or its list-page count
  std::array<bool, kMaxSockets> recognised_{};
  std::array<u32, kMaxSockets> count_{};
  HostArray<u8> mask_;
  bool stop_ = false;
  u32 listed_up_to_ = 0;
  bool lists_known_ = false;
};

}  // namespace bbm::kit
