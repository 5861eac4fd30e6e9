#include "bbm/ecc/bch_imx.h"

#include <cstring>
#include <initializer_list>
#include <new>

#include "bbm/ecc/bch_lfsr.h"
#include "hostif/prog_api.h"

namespace {

constexpr const char* kFile = "..\\BCH_ECC_IMX";
constexpr const char* kCopyFailed = "Malloc pDatBigEn failed!.";
constexpr const char* kInitFailed = "init_bch failed!.";

// Default primitive polynomials for m = 5..15.
constexpr u32 kDefaultPoly[11] = {0x25,  0x43,   0x83,   0x11d,  0x211, 0x409,
                                  0x805, 0x1053, 0x201b, 0x402b, 0x8003};

}  // namespace

BCH_ECC_IMX::~BCH_ECC_IMX() {
  free_bch(m_code8);
  free_bch(m_code16);
}

void BCH_ECC_IMX::BCHx_ECCx(const u8* data, u32 dataLen, u32 eccLen, u8* ecc) {
  if (dataLen > 0xFFFFFFFCu) m_api_p->ErrorRaise(553, __LINE__, kFile, kCopyFailed);
  const u32 t = eccLen == 26 ? 16 : eccLen == 13 ? 8 : 0;
  bch_control* bch = t ? code_for(t) : nullptr;
  if (!bch) m_api_p->ErrorRaise(553, __LINE__, kFile, kInitFailed);
  Parity(bch, data, dataLen, ecc);
}

// The data is read where it lies: each 4-byte group taken little-endian and turned end to end
// (all 32 bits reversed) is the group as the shift register takes it, bit 0 of its first byte
// the highest power. The register is the code's own second register, so a call takes no memory.
void BCH_ECC_IMX::Parity(const bch_control* bch, const u8* data, u32 len, u8* ecc) {
  u32* reg = bch->ecc_buf2;
  const u32 words = register_words(bch);
  std::memset(reg, 0, words * 4);
  const u32 whole = len / 4;
  bch_lfsr::feed_words(reg, words, bch->mod8_tab, data, whole,
                       [](const u8* p) { return swap_data(load_le32(p)); });
  if (const u32 rest = len % 4) {
    // A short last group as if completed with zero bytes: its message bytes lead the turned word.
    u8 tail[3];
    for (u32 j = 0; j < rest; ++j) tail[j] = reverse_bit(data[4 * whole + j]);
    encode_bch_unaligned(bch, tail, rest, reg);
  }
  const u32 bytes = (bch->ecc_bits + 7) / 8;
  for (u32 i = 0; i < bytes; ++i) ecc[i] = reverse_bit(bch_lfsr::register_byte(reg, i));
}

bch_control* BCH_ECC_IMX::code_for(u32 t) {
  bch_control*& code = t == 8 ? m_code8 : m_code16;
  if (!code) code = init_bch(13, static_cast<int>(t), 0);
  return code;
}

void* BCH_ECC_IMX::bch_alloc(u32 size, int* err) {
  void* p = m_api_p->MemAlloc(size);
  if (!p) *err = 1;
  return p;
}

u32 BCH_ECC_IMX::register_words(const bch_control* bch) {
  return bch_lfsr::register_words(bch->m * bch->t);
}

bch_control* BCH_ECC_IMX::init_bch(int m, int t, u32 primPoly) {
  if (static_cast<u32>(m - 5) > 10 || t < 1 || s64{m} * t >= (s64{1} << m) - 1) return nullptr;
  int err = 0;
  void* mem = bch_alloc(sizeof(bch_control), &err);
  if (!mem) return nullptr;
  bch_control* bch = new (mem) bch_control{};
  bch->m = static_cast<u32>(m);
  bch->n = (1u << m) - 1;
  bch->t = static_cast<u32>(t);
  bch->ecc_bytes = (bch->m * bch->t + 7) / 8;
  const u32 words = register_words(bch);
  bch->a_pow_tab = static_cast<u16*>(bch_alloc((bch->n + 1) * 2, &err));
  bch->a_log_tab = static_cast<u16*>(bch_alloc((bch->n + 1) * 2, &err));
  bch->mod8_tab = static_cast<u32*>(bch_alloc(bch_lfsr::table_words(words) * 4, &err));
  bch->ecc_buf = static_cast<u32*>(bch_alloc(words * 4, &err));
  bch->ecc_buf2 = static_cast<u32*>(bch_alloc(words * 4, &err));
  u32* gen_low = err ? nullptr : static_cast<u32*>(bch_alloc(words * 4, &err));
  if (err || !build_gf_tables(bch, primPoly ? primPoly : kDefaultPoly[m - 5]) ||
      !compute_generator_polynomial(bch, gen_low)) {
    if (gen_low) m_api_p->MemFree(gen_low);
    free_bch(bch);
    return nullptr;
  }
  bch_lfsr::build_lane_tables(gen_low, words, bch->mod8_tab);
  m_api_p->MemFree(gen_low);
  std::memset(bch->ecc_buf, 0, words * 4);
  std::memset(bch->ecc_buf2, 0, words * 4);
  return bch;
}

void BCH_ECC_IMX::free_bch(bch_control* bch) {
  if (!bch) return;
  for (void* p : {static_cast<void*>(bch->a_pow_tab), static_cast<void*>(bch->a_log_tab),
                  static_cast<void*>(bch->mod8_tab), static_cast<void*>(bch->ecc_buf),
                  static_cast<void*>(bch->ecc_buf2), static_cast<void*>(bch)}) {
    if (p) m_api_p->MemFree(p);
  }
}

bool BCH_ECC_IMX::build_gf_tables(bch_control* bch, u32 poly) {
  const u32 m = bch->m;
  // Degree m, and a constant term: without one, x has no inverse and never returns to 1.
  if ((poly >> m) != 1 || !(poly & 1)) return false;
  u32 x = 1;
  for (u32 i = 0; i < bch->n; ++i) {
    if (i && x == 1) return false;  // x has a smaller order: the polynomial is not primitive
    bch->a_pow_tab[i] = static_cast<u16>(x);
    bch->a_log_tab[x] = static_cast<u16>(i);
    x <<= 1;
    if (x & (1u << m)) x ^= poly;
  }
  bch->a_pow_tab[bch->n] = 1;
  bch->a_log_tab[0] = 0;
  return true;
}

bool BCH_ECC_IMX::compute_generator_polynomial(bch_control* bch, u32* gen_low) {
  const u32 m = bch->m;
  const u32 n = bch->n;
  const u32 t = bch->t;
  int err = 0;
  auto* marked = static_cast<u8*>(bch_alloc(n, &err));
  auto* g = static_cast<u32*>(bch_alloc((m * t + 2) * 4, &err));  // degree, then coefficients
  bool ok = !err;
  if (ok) {
    // The roots: the cyclotomic cosets of alpha^1, alpha^3, ..., alpha^(2t-1).
    std::memset(marked, 0, n);
    for (u32 i = 0; i < t; ++i) {
      u32 r = 2 * i + 1;
      for (u32 k = 0; k < m; ++k) {
        marked[r] = 1;
        r = (2 * r) % n;
      }
    }
    // g(x) = product of (x + alpha^r) over the marked r, ascending.
    u32& deg = g[0];
    u32* c = g + 1;
    deg = 0;
    c[0] = 1;
    auto times_alpha_pow = [&](u32 a, u32 r) {
      return a ? u32{bch->a_pow_tab[(a_log(bch, a) + r) % n]} : 0u;
    };
    for (u32 r = 0; r < n && ok; ++r) {
      if (!marked[r]) continue;
      ok = deg < m * t;
      if (!ok) break;
      c[deg + 1] = 1;
      for (u32 j = deg; j > 0; --j) c[j] = c[j - 1] ^ times_alpha_pow(c[j], r);
      c[0] = times_alpha_pow(c[0], r);
      ++deg;
    }
    for (u32 i = 0; ok && i <= deg; ++i) ok = c[i] <= 1;  // a binary polynomial, as it must be
    if (ok) {
      bch->ecc_bits = deg;
      bch_lfsr::pack_low(c, deg, register_words(bch), gen_low);
    }
  }
  if (marked) m_api_p->MemFree(marked);
  if (g) m_api_p->MemFree(g);
  return ok;
}

void BCH_ECC_IMX::encode_bch_imx(bch_control* bch, const u8* data, u32 len, u8* ecc) {
  if (!bch) return;
  const u32 words = register_words(bch);
  // The result stays in ecc_buf without ecc; with it, the second register does the work.
  u32* reg = ecc ? bch->ecc_buf2 : bch->ecc_buf;
  if (ecc)
    load_ecc8(bch, reg, ecc);
  else
    std::memset(reg, 0, words * 4);

  // A prepared group read big-endian holds the data bytes in reverse order; with the bits of
  // every byte reversed as well (the word's 32 bits reversed), bit 31 is bit 0 of the group's
  // first byte, the message's highest power.
  const u32* tables = bch->mod8_tab;
  const u32 whole = len / 4;
  bch_lfsr::feed_words(reg, words, tables, data, whole,
                       [](const u8* p) { return swap_data(load_be32(p)); });
  if (const u32 rest = len % 4) {
    // The zero-padded last group: its message bytes are the top bytes of the turned word.
    const u32 w = swap_data(load_be32(data + 4 * whole));
    u8 tail[3];
    for (u32 j = 0; j < rest; ++j) tail[j] = static_cast<u8>(w >> (24 - 8 * j));
    encode_bch_unaligned(bch, tail, rest, reg);
  }
  if (ecc) store_ecc8(bch, ecc, reg);
}

void BCH_ECC_IMX::encode_bch_unaligned(const bch_control* bch, const u8* data, u32 len, u32* reg) {
  const u32 words = register_words(bch);
  for (u32 i = 0; i < len; ++i) bch_lfsr::feed_bits(reg, words, bch->mod8_tab, data[i], 8);
}

void BCH_ECC_IMX::load_ecc8(const bch_control* bch, u32* dst, const u8* src) {
  const u32 words = register_words(bch);
  for (u32 w = 0; w < words; ++w) {
    u8 b[4] = {};
    for (u32 i = 0; i < 4 && 4 * w + i < bch->ecc_bytes; ++i) b[i] = src[4 * w + i];
    dst[w] = load_be32(b);
  }
}

void BCH_ECC_IMX::store_ecc8(const bch_control* bch, u8* dst, const u32* src) {
  for (u32 i = 0; i < bch->ecc_bytes; ++i) dst[i] = bch_lfsr::register_byte(src, i);
}

u8 BCH_ECC_IMX::reverse_bit(u8 b) { return bch_lfsr::reverse8(b); }

u32 BCH_ECC_IMX::swap_data(u32 w) { return bch_lfsr::reverse32(w); }
