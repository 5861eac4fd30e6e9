// Raw i.MX BCH page layouts that a scheme encodes on the shared codec BCH_ECC_IMX.
//
// A raw page is [metadata, L bytes][chunk 0, 512][parity 0, E] ... [chunk N-1, 512]
// [parity N-1, E][tail], N = P / 512 chunks of a page of P bytes. Parity 0 covers the metadata
// and chunk 0 together, parity c (c >= 1) chunk c alone; the data bytes already stand where the
// raw page carries them, so encoding writes only the parity fields and the tail. Bytes after the
// tail are left as they are.
//
//   layout             L   E (t)    tail        raw bytes    page it fills
//   kImxRawBch16      10   26 (16)  6 x 0x00    16 + 538 N   4320 (N = 8)
//   kImxRawBch8       10   13 (8)   2 x 0xFF    12 + 525 N   2112 (N = 4)
//   kImxRawBch8Meta12 12   13 (8)   none        12 + 525 N   2112 (N = 4)
//
// The first two work on a copy in an 8192-byte working buffer (pages up to 8192 bytes), the
// third on two page-sized buffers; all come from the host's MemAlloc and a refused one raises
// error 553 naming it, before the page is touched.
#pragma once

#include "hostif/types.h"

class BCH_ECC_IMX;
class FlashProgAPI;

struct ImxRawLayout {
  u32 meta;       // L
  u32 parity;     // E: 26 or 13 bytes
  u32 tailBytes;  // after the last parity
  u8 tailValue;
  u32 workBytes;  // the working buffer: a fixed size, or 0 for the page size
};

inline constexpr ImxRawLayout kImxRawBch16{10, 26, 6, 0x00, 8192};
inline constexpr ImxRawLayout kImxRawBch8{10, 13, 2, 0xFF, 8192};
inline constexpr ImxRawLayout kImxRawBch8Meta12{12, 13, 0, 0x00, 0};

// Chunks of a page, the bytes of its raw layout, and where chunk c's data begin.
constexpr u32 ImxRawChunks(u32 pageBytes) { return pageBytes / 512; }
constexpr u64 ImxRawBytes(const ImxRawLayout& l, u32 pageBytes) {
  return u64{l.meta} + u64{512 + l.parity} * ImxRawChunks(pageBytes) + l.tailBytes;
}
constexpr u32 ImxRawChunkAt(const ImxRawLayout& l, u32 c) { return l.meta + (512 + l.parity) * c; }
// Whether the layout fits a page of P bytes: P >= 512, the raw page within P, and P within a
// fixed working buffer.
constexpr bool ImxRawFits(const ImxRawLayout& l, u32 pageBytes) {
  return ImxRawChunks(pageBytes) >= 1 && ImxRawBytes(l, pageBytes) <= pageBytes &&
         (l.workBytes == 0 || pageBytes <= l.workBytes);
}

// The same parity by bit-serial division with the generator built from its roots (the
// product of the minimal polynomials of alpha^1 .. alpha^2t over GF(2^13)), for checking an
// encoder against the code: parityBytes 13 (t = 8) or 26 (t = 16) of the len bytes at message.
void ImxSerialParity(const u8* message, u32 len, u32 parityBytes, u8* parity);
// The last chunk of an encoded page recomputed by ImxSerialParity: true when its parity equals
// lastParity (layout.parity bytes).
bool ImxRawLastChunkAgrees(const ImxRawLayout& layout, const u8* page, u32 pageBytes,
                           const u8* lastParity);

// Encodes the P-byte page in place; the last chunk's E parity bytes are left in lastParity. The
// layout must fit the page (ImxRawFits). `file` is named by the buffer errors.
void EncodeImxRawPage(BCH_ECC_IMX& codec, FlashProgAPI* api, const ImxRawLayout& layout, u8* page,
                      u32 pageBytes, u8* lastParity, const char* file);
