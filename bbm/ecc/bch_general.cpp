#include "bbm/ecc/bch_general.h"

#include <array>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "bbm/ecc/bch_lfsr.h"
#include "hw/lm_phapi.h"

namespace {

constexpr const char* kFile = "..\\BCH_ECC_General";
constexpr const char* kUnsupported = "BRCM_bch: m or t not supported.";
constexpr const char* kBadLengths = "BRCM_bch: code lengths do not fit.";

constexpr int kMaxT = 40;
constexpr int kMaxCodeBits = 16384;
constexpr u32 kMaxWords = bch_lfsr::register_words(14 * kMaxT);

// ---- generator tables, computed at compile time ------------------------------------------------

// Product in GF(2^m) by shift and add.
constexpr u32 gf_mul(u32 a, u32 b, int m, u32 poly) {
  u32 r = 0;
  while (b) {
    if (b & 1) r ^= a;
    b >>= 1;
    a <<= 1;
    if (a >> m) a ^= poly;
  }
  return r;
}

constexpr u32 gf_alpha_pow(u32 e, int m, u32 poly) {
  u32 r = 1;
  u32 base = 2;
  for (; e; e >>= 1) {
    if (e & 1) r = gf_mul(r, base, m, poly);
    base = gf_mul(base, base, m, poly);
  }
  return r;
}

// The 40 generators of one field, t = 1..40, one after the other.
template <int M>
struct GeneratorSet {
  static constexpr std::size_t kEntries = std::size_t{M} * (kMaxT * (kMaxT + 1) / 2) + kMaxT;
  std::array<s32, kEntries> coef{};
  std::array<u32, kMaxT> offset{};  // start of the table of t at offset[t - 1]
};

template <int M, u32 Poly>
constexpr GeneratorSet<M> make_generators() {
  constexpr u32 n = (1u << M) - 1;
  constexpr int kMaxDeg = M * kMaxT;
  GeneratorSet<M> set{};
  std::array<s32, kMaxDeg + 1> g{};
  g[0] = 1;
  int deg = 0;
  std::size_t pos = 0;
  for (int t = 1; t <= kMaxT; ++t) {
    // alpha^j brings a new minimal polynomial unless a smaller member of its cyclotomic coset
    // {j * 2^i mod n} was taken before.
    const u32 j = static_cast<u32>(2 * t - 1);
    bool fresh = true;
    u32 c = j;
    do {
      if (c < j) fresh = false;
      c = (2 * c) % n;
    } while (c != j);
    if (fresh) {
      // Minimal polynomial of beta = alpha^j: the product of (x + beta^(2^i)) over the conjugates.
      std::array<u32, M + 2> mp{};
      mp[0] = 1;
      int md = 0;
      const u32 beta = gf_alpha_pow(j, M, Poly);
      u32 conj = beta;
      do {
        for (int i = md + 1; i >= 1; --i) mp[i] = mp[i - 1] ^ gf_mul(mp[i], conj, M, Poly);
        mp[0] = gf_mul(mp[0], conj, M, Poly);
        ++md;
        conj = gf_mul(conj, conj, M, Poly);
      } while (conj != beta);
      std::array<s32, kMaxDeg + 1> product{};
      for (int a = 0; a <= deg; ++a) {
        if (!g[a]) continue;
        for (int b = 0; b <= md; ++b) {
          if (mp[b] > 1) throw "minimal polynomial not binary";  // stops the build
          product[a + b] ^= static_cast<s32>(mp[b]);
        }
      }
      g = product;
      deg += md;
    }
    if (deg != M * t) throw "generator degree is not m * t";  // stops the build
    set.offset[t - 1] = static_cast<u32>(pos);
    for (int i = 0; i <= deg; ++i) set.coef[pos++] = g[i];
  }
  return set;
}

constinit const GeneratorSet<13> kGenerators13 = make_generators<13, 0x201b>();
constinit const GeneratorSet<14> kGenerators14 = make_generators<14, 0x5803>();

bool supported(int m, int t) { return (m == 13 || m == 14) && t >= 1 && t <= kMaxT; }

void raise(u16 line, const char* text) { LM_Phapi::ExceptionThrow(553, line, kFile, text); }

// ---- lane tables, built once per code on first use ------------------------------------------

struct Code {
  u32 bits = 0;
  u32 words = 0;
  std::vector<u32> tables;
};

const Code& code_for(int m, int t) {
  static std::array<std::once_flag, 2 * kMaxT> once;
  static std::array<Code, 2 * kMaxT> codes;
  const std::size_t slot = static_cast<std::size_t>((m - 13) * kMaxT + (t - 1));
  std::call_once(once[slot], [&] {
    Code& code = codes[slot];
    code.bits = static_cast<u32>(m * t);
    code.words = bch_lfsr::register_words(code.bits);
    u32 gen_low[kMaxWords];
    bch_lfsr::pack_low(BCH_GeneratorTable(m, t), code.bits, code.words, gen_low);
    code.tables.resize(bch_lfsr::table_words(code.words));
    bch_lfsr::build_lane_tables(gen_low, code.words, code.tables.data());
  });
  return codes[slot];
}

// Writes bit strings most significant bit first into consecutive bytes.
class BitWriter {
 public:
  explicit BitWriter(u8* out) : out_(out) {}
  void put(u32 value, u32 bits) {  // the low `bits` (1 to 32) bits of value
    acc_ = (acc_ << bits) | value;
    count_ += bits;
    while (count_ >= 8) {
      count_ -= 8;
      *out_++ = static_cast<u8>(acc_ >> count_);
    }
  }

 private:
  u8* out_;
  u64 acc_ = 0;
  u32 count_ = 0;
};

}  // namespace

const s32* BCH_GeneratorTable(int m, int t) {
  if (!supported(m, t)) return nullptr;
  if (m == 13) return kGenerators13.coef.data() + kGenerators13.offset[static_cast<std::size_t>(t - 1)];
  return kGenerators14.coef.data() + kGenerators14.offset[static_cast<std::size_t>(t - 1)];
}

void BRCM_bch(const u8* data, u8* ecc, int m, int n, int k, int t, int dataLen, int eccLen) {
  if (!supported(m, t)) {
    raise(__LINE__, kUnsupported);
    return;
  }
  const s64 parity_bits = s64{n} - k;
  const s64 data_bits = 8 * s64{dataLen};
  const s64 ecc_bits = 8 * s64{eccLen};
  if (n > kMaxCodeBits || k < 0 || parity_bits != s64{m} * t || dataLen < 0 || data_bits > k ||
      ecc_bits < parity_bits || ecc_bits > n) {
    raise(__LINE__, kBadLengths);
    return;
  }
  const Code& code = code_for(m, t);
  const u32 words = code.words;
  const u32* tables = code.tables.data();
  const u32 bytes = static_cast<u32>(dataLen);
  const u32 zero_bits = static_cast<u32>(k) - 8 * bytes;  // message bits below the data

  // x^(n-k) * M(x) mod g: the data most significant bit first, then the zero bits.
  u32 reg[kMaxWords] = {};
  bch_lfsr::feed_words(reg, words, tables, data, bytes / 4, [](const u8* p) { return load_be32(p); });
  for (u32 i = bytes / 4 * 4; i < bytes; ++i) bch_lfsr::feed_bits(reg, words, tables, data[i], 8);
  u32 zeros = zero_bits;
  for (; zeros >= 8; zeros -= 8) bch_lfsr::feed_bits(reg, words, tables, 0, 8);
  if (zeros) bch_lfsr::feed_bits(reg, words, tables, 0, zeros);

  // The codeword's low 8 * eccLen bits: the lowest message bits M[lead-1] .. M[0], then the parity.
  BitWriter out(ecc);
  const u32 lead = static_cast<u32>(ecc_bits - parity_bits);
  for (u32 j = lead; j-- > 0;) {
    u32 b = 0;
    if (j >= zero_bits) {
      const u32 s = static_cast<u32>(k) - 1 - j;  // position in the data's bit stream
      b = (data[s / 8] >> (7 - s % 8)) & 1u;
    }
    out.put(b, 1);
  }
  for (u32 w = 0; w + 1 < words; ++w) out.put(reg[w], 32);
  const u32 last = code.bits - 32 * (words - 1);
  out.put(reg[words - 1] >> (32 - last), last);
}

void BCH_ECC_General(const u8* data, u8* ecc, int t, u8* eccLenOut) {
  if (!supported(14, t)) {
    raise(__LINE__, kUnsupported);
    return;
  }
  const int k = 4224 - 14 * t;
  const int dataLen = k / 8;
  const int eccLen = 528 - dataLen;
  if (eccLenOut) *eccLenOut = static_cast<u8>(eccLen);
  BRCM_bch(data, ecc, 14, 4224, k, t, dataLen, eccLen);
}

int Swap4Byte(u8* buf, u32 len, u8* dst) {
  if (!buf) return 0;
  u8* p = buf;
  if (dst) {
    if (len) std::memmove(dst, buf, len);
    p = dst;
  }
  if (len % 4) return 0;
  for (u32 i = 0; i < len; i += 4) {
    std::swap(p[i], p[i + 3]);
    std::swap(p[i + 1], p[i + 2]);
  }
  return 1;
}
