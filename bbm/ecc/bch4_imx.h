// The BCH-4 code of i.MX boot pages and the raw page that the i.MX BCH controller reads back.
//
// The code: binary BCH over GF(2^13), p(x) = x^13 + x^4 + x^3 + x + 1, t = 4; its generator is
// the product of the minimal polynomials of alpha, alpha^3, alpha^5 and alpha^7, of degree 52:
//   g(x) = x^52 + x^50 + x^46 + x^44 + x^41 + x^37 + x^36 + x^30 + x^25 + x^24 + x^23 + x^21
//          + x^19 + x^17 + x^16 + x^15 + x^10 + x^9 + x^7 + x^5 + x^3 + x + 1.
// A message is a bit stream: bit n is bit (n mod 8) of byte (n div 8), its first bit the highest
// power. The 52 parity bits p_k (the coefficient of x^(51 - k) of x^52 m(x) mod g(x)) continue
// that stream: p_k in bit (k mod 8) of byte (k div 8), bits 4..7 of byte 6 zero. Examples: 512
// bytes 0xFF give eb 37 cc 63 96 ca 01; 512 bytes beginning "abc", zero otherwise, give
// 6b e4 9a 70 77 bd 07.
//
// The raw page of M main bytes (N = M / 512 chunks, N even) and P page bytes is one bit stream:
// the 10 metadata bytes (byte 0 the marker swap byte), then per chunk its 4096 data bits and
// its 52 parity bits (chunk 0's code over the metadata too); every odd chunk and its parity sit
// four bits into a byte. The factory bad-block marker byte M of the raw page is 0xFF; the data
// nibbles that would lie there (the upper half of main byte b, the lower half of b + 1, with b
// the marker position) travel in metadata byte 0, and the last chunk's parity is computed as if
// they were all ones. Everything after the stream up to P is 0xFF.
#pragma once

#include "hostif/types.h"

class FlashProgAPI;

// The parity field of the first nbits bits of data into ecc[0..7] (ecc[7] always 0).
void CalcBCH4ECC7(u32 nbits, const u8* data, u8* ecc);

// Bytes of the raw stream of a main area of M bytes: 10 + 518.5 N.
constexpr u32 Bch4RawBytes(u32 mainBytes) { return 10 + (mainBytes / 512) * 1037 / 2; }
// The marker position that puts main byte b's upper half on raw byte M: M - 10 - 6.5 (N - 1)
// - 0.5.
constexpr u32 Bch4MarkerPos(u32 mainBytes) {
  return mainBytes - 10 - (13 * (mainBytes / 512 - 1) + 1) / 2;
}
// Whether a page of M main and P page bytes takes the raw page: M a positive even number of
// chunks, the stream within P, P within the 8192-byte working buffers.
constexpr bool Bch4PageFits(u32 mainBytes, u32 pageBytes) {
  return mainBytes >= 1024 && mainBytes % 1024 == 0 && Bch4RawBytes(mainBytes) <= pageBytes &&
         pageBytes <= 8192;
}
// Whether the marker position b lies in the last chunk (512 (N - 1) <= b, b + 1 < M).
constexpr bool Bch4MarkerInLastChunk(u32 mainBytes, u32 b) {
  return mainBytes >= 512 && b >= mainBytes - 512 && b + 1 < mainBytes;
}

// Gen_Ecc_Page: encodes the logical page (10 metadata bytes, then M main bytes; P bytes) in
// place into the raw page. Two 8192-byte working buffers from the host (error 553 "malloc
// rawBuffer failed.\n" naming `file`, the page untouched, when one is refused). The geometry
// must satisfy Bch4PageFits and the marker Bch4MarkerInLastChunk.
void Bch4EncodePage(FlashProgAPI* api, u8* page, u32 mainBytes, u32 pageBytes, u32 markerPos,
                    const char* file);
