// General binary BCH encoder over GF(2^13) or GF(2^14), most significant bit first.
//
// The generator of the (m, t) code (m = 13 or 14, t = 1..40) is the product of the distinct
// minimal polynomials of alpha^1, alpha^3, ..., alpha^(2t-1), alpha a root of
//   m = 13: p(x) = x^13 + x^4 + x^3 + x + 1  (0x201b),
//   m = 14: p(x) = x^14 + x^12 + x^11 + x + 1 (0x5803).
// Its degree is m * t. The 80 generator tables are computed at compile time.
//
// Seen as bytes, an n-bit codeword is: the data bytes, then k - 8 * dataLen zero bits, then the
// n - k parity bits, all most significant bit first; ecc receives the codeword's last eccLen
// bytes, so its first byte starts with the zero bits (and, for a wide ecc area, the data's last
// bits) that precede the parity.
//
// Unsupported parameters raise error 553 through the host registered with LM_Phapi; nothing is
// written then.
#pragma once

#include "hostif/types.h"

// The 528-byte codeword of the m = 14 code with t = 1..40: k = 4224 - 14t message bits,
// dataLen = k / 8 data bytes read, eccLen = 528 - dataLen parity bytes written to ecc. eccLen is
// stored in *eccLenOut (when not null) before encoding; t = 8 reads 514 bytes and writes 14.
void BCH_ECC_General(const u8* data, u8* ecc, int t, u8* eccLenOut);

// The general encoder: n-bit codeword, k message bits (n, k <= 16384), m in {13, 14}, t in
// 1..40 with n - k = m * t; data holds dataLen bytes (8 * dataLen <= k); ecc receives eccLen
// bytes (n - k <= 8 * eccLen <= n).
void BRCM_bch(const u8* data, u8* ecc, int m, int n, int k, int t, int dataLen, int eccLen);

// Reverses the byte order inside every 4-byte group of len bytes. With dst, copies buf to dst
// first and works on dst; else works on buf in place. Returns 0 (the copy, if any, made but left
// unswapped) when len is not a multiple of 4 or buf is null, else 1.
int Swap4Byte(u8* buf, u32 len, u8* dst);

// Generator table of the (m, t) code: m * t + 1 entries, entry i the coefficient (0 or 1) of x^i;
// null for m outside {13, 14} or t outside 1..40.
const s32* BCH_GeneratorTable(int m, int t);
