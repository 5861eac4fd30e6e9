/*
 * Computes 104 BCH parity bits in two ways: a matrix encoder taking eight message bits per step,
 * and a bit-serial divider that needs no tables. Set-up runs from field tables through roots and
 * generator to the one-bit step matrix and its eighth power, whose packed rows do the encoding.
 * Encoding places the message bits by power in m_dataBits, deals them into the eight m_dataP lanes
 * and leaves the remainder in m_s, from which the parity bytes are packed. These belong to the
 * object, so calls on one encoder must not overlap.
 */
#include "bbm/ecc/bch_imx28.h"

#include <bit>

namespace {

constexpr u32 kFieldEntries = 0x8000 / 4;  // alpha_to, index_of and the root arrays

// g(x) without its x^104 term: bits 0..63 and 64..103.
constexpr u64 kGenLow = 0x0C138741C5C4FB23ull;
constexpr u64 kGenHigh = 0x15F914E07Bull;

constexpr u32 kRow = BchImx28Encoder::kParityBits;

}  // namespace

// A buffer already held is kept with its old contents, so repeating a set-up step does not
// allocate it again.
template <class T>
void BchImx28Encoder::Obtain(hostif::HostArray<T>& a, u32 count, const char* text) {
  if (!a.empty()) return;
  if (!a.Alloc(m_api_p, count)) m_api_p->ErrorRaise(553, __LINE__, m_file, text);
}

void BchImx28Encoder::generate_gf_imx28() {
  Obtain(m_index_of, kFieldEntries, "Malloc for index_of is not successful.");
  Obtain(m_alpha_to, kFieldEntries, "Malloc for alpah_to is not successful.");
  m_p.fill(0);
  m_p[0] = m_p[1] = m_p[3] = m_p[4] = m_p[kM] = 1;
  s32* alpha_to = m_alpha_to.get();
  s32* index_of = m_index_of.get();
  s32 mask = 1;
  alpha_to[kM] = 0;
  for (u32 i = 0; i < kM; ++i) {
    alpha_to[i] = mask;
    index_of[mask] = static_cast<s32>(i);
    // By p(x), x^13 equals the sum of the lower terms, so alpha^13 collects 1 + 2 + 8 + 16 = 27.
    if (m_p[i] != 0) alpha_to[kM] ^= mask;
    mask <<= 1;
  }
  index_of[alpha_to[kM]] = static_cast<s32>(kM);
  mask >>= 1;
  for (u32 i = kM + 1; i < kN; ++i) {
    // With the x^12 bit set, doubling would overflow the field: the bit is dropped and alpha^13
    // added instead. For example 0x1B00 becomes 0x1600 ^ 0x1B = 0x161B.
    if (alpha_to[i - 1] >= mask)
      alpha_to[i] = alpha_to[kM] ^ ((alpha_to[i - 1] ^ mask) << 1);
    else
      alpha_to[i] = alpha_to[i - 1] << 1;
    index_of[alpha_to[i]] = static_cast<s32>(i);
  }
  index_of[0] = -1;
}

void BchImx28Encoder::gen_poly_imx28() {
  // The power table is given back at the end of this method, so a repeated call has to rebuild it.
  if (m_alpha_to.empty()) generate_gf_imx28();
  hostif::HostArray<s32> gen_roots, gen_roots_true;
  Obtain(gen_roots, kFieldEntries, "Malloc for gen_roots is not successful.");
  Obtain(gen_roots_true, kFieldEntries, "Malloc for gen_roots_true is not successful.");
  Obtain(m_TG, kMatrixEntries, "Malloc for TG is not successful.");
  Obtain(m_TGR_Temp, kMatrixEntries, "Malloc for TGR_Temp is not successful.");
  Obtain(m_TGR, kMatrixEntries, "Malloc for TGR is not successful.");
  const s32* alpha_to = m_alpha_to.get();
  const s32* index_of = m_index_of.get();

  // The roots: every exponent (i * 2^j) mod n for i = 1 .. 2t, in increasing order.
  gen_roots.FillBytes(0);
  gen_roots_true.FillBytes(0);
  // Flags absorb the duplicates: i = 2 marks the same exponents as i = 1. Eight distinct cosets of
  // 13 exponents remain, 104 roots.
  for (u32 i = 1; i <= 2 * kT; ++i)
    for (u32 j = 0; j < kM; ++j) gen_roots_true[static_cast<u32>((u64{i} << j) % kN)] = 1;
  u32 roots = 0;
  for (u32 e = 1; e < kN; ++e)
    if (gen_roots_true[e] != 0) gen_roots[roots++] = static_cast<s32>(e);
  m_redundancy = roots;
  m_k = kN - roots;

  // g(x) = product of (x + alpha^r) over the roots; its coefficients end in GF(2).
  m_g.fill(0);
  m_g[0] = alpha_to[gen_roots[0]];
  m_g[1] = 1;
  for (u32 i = 1; i < roots && i < kParityBits; ++i) {
    const u32 r = static_cast<u32>(gen_roots[i]);
    m_g[i + 1] = 1;
    // Going downwards keeps m_g[j - 1] at its old value until it is used. Zero has no logarithm
    // (index_of holds -1), hence the test.
    for (u32 j = i; j >= 1; --j)
      m_g[j] =
          m_g[j - 1] ^ (m_g[j] != 0 ? alpha_to[(static_cast<u32>(index_of[m_g[j]]) + r) % kN] : 0);
    m_g[0] = alpha_to[(static_cast<u32>(index_of[m_g[0]]) + r) % kN];
  }

  // TG advances the register one message bit (times x modulo g); TGR = TG^8 advances it eight.
  u32* TG = m_TG.get();
  u32* TGR = m_TGR.get();
  u32* tmp = m_TGR_Temp.get();
  m_TG.FillBytes(0);
  // Row j takes the old bit j - 1, which is the shift; the last column adds g wherever the
  // outgoing x^103 bit is 1.
  for (u32 j = 1; j < kRow; ++j) TG[j * kRow + j - 1] = 1;
  for (u32 j = 0; j < kRow; ++j) TG[j * kRow + kRow - 1] = static_cast<u32>(m_g[j]) & 1u;
  for (u32 i = 0; i < kRow * kRow; ++i) TGR[i] = TG[i];
  // TGR starts as TG, so seven multiplications give TG^8; the product needs its own buffer because
  // TGR is read throughout.
  for (u32 step = 1; step < kStep; ++step) {
    for (u32 r = 0; r < kRow; ++r)
      for (u32 c = 0; c < kRow; ++c) {
        u32 v = 0;
        for (u32 x = 0; x < kRow; ++x) v ^= TGR[r * kRow + x] & TG[x * kRow + c];
        tmp[r * kRow + c] = v;
      }
    for (u32 i = 0; i < kRow * kRow; ++i) TGR[i] = tmp[i];
  }
  for (u32 r = 0; r < kRow; ++r) {
    m_rows[r].fill(0);
    // Column c goes to bit 31 - c % 32 of word c / 32, the layout parallel_encode_bch uses for its
    // vector; column 103 is bit 24 of word 3.
    for (u32 c = 0; c < kRow; ++c)
      if (TGR[r * kRow + c] & 1u) m_rows[r][c / 32] |= 1u << (31 - c % 32);
  }
  m_alpha_to.reset();
  m_TG.reset();
  m_TGR_Temp.reset();
}

void BchImx28Encoder::AllocMessage() {
  Obtain(m_dataBits, kN, "Malloc for dataBits is not successful.");
  for (auto& d : m_dataP) Obtain(d, kFieldEntries, "Malloc for dataP[j] is not successful.");
}

void BchImx28Encoder::parallel_encode_bch(u32 K) {
  const u32 steps = K / kStep;
  for (u32 j = 0; j < kStep; ++j)
    for (u32 i = 0; i < steps; ++i)
      m_dataP[j][i] = j + kStep * i < K ? m_dataBits[j + kStep * i] : 0;
  m_s.fill(0);
  // Highest powers go first. Each group is added to register bits 96..103 before the
  // multiplication, which yields the remainder of x^104 * m(x) without trailing zero bits.
  for (u32 i = steps; i-- > 0;) {
    std::array<u32, kWordsPerRow> u{};
    for (u32 c = 0; c < kRow; ++c) {
      u32 bit = m_s[c];
      if (c >= kRow - kStep) bit ^= m_dataP[c - (kRow - kStep)][i];
      if (bit & 1u) u[c / 32] |= 1u << (31 - c % 32);
    }
    for (u32 r = 0; r < kRow; ++r) {
      u32 acc = 0;
      // XORing the masked words keeps the parity of their total bit count, so one popcount gives
      // the GF(2) dot product.
      for (u32 w = 0; w < kWordsPerRow; ++w) acc ^= m_rows[r][w] & u[w];
      m_s[r] = static_cast<u32>(std::popcount(acc)) & 1u;
    }
  }
}

void BchImx28Encoder::BCH_8bits_m13(const u8* data, u8* parity, int chunkOffset) {
  // Checked at every call, not only the first after the set-up: nothing is encoded through a
  // buffer the host did not give.
  if (m_dataBits.empty() || m_dataP[0].empty() || m_TGR.empty())
    m_api_p->ErrorRaise(553, __LINE__, m_file, "Malloc for dataBits/dataP/TGR was not successful.");
  const u8* msg = chunkOffset == 0 ? data - 10 : data;
  const u32 bytes = chunkOffset == 0 ? 522 : 512;
  const u32 K = 8 * bytes;
  // The first bit read gets the highest power: for 522 bytes, bit 0 of msg[0] lands in
  // m_dataBits[4175].
  for (u32 q = 0; q < K; ++q) m_dataBits[K - 1 - q] = (msg[q / 8] >> (q % 8)) & 1u;
  parallel_encode_bch(K);
  for (u32 i = 0; i < kParityBytes; ++i) {
    u8 v = 0;
    for (u32 b = 0; b < 8; ++b) v |= static_cast<u8>((m_s[kParityBits - 1 - 8 * i - b] & 1u) << b);
    parity[i] = v;
  }
}

// After a complete Setup the answer is 0x65, since gen_poly_imx28 has already returned alpha_to,
// TG and TGR_Temp; a second call answers 0.
u32 BchImx28Encoder::Release() {
  u32 bits = 0;
  const auto give = [&bits](auto& a, u32 bit) {
    if (a.empty()) return;
    a.reset();
    bits |= bit;
  };
  give(m_dataBits, kDataBits);
  give(m_alpha_to, kAlphaTo);
  give(m_index_of, kIndexOf);
  give(m_TG, kTG);
  give(m_TGR_Temp, kTGRTemp);
  give(m_TGR, kTGR);
  for (auto& d : m_dataP) give(d, kDataP);
  return bits;
}

void BchImx28SerialParity(const u8* message, u32 len, u8* parity) {
  // The register as bits 0..63 and 64..103; x^103 is bit 39 of the high word.
  u64 lo = 0, hi = 0;
  for (u64 q = 0; q < u64{len} * 8; ++q) {
    const u32 bit = (message[q / 8] >> (q % 8)) & 1u;
    const u32 feedback = bit ^ static_cast<u32>((hi >> 39) & 1u);
    // The high word must shift first, while bit 63 of lo is still there to carry over; the mask
    // drops x^104.
    hi = ((hi << 1) | (lo >> 63)) & 0xFFFFFFFFFFull;
    lo <<= 1;
    if (feedback) {
      lo ^= kGenLow;
      hi ^= kGenHigh;
    }
  }
  for (u32 i = 0; i < BchImx28Encoder::kParityBytes; ++i) {
    u8 v = 0;
    for (u32 b = 0; b < 8; ++b) {
      // Parity byte 4 ends at k = 64, the lowest bit of hi; byte 5 begins at k = 63, the top of
      // lo.
      const u32 k = BchImx28Encoder::kParityBits - 1 - 8 * i - b;
      const u64 bitv = k >= 64 ? (hi >> (k - 64)) & 1u : (lo >> k) & 1u;
      v |= static_cast<u8>(bitv << b);
    }
    parity[i] = v;
  }
}
