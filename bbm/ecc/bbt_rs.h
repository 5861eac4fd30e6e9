// The Reed-Solomon code of the mixed-style bad-block table: a shortened RS(520, 512) code over
// GF(2^10) (field polynomial x^10 + x^3 + 1 = 1033, alpha = 2) with 8 parity symbols, so 4
// correctable symbols; here it is only generated and compared (detection).
//
// The generator g(x) = (x + alpha^1)(x + alpha^2)...(x + alpha^8) has the coefficients, constant
// term first, 836 587 58 928 663 323 51 510 1. Data byte d[0] is the highest coefficient
// (symbol 519), d[511] symbol 8; the parity symbols P[0..7] are the remainder of the data
// polynomial times x^8 divided by g(x), so every codeword has zero syndromes at alpha^1 ..
// alpha^8. The 80 parity bits are packed least significant bit first: bit b of P[i] is bit
// 10i + b of the string, byte m holds bits 8m to 8m + 7.
//
// The names live in a namespace of their own: another format defines a field class of the same
// name with another layout.
#pragma once

#include <array>

#include "hostif/types.h"

namespace bbm::ecc::bbt_rs {

// The polynomial of the binary field of degree m (2 to 16), or 0 (degrees 0, 1 and above 16).
u32 FieldPolynomial(u32 degree);

// GF(2^m) with its tables, built for degree 10 (the tables hold 1024 entries).
class BinaryGaloisField {
 public:
  static constexpr u32 kDegree = 10;
  static constexpr u32 kTableSize = 1u << kDegree;

  // The field of degree 10: polynomial 1033, primitive element 2, 1024 elements. The power table
  // holds alpha^i for i = 0 to 1023, the log table i at alpha^i (entry 0 holds 1 and is never
  // consulted), the element table k at k.
  BinaryGaloisField();
  BinaryGaloisField(const BinaryGaloisField&) = default;
  BinaryGaloisField& operator=(const BinaryGaloisField&) = default;

  // The index of the highest set bit of x; 0 for x = 0 and x = 1.
  static u32 Order(u32 x);
  // The product in the field: the carry-less product of the low 16 bits of a with b, reduced by
  // the field polynomial bit by bit from the top (no table lookup).
  u32 Multiply(u32 a, u32 b) const;
  // alpha^(i mod (size - 1)), from the power table; negative i count back from alpha^0.
  u32 AlphaFromIndex(int i) const;

  u32 polynomial() const { return m_polynomial; }
  u32 generator() const { return m_generator; }
  u32 size() const { return m_size; }
  u16 Element(u32 k) const { return m_elements[k % kTableSize]; }
  u16 Power(u32 i) const { return m_powers[i % kTableSize]; }
  u16 Log(u32 v) const { return m_logs[v % kTableSize]; }

 private:
  u32 m_polynomial;
  u32 m_generator;
  u32 m_size;
  std::array<u16, kTableSize> m_elements;
  std::array<u16, kTableSize> m_powers;
  std::array<u16, kTableSize> m_logs;
};

// The code record: n, k, t, the generator polynomial and the field.
class ReedSolomonCode {
 public:
  static constexpr u32 kDataBytes = 512;
  static constexpr u32 kParityBytes = 10;
  static constexpr u32 kParitySymbols = 8;

  // Builds the generator polynomial on a copy of the field.
  ReedSolomonCode();

  // The 10 parity bytes of 512 data bytes.
  void Parity(const u8* data, u8* parity) const;

  u32 n() const { return m_n; }
  u32 k() const { return m_k; }
  u32 t() const { return m_t; }
  // Generator coefficient i (gen[0] the constant term, gen[8] = 1).
  u32 Gen(u32 i) const { return i < m_gen.size() ? m_gen[i] : 0; }
  const BinaryGaloisField& field() const { return m_field; }

 private:
  u32 m_n = 520;
  u32 m_k = 512;
  u32 m_t = 4;
  std::array<u32, kParitySymbols + 1> m_gen{};
  BinaryGaloisField m_field;
};

}  // namespace bbm::ecc::bbt_rs
