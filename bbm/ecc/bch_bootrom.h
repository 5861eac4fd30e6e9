// BCH parity of boot-ROM pages: the (16880, 16640) shortening of the length-32767 binary BCH code
// over GF(2^15) that corrects 16 bit errors (designed distance 33).
//
// CalBootRomEcc computes the 30 parity bytes that a boot ROM expects for one block of 2080 bytes
// (a 2048-byte page and the first 32 bytes of its spare area). The message polynomial takes the
// bytes in address order and each byte from bit 0 to bit 7, the first bit being the highest power:
// bit k of data[j] is the coefficient of x^(16879 - 8j - k), so bit 7 of data[2079] is x^240. The
// parity R(x) = x^240 * m(x) mod g(x) is packed with R[8j + 7 - k] in bit k of ecc[j] (bit 7 of
// ecc[0] is x^0, bit 0 of ecc[29] is x^239). The codec only encodes.
//
// Class BCH holds the field's inverse table and the generator polynomial, built once; field
// elements are carried in exponent form: e (0..32766) stands for alpha^e, 32767 for zero.
#pragma once

#include <array>

#include "hostif/types.h"

class BCH {
 public:
  static constexpr s32 kOrder = 32767;  // 2^15 - 1, the multiplicative order of alpha
  static constexpr s32 kZero = 32767;   // exponent form of the zero element
  static constexpr int kParityBits = 240;
  static constexpr int kCodeBits = 16880;  // 2080 data bytes and 240 parity bits
  static constexpr int kDataBytes = 2080;
  static constexpr int kParityBytes = 30;

  // Entry i (0..32766) is alpha^i as a 15-bit integer in GF(2^15) with p(x) = x^15 + x + 1 and
  // alpha = x; entry 32767 is 0.
  static const std::array<s32, 32768> exp2IntConversionTable;
  // The 240 exponents of the roots of g(x), ascending: the union of the cyclotomic cosets
  // {j * 2^i mod 32767} of the odd j = 1..31.
  static const std::array<s32, 240> root;

  // Builds int2expTable and genPoly. The object is about 132 KB: keep it off the stack.
  BCH();

  // Exponent-form product and sum. An exponent outside 0..32767 is taken modulo 32767.
  s32 multiply(s32 a, s32 b) const;
  s32 add(s32 a, s32 b) const;
  // out[0..degA+degB] = a * b for polynomials with exponent-form coefficients; out must not
  // overlap the inputs.
  void polyMult(const s32* a, s32 degA, const s32* b, s32 degB, s32* out) const;
  // Remainder of src (bits src[0..srcDeg]) divided by gen (degree genDeg; gen[0] and gen[genDeg]
  // are taken as 1 and not read) into rem[0..genDeg-1], by long division over GF(2).
  void findRemainderGF2(const s32* src, s32 srcDeg, const s32* gen, s32 genDeg, s32* rem) const;
  // Bit-array encoder: msg has 16880 entries with the data bits at msg[240..16879]; clears
  // msg[0..239] and writes the 240 parity bits to parity[0..239].
  void encode(s32* msg, s32* parity) const;

  // int2expTable[v] is the exponent e with alpha^e = v; entry 0 is 32767.
  s32 int2expTable[32768];
  // Coefficient (0 or 1) of x^i of the generator polynomial, degree 240.
  s32 genPoly[241];

 private:
  static s32 reduce(s32 e);
};

// The 30 parity bytes of a 2080-byte block. The shared tables are built on the first call; calls
// may overlap. No failure.
void CalBootRomEcc(const u8* data, u8* ecc);
