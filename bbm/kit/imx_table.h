// Bad-block table pages of the i.MX NAND flash controller schemes.
//
// The table has two bits per device block: block b is bits 2 (b mod 4) and 2 (b mod 4) + 1 of
// table byte b / 4, 11 = good, 00 = bad. A bad block clears its field with the mask
// kTwoBitBadMask[b % 4] (FC, F3, CF, 3F).
//
// The i.MX35 controller lays a 2112-byte page out as four chunks of 528 bytes: 512 table bytes,
// seven spare bytes (the pattern in chunk 0, 0xFF in the others) and the nine-byte sector code of
// the first 520 chunk bytes (byte 519 taken as 0xFF; bbm/ecc/nfc_rs9.h). Table byte i lies at
// page offset i + 16 (i / 512); the four chunks hold 8192 blocks. The main table carries
// "Bbt0" 01 FF FF, its mirror "1tbB" 01 FF FF.
#pragma once

#include "bbm/kit/bad_list.h"
#include "hostif/types.h"

namespace bbm::kit {

// A map entry or partition bound that names no block.
inline constexpr u32 kImxNoBlock = 0xFFFFFFFFu;

inline constexpr u8 kTwoBitBadMask[4] = {0xFC, 0xF3, 0xCF, 0x3F};

// Clears block `block`'s two bits in `table`.
inline void TwoBitMarkBad(u8* table, u32 block) {
  table[block / 4] = static_cast<u8>(table[block / 4] & kTwoBitBadMask[block % 4]);
}

// Calls bad(b) for each block b of table byte `i` (holding `value`) whose field reads 00,
// lowest first.
template <class F>
void TwoBitBadBlocks(u32 i, u8 value, F&& bad) {
  if (value == 0xFF) return;
  for (u32 f = 0; f < 4; ++f)
    if (((value >> (2 * f)) & 3u) == 0) bad(4 * i + f);
}

// The i.MX NFC table page's two codes behind its pattern at `header`: make_ecc_512byte of
// bytes 0 .. 511 at header + 6 .. + 8 and make_ecc_3byte of header .. header + 2 at header + 9,
// + 10, each least significant byte first. The page holds header + 11 bytes and 512 at least.
void StoreImxTableCodes(u8* page, u32 header);

// The table pattern and version: "Bbt0" 01 and FF, as the i.MX tables start their spare bytes.
inline constexpr u8 kBbtPattern[6] = {0x42, 0x62, 0x74, 0x30, 0x01, 0xFF};

inline constexpr u32 kImx35ChunkBytes = 528;
inline constexpr u32 kImx35Chunks = 4;
inline constexpr u32 kImx35PageBytes = kImx35ChunkBytes * kImx35Chunks;  // 2112
inline constexpr u32 kImx35TableBlocks = 4 * 512 * kImx35Chunks;         // 8192
inline constexpr u32 kImx35CodeAt = 519;                                 // in each chunk
inline constexpr u8 kImx35MainSpare[7] = {0x42, 0x62, 0x74, 0x30, 0x01, 0xFF, 0xFF};
inline constexpr u8 kImx35MirrorSpare[7] = {0x31, 0x74, 0x62, 0x42, 0x01, 0xFF, 0xFF};

// Page offset of table byte i in the chunked page.
inline u32 Imx35TableOffset(u32 i) { return i + 16 * (i / 512); }

// The code of chunk c (0-3) of `page` (at least 2112 bytes): computed over chunk bytes 0 .. 518
// and a byte 0xFF, into `code` (nine bytes; may be the chunk's own code bytes).
void Imx35ChunkCode(const u8* page, u32 c, u8* code);

// Socket table page in the chunked layout: 2112 bytes of 0xFF, the main or mirror spare bytes in
// chunk 0, the two bits of every listed block below 8192 cleared, the four chunk codes. Bytes of
// `page` behind the 2112 are left alone.
void ComposeImx35TablePage(u8* page, bool mirror, const BadList& list);

}  // namespace bbm::kit
