#include "bbm/ecc/bch_bootrom.h"

#include <vector>

#include "bbm/ecc/bch_lfsr.h"
#include "hw/lm_phapi.h"

namespace {

constexpr std::array<s32, 32768> make_exp_table() {
  std::array<s32, 32768> table{};
  s32 v = 1;
  for (s32 i = 0; i < BCH::kOrder; ++i) {
    table[static_cast<std::size_t>(i)] = v;
    v <<= 1;
    if (v & 0x8000) v ^= 0x8003;
  }
  table[32767] = 0;
  return table;
}

constexpr std::array<s32, 240> make_roots() {
  std::array<bool, 32767> marked{};
  for (s32 j = 1; j <= 31; j += 2) {
    s32 e = j;
    for (int i = 0; i < 15; ++i) {
      marked[static_cast<std::size_t>(e)] = true;
      e = (2 * e) % BCH::kOrder;
    }
  }
  std::array<s32, 240> roots{};
  std::size_t count = 0;
  for (s32 e = 0; e < BCH::kOrder; ++e) {
    if (!marked[static_cast<std::size_t>(e)]) continue;
    if (count == roots.size()) throw "more than 240 roots";  // not a constant expression: stops the build
    roots[count++] = e;
  }
  if (count != roots.size()) throw "fewer than 240 roots";
  return roots;
}

constexpr u32 kWords = bch_lfsr::register_words(BCH::kParityBits);

// The one shared codec object and the lane tables of its generator, built on first use.
const u32* boot_rom_tables() {
  static const std::vector<u32> tables = [] {
    static const BCH* const shared = new BCH;  // lives until the module is unloaded
    u32 gen_low[kWords];
    bch_lfsr::pack_low(shared->genPoly, BCH::kParityBits, kWords, gen_low);
    std::vector<u32> t(bch_lfsr::table_words(kWords));
    bch_lfsr::build_lane_tables(gen_low, kWords, t.data());
    return t;
  }();
  return tables.data();
}

}  // namespace

constinit const std::array<s32, 32768> BCH::exp2IntConversionTable = make_exp_table();
constinit const std::array<s32, 240> BCH::root = make_roots();

BCH::BCH() {
  for (s32 i = 0; i <= kOrder; ++i) int2expTable[exp2IntConversionTable[static_cast<std::size_t>(i)]] = i;

  for (s32& c : genPoly) c = kZero;
  genPoly[0] = 0;  // g(x) = 1
  s32 product[kParityBits + 1];
  for (int k = 0; k < kParityBits; ++k) {
    const s32 factor[2] = {root[static_cast<std::size_t>(k)], 0};  // x + alpha^root[k]
    polyMult(genPoly, k, factor, 1, product);
    for (int i = 0; i < k + 2; ++i) genPoly[i] = product[i];
  }
  for (s32& c : genPoly) {
    if (c == 0) c = 1;
    else if (c == kZero) c = 0;
    else fc_printf("BCH constructor error!\n");
  }
}

s32 BCH::reduce(s32 e) {
  if (e >= 0 && e <= kZero) return e;
  const s32 r = e % kOrder;
  return r < 0 ? r + kOrder : r;
}

s32 BCH::multiply(s32 a, s32 b) const {
  a = reduce(a);
  b = reduce(b);
  if (a == kZero || b == kZero) return kZero;
  return (a + b) % kOrder;
}

s32 BCH::add(s32 a, s32 b) const {
  const s32 sum = exp2IntConversionTable[static_cast<std::size_t>(reduce(a))] ^
                  exp2IntConversionTable[static_cast<std::size_t>(reduce(b))];
  return int2expTable[sum];
}

void BCH::polyMult(const s32* a, s32 degA, const s32* b, s32 degB, s32* out) const {
  if (degA < 0 || degB < 0) return;
  for (s32 i = 0; i <= degA + degB; ++i) out[i] = kZero;
  for (s32 i = 0; i <= degA; ++i) {
    for (s32 j = 0; j <= degB; ++j) out[i + j] = add(out[i + j], multiply(a[i], b[j]));
  }
}

void BCH::findRemainderGF2(const s32* src, s32 srcDeg, const s32* gen, s32 genDeg,
                           s32* rem) const {
  if (genDeg < 1) return;  // no remainder coefficients to write
  for (s32 i = 0; i < genDeg; ++i) rem[i] = 0;
  if (srcDeg < 0) return;
  if (srcDeg < genDeg) {
    for (s32 i = 0; i <= srcDeg; ++i) rem[i] = src[i];
    return;
  }
  for (s32 i = 0; i < genDeg; ++i) rem[i] = src[srcDeg - genDeg + 1 + i];
  for (s32 j = srcDeg - genDeg; j >= 0; --j) {
    const s32 b = rem[genDeg - 1];
    for (s32 i = genDeg - 1; i >= 1; --i) rem[i] = rem[i - 1] ^ (b & gen[i]);
    rem[0] = b ^ src[j];
  }
}

void BCH::encode(s32* msg, s32* parity) const {
  for (int i = 0; i < kParityBits; ++i) msg[i] = 0;
  findRemainderGF2(msg, kCodeBits - 1, genPoly, kParityBits, parity);
}

void CalBootRomEcc(const u8* data, u8* ecc) {
  const u32* tables = boot_rom_tables();
  u32 reg[kWords] = {};
  // Each byte from bit 0 to bit 7, first byte highest: the 32 bits of a little-endian word in
  // reverse order are four bytes of the message, first bit in bit 31.
  bch_lfsr::detail::feed_words_fixed<kWords>(reg, tables, data, BCH::kDataBytes / 4, [](const u8* p) {
    return bch_lfsr::reverse32(load_le32(p));
  });
  // The register's bytes from the top, each from its top bit down, are ecc[29] down to ecc[0],
  // each from bit 0 up.
  for (u32 j = 0; j < BCH::kParityBytes; ++j) {
    ecc[BCH::kParityBytes - 1 - j] = bch_lfsr::reverse8(bch_lfsr::register_byte(reg, j));
  }
}
