// Throughput of the spare-area codecs, each beside plain references of the same code in the same
// run: memcpy for the Hamming generator; for the BCH encoders a table-driven encoder written here
// (the way a general-purpose BCH library encodes) and bit-serial long division. Each BCH
// benchmark first checks that its references give the codec's bytes. Figures are in bytes of
// data per second; after the runs the codecs' speed over their table-driven references is
// printed (the median when runs are repeated).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "bbm/ecc/bch_bootrom.h"
#include "bbm/ecc/bch_general.h"
#include "bbm/ecc/bch_imx.h"
#include "bbm/ecc/ecc_gen.h"
#include "bbm/ecc/ecc_reference.h"  // tests/bbm/ecc: the plain reference codecs
#include "bench/median_reporter.h"
#include "platform/host/sim_host.h"

namespace {

using Bytes = std::vector<u8>;

// Runs `encode` once per iteration and reports bytes of data per second.
template <class F>
void measure(benchmark::State& state, std::size_t bytes, F encode) {
  for (auto _ : state) {
    encode();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

// The bit-serial reference of a code: bytes to bits in the code's order, long division; the
// parity bits highest power first.
ecc_ref::Bits bit_serial(const Bytes& data, const ecc_ref::Poly& g, bool lsb_first) {
  ecc_ref::Bits msg;
  if (lsb_first)
    ecc_ref::append_lsb_first(msg, data.data(), data.size());
  else
    ecc_ref::append_msb_first(msg, data.data(), data.size());
  return ecc_ref::high_first(ecc_ref::remainder(msg, g));
}

// A table-driven encoder of the binary cyclic code with generator g (degree P >= 32), written
// for this benchmark from the mathematics and sharing nothing with the module's codecs. The
// register holds the running remainder r(x) = m(x) x^P mod g(x) in 32-bit words, x^(P-1) in bit
// 31 of word 0. Feeding k message bits v (highest power first) gives
//   r'(x) = (r_top(x) + v(x)) x^P mod g(x)  +  (r(x) - r_top(x) x^(P-k)) x^k,
// r_top the k highest coefficients of r: the second term is the register shifted up by k, the
// first a table row. Four tables of 256 rows (row b of table n: b(x) x^(8n) x^P mod g, bit i of b
// the coefficient of x^i) serve 32 bits a step; table 0 alone serves single bytes. The message
// takes each data byte from bit 7 down or (lsb_first) from bit 0 up, through a table that turns
// the bits of a byte.
class TableEncoder {
 public:
  TableEncoder(const ecc_ref::Poly& g, bool lsb_first)
      : p_(static_cast<u32>(g.size() - 1)),
        words_((p_ + 31) / 32),
        lsb_first_(lsb_first),
        rows_(4 * 256 * std::size_t{words_}, 0),
        reg_(words_) {
    if (p_ < 32) throw std::invalid_argument("TableEncoder: degree below 32");
    // x^(P + q) mod g for q = 0..31: x^P mod g is g less its leading term; each next power is
    // the last one times x, with x^P replaced by its remainder when it appears.
    std::vector<u32> low(words_, 0), power(words_);
    for (u32 i = 0; i < p_; ++i)
      if (g[i]) set_bit(low, p_ - 1 - i);
    std::vector<std::vector<u32>> single;
    power = low;
    for (u32 q = 0; q < 32; ++q) {
      single.push_back(power);
      const bool top = power[0] >> 31;
      shift_up(power, 1);
      if (top)
        for (u32 w = 0; w < words_; ++w) power[w] ^= low[w];
    }
    for (u32 n = 0; n < 4; ++n)
      for (u32 b = 0; b < 256; ++b)
        for (u32 i = 0; i < 8; ++i)
          if ((b >> i) & 1)
            for (u32 w = 0; w < words_; ++w) row(n, b)[w] ^= single[8 * n + i][w];
    for (u32 b = 0; b < 256; ++b) {
      u8 r = 0;
      for (int i = 0; i < 8; ++i) r = static_cast<u8>(r | (((b >> i) & 1) << (7 - i)));
      turn_[b] = lsb_first_ ? r : static_cast<u8>(b);
    }
  }

  // The remainder of `len` data bytes: coefficient x^(P-1-i) is bit i of the result, counted
  // from bit 31 of word 0 down.
  const std::vector<u32>& encode(const u8* data, std::size_t len) {
    std::fill(reg_.begin(), reg_.end(), 0);
    std::size_t i = 0;
    for (; i + 4 <= len; i += 4) {
      const u32 v = reg_[0] ^ (u32{turn_[data[i]]} << 24 | u32{turn_[data[i + 1]]} << 16 |
                               u32{turn_[data[i + 2]]} << 8 | turn_[data[i + 3]]);
      const u32* t0 = row(0, v & 0xFF);
      const u32* t1 = row(1, (v >> 8) & 0xFF);
      const u32* t2 = row(2, (v >> 16) & 0xFF);
      const u32* t3 = row(3, v >> 24);
      for (u32 w = 0; w < words_; ++w)
        reg_[w] = (w + 1 < words_ ? reg_[w + 1] : 0) ^ t0[w] ^ t1[w] ^ t2[w] ^ t3[w];
    }
    for (; i < len; ++i) {
      const u32 v = (reg_[0] >> 24) ^ turn_[data[i]];
      shift_up(reg_, 8);
      const u32* t0 = row(0, v);
      for (u32 w = 0; w < words_; ++w) reg_[w] ^= t0[w];
    }
    return reg_;
  }

  // Bit i of the remainder as encode() leaves it (the coefficient of x^(P-1-i)).
  static u8 bit(const std::vector<u32>& r, u32 i) {
    return static_cast<u8>((r[i / 32] >> (31 - i % 32)) & 1);
  }
  u32 degree() const { return p_; }

 private:
  u32* row(u32 n, u32 b) { return &rows_[(std::size_t{n} * 256 + b) * words_]; }
  static void set_bit(std::vector<u32>& r, u32 i) { r[i / 32] |= 0x80000000u >> (i % 32); }
  // Multiplies by x^k (k < 32): every bit moves k places up, the top k fall out.
  void shift_up(std::vector<u32>& r, u32 k) const {
    for (u32 w = 0; w + 1 < words_; ++w) r[w] = (r[w] << k) | (r[w + 1] >> (32 - k));
    r[words_ - 1] <<= k;
  }

  u32 p_, words_;
  bool lsb_first_;
  std::vector<u32> rows_;
  std::vector<u32> reg_;
  std::array<u8, 256> turn_{};
};

// The remainder's bits highest power first, as bit_serial gives them.
ecc_ref::Bits high_first(const TableEncoder& enc, const std::vector<u32>& r) {
  ecc_ref::Bits bits(enc.degree());
  for (u32 i = 0; i < enc.degree(); ++i) bits[i] = TableEncoder::bit(r, i);
  return bits;
}

// How each codec lays the parity bits (highest power first) into its bytes.
Bytes imx_bytes(const ecc_ref::Bits& p) { return ecc_ref::pack_lsb_first(p); }
Bytes general_bytes(const ecc_ref::Bits& p) { return ecc_ref::pack_msb_first(p); }
Bytes bootrom_bytes(const ecc_ref::Bits& p) {  // x^0 first, each byte from bit 7 down
  return ecc_ref::pack_msb_first(ecc_ref::Bits(p.rbegin(), p.rend()));
}

// Checks, before a codec's benchmarks run, that both references give the codec's bytes.
bool references_agree(benchmark::State& state, const Bytes& codec, TableEncoder& table,
                      const Bytes& data, const ecc_ref::Poly& g, bool lsb_first,
                      Bytes (*layout)(const ecc_ref::Bits&)) {
  const ecc_ref::Bits serial = bit_serial(data, g, lsb_first);
  const bool ok = high_first(table, table.encode(data.data(), data.size())) == serial &&
                  layout(serial) == codec;
  if (!ok) state.SkipWithError("the references do not give the codec's parity");
  return ok;
}

// The codes: field, t, message bit order, parity layout, data bytes per chunk.
struct Code {
  ecc_ref::Field field;
  int t;
  bool lsb_first;
  Bytes (*layout)(const ecc_ref::Bits&);
  std::size_t bytes;
};
const Code kBootRom{{15, 0x8003}, 16, true, bootrom_bytes, 2080};
const Code kGeneral8{{14, 0x5803}, 8, false, general_bytes, 514};
const Code kImx8{{13, 0x201b}, 8, true, imx_bytes, 512};
const Code kImx16{{13, 0x201b}, 16, true, imx_bytes, 512};

// Each code's table-driven and bit-serial references.
void run_table(benchmark::State& state, const Code& c, u32 seed) {
  const Bytes data = ecc_ref::random_bytes(c.bytes, seed);
  TableEncoder table(ecc_ref::bch_generator(c.field, c.t), c.lsb_first);
  measure(state, c.bytes,
          [&] { benchmark::DoNotOptimize(table.encode(data.data(), data.size())); });
}
void run_bit_serial(benchmark::State& state, const Code& c, u32 seed) {
  const Bytes data = ecc_ref::random_bytes(c.bytes, seed);
  const ecc_ref::Poly g = ecc_ref::bch_generator(c.field, c.t);
  measure(state, c.bytes, [&] { benchmark::DoNotOptimize(bit_serial(data, g, c.lsb_first)); });
}
// The codec, once its output is checked against the references.
template <class F>
void run_codec(benchmark::State& state, const Code& c, u32 seed, std::size_t ecc_bytes, F encode) {
  const Bytes data = ecc_ref::random_bytes(c.bytes, seed);
  Bytes ecc(ecc_bytes);
  encode(data.data(), ecc.data());
  const ecc_ref::Poly g = ecc_ref::bch_generator(c.field, c.t);
  TableEncoder table(g, c.lsb_first);
  if (!references_agree(state, ecc, table, data, g, c.lsb_first, c.layout)) return;
  measure(state, c.bytes, [&] {
    encode(data.data(), ecc.data());
    benchmark::DoNotOptimize(ecc.data());
  });
}

void BM_Memcpy512(benchmark::State& state) {
  const Bytes src = ecc_ref::random_bytes(512, 1);
  Bytes dst(512);
  measure(state, 512, [&] {
    std::memcpy(dst.data(), src.data(), 512);
    benchmark::DoNotOptimize(dst.data());
  });
}
BENCHMARK(BM_Memcpy512);

void BM_EccGen_S(benchmark::State& state) {
  const Bytes data = ecc_ref::random_bytes(512, 2);
  u8 ecc[3];
  measure(state, 512, [&] {
    EccGen_S(data.data(), ecc);
    benchmark::DoNotOptimize(ecc);
  });
}
BENCHMARK(BM_EccGen_S);

void BM_CalBootRomEcc(benchmark::State& state) {
  run_codec(state, kBootRom, 3, 30, [](const u8* d, u8* e) { CalBootRomEcc(d, e); });
}
void BM_CalBootRomEcc_Table(benchmark::State& state) { run_table(state, kBootRom, 3); }
void BM_CalBootRomEcc_BitSerial(benchmark::State& state) { run_bit_serial(state, kBootRom, 3); }
BENCHMARK(BM_CalBootRomEcc);
BENCHMARK(BM_CalBootRomEcc_Table);
BENCHMARK(BM_CalBootRomEcc_BitSerial);

void BM_BCH_ECC_General_t8(benchmark::State& state) {
  run_codec(state, kGeneral8, 4, 14, [](const u8* d, u8* e) {
    u8 len = 0;
    BCH_ECC_General(d, e, 8, &len);
  });
}
void BM_BCH_ECC_General_t8_Table(benchmark::State& state) { run_table(state, kGeneral8, 4); }
void BM_BCH_ECC_General_t8_BitSerial(benchmark::State& state) {
  run_bit_serial(state, kGeneral8, 4);
}
BENCHMARK(BM_BCH_ECC_General_t8);
BENCHMARK(BM_BCH_ECC_General_t8_Table);
BENCHMARK(BM_BCH_ECC_General_t8_BitSerial);

// The whole call as a scheme makes it, the codec set up once before.
void BM_BCH_ECC_IMX(benchmark::State& state) {
  const u32 ecc_len = static_cast<u32>(state.range(0));
  host::SimHost host;
  BCH_ECC_IMX codec(&host);
  run_codec(state, ecc_len == 26 ? kImx16 : kImx8, 5, ecc_len,
            [&](const u8* d, u8* e) { codec.BCHx_ECCx(d, 512, ecc_len, e); });
}
void BM_BCH_ECC_IMX_Table(benchmark::State& state) {
  run_table(state, state.range(0) == 26 ? kImx16 : kImx8, 5);
}
void BM_BCH_ECC_IMX_BitSerial(benchmark::State& state) {
  run_bit_serial(state, state.range(0) == 26 ? kImx16 : kImx8, 5);
}
BENCHMARK(BM_BCH_ECC_IMX)->Arg(13)->Arg(26)->ArgName("eccLen");
BENCHMARK(BM_BCH_ECC_IMX_Table)->Arg(13)->Arg(26)->ArgName("eccLen");
BENCHMARK(BM_BCH_ECC_IMX_BitSerial)->Arg(13)->Arg(26)->ArgName("eccLen");

}  // namespace

int main(int argc, char** argv) {
  MedianReporter reporter;
  if (!RunBenchmarks(argc, argv, reporter)) return 1;
  const char* pairs[][2] = {
      {"BM_CalBootRomEcc", "BM_CalBootRomEcc_Table"},
      {"BM_BCH_ECC_General_t8", "BM_BCH_ECC_General_t8_Table"},
      {"BM_BCH_ECC_IMX/eccLen:13", "BM_BCH_ECC_IMX_Table/eccLen:13"},
      {"BM_BCH_ECC_IMX/eccLen:26", "BM_BCH_ECC_IMX_Table/eccLen:26"},
  };
  for (const auto& p : pairs) {
    auto codec = reporter.times.find(p[0]), table = reporter.times.find(p[1]);
    if (codec == reporter.times.end() || table == reporter.times.end()) continue;
    std::printf("%s: %.2fx the speed of the table-driven reference\n", p[0],
                table->second / codec->second);
  }
  return 0;
}
