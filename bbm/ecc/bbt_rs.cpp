#include "bbm/ecc/bbt_rs.h"

#include <bit>

namespace bbm::ecc::bbt_rs {

u32 FieldPolynomial(u32 degree) {
  static constexpr u32 kPolynomials[17] = {0,   0,    7,    11,   19,   37,    67,    137,  285,
                                           529, 1033, 2053, 4179, 8219, 17475, 32771, 69643};
  return degree < 17 ? kPolynomials[degree] : 0;
}

BinaryGaloisField::BinaryGaloisField()
    : m_polynomial(FieldPolynomial(kDegree)), m_generator(2), m_size(kTableSize) {
  for (u32 k = 0; k < kTableSize; ++k) m_elements[k] = static_cast<u16>(k);
  m_logs[0] = 1;
  m_powers[0] = 1;
  for (u32 i = 1; i < m_size; ++i) {
    m_powers[i] = static_cast<u16>(Multiply(m_powers[i - 1], m_generator));
    m_logs[m_powers[i]] = static_cast<u16>(i);
  }
}

u32 BinaryGaloisField::Order(u32 x) { return x <= 1 ? 0 : 31 - std::countl_zero(x); }

u32 BinaryGaloisField::Multiply(u32 a, u32 b) const {
  const u64 a16 = a & 0xFFFFu;
  u64 product = 0;
  for (u32 i = 0; i < 32; ++i)
    if ((b >> i) & 1) product ^= a16 << i;
  const u32 d = Order(m_polynomial);
  if (d == 0) return static_cast<u32>(product);
  for (u32 i = 63; i >= d; --i)
    if ((product >> i) & 1) product ^= u64{m_polynomial} << (i - d);
  return static_cast<u32>(product);
}

u32 BinaryGaloisField::AlphaFromIndex(int i) const {
  const int period = static_cast<int>(m_size - 1);
  int r = i % period;
  if (r < 0) r += period;
  return m_powers[static_cast<u32>(r)];
}

ReedSolomonCode::ReedSolomonCode() {
  const BinaryGaloisField f(m_field);
  m_gen[0] = 1;
  for (u32 i = 1; i <= kParitySymbols; ++i) {
    m_gen[i] = 1;
    for (u32 j = i - 1; j >= 1; --j)
      m_gen[j] = m_gen[j]
                     ? m_gen[j - 1] ^ f.Multiply(f.AlphaFromIndex(static_cast<int>(i)), m_gen[j])
                     : m_gen[j - 1];
    m_gen[0] = f.AlphaFromIndex(static_cast<int>(i * (i + 1) / 2));
  }
}

void ReedSolomonCode::Parity(const u8* data, u8* parity) const {
  // c[0..7] the parity symbols, c[8 + m] = d[511 - m]; each nonzero top symbol is divided out.
  std::array<u16, kDataBytes + kParitySymbols> c{};
  for (u32 m = 0; m < kDataBytes; ++m) c[kParitySymbols + m] = data[kDataBytes - 1 - m];
  for (u32 r = kDataBytes + kParitySymbols - 1; r >= kParitySymbols; --r) {
    if (!c[r]) continue;
    for (u32 q = 1; q <= kParitySymbols; ++q)
      c[r - q] = static_cast<u16>(c[r - q] ^ m_field.Multiply(c[r], m_gen[kParitySymbols - q]));
    c[r] = 0;
  }
  for (u32 m = 0; m < kParityBytes; ++m) parity[m] = 0;
  for (u32 bit = 0; bit < 10 * kParitySymbols; ++bit)
    if ((c[bit / 10] >> (bit % 10)) & 1)
      parity[bit / 8] = static_cast<u8>(parity[bit / 8] | 1u << (bit % 8));
}

}  // namespace bbm::ecc::bbt_rs
