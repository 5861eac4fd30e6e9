// Two 4-bit-correcting binary BCH codes over GF(2^13) whose generators have degree 52 (the
// product of the minimal polynomials of alpha, alpha^3, alpha^5 and alpha^7), on the shared
// shift register of bch_lfsr.h. The parity is M(x) * x^52 mod g(x), not inverted: an all-zero
// message has an all-zero parity.
//
// BCH_4bits_m13 (multi bad-block table chunks): field x^13 + x^11 + x^10 + x^9 + x^7 + x^4 + 1,
// g = 0x1381A10BDA2D8F (bit n = coefficient of x^n). The message is the `dataBytes` bytes, each
// from bit 7 (bit 7 of byte 0 is the highest power); the parity is written highest coefficient
// first: x^51 in bit 7 of parity[0] down to x^0 in bit 4 of parity[6], the rest of the
// `parityBytes` bytes 0. 512 bytes of 0xFF give E6 AB A8 AE 6F 98 90 00.
//
// IceraParity4 (ICERA page code): field x^13 + x^10 + x^8 + x^7 + x^5 + x^3 + x^2 + x + 1,
// g = 0x1000061B19E2E9. The message is the bytes in order, each from bit 0 (the first bit the
// highest power), cut to its first 8139 bits; the parity is returned as the reflected register
// of the code's definition: bit k of the 52-bit value is the coefficient of x^(51 - k),
// parity[0] its low 32 bits and parity[1] its high 20. IceraPageEcc4 stores it for every
// 528-byte chunk of a page (the last one 520 bytes) at spare offsets 16i + 8 .. 16i + 15 as two
// little-endian words. 528 bytes of 0xFF store F8 1F 48 9E F8 77 0C 00.
#pragma once

#include "hostif/types.h"

namespace bbm::ecc {

inline constexpr u64 kMbbsBch4Generator = 0x1381A10BDA2D8Full;
inline constexpr u64 kIceraBch4Generator = 0x1000061B19E2E9ull;
// ICERA chunks and where their parities stand.
inline constexpr u32 kIceraChunk = 528;
inline constexpr u32 kIceraLastChunk = 520;
inline constexpr u32 kIceraMessageBits = 8139;

void IceraParity4(const u8* data, u32 length, u32* parity);

// Whether a page of `pageBytes` bytes with `mainBytes` data bytes holds every chunk's parity.
bool IceraPageEccFits(u32 pageBytes, u32 mainBytes);
// Computes and stores the parities of all chunks of `page` (pageBytes bytes, data area first).
// With `swap16` the page is in the programmer's order of a 16-bit bus (the bytes of each 16-bit
// word exchanged against the target's order): the code is taken over the target's order and
// stored so that it lands there. Nothing is written when the page cannot hold the parities.
void IceraPageEcc4(u8* page, u32 pageBytes, u32 mainBytes, bool swap16);

}  // namespace bbm::ecc

void BCH_4bits_m13(const u8* data, u8* parity, int dataBytes, int parityBytes);
