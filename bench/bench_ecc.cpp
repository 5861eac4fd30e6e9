// Throughput of the spare-area codecs, each beside a plain reference of the same code in the
// same run: memcpy for the Hamming generator, bit-serial long division for the BCH encoders.
// Figures are in bytes of data per second.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bbm/ecc/bch_bootrom.h"
#include "bbm/ecc/bch_general.h"
#include "bbm/ecc/bch_imx.h"
#include "bbm/ecc/ecc_gen.h"
#include "bbm/ecc/ecc_reference.h"  // tests/bbm/ecc: the plain reference codecs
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

// The reference encoder of a code: bytes to bits in the code's order, long division, bits to bytes.
Bytes bit_serial(const Bytes& data, const ecc_ref::Poly& g, bool lsb_first) {
  ecc_ref::Bits msg;
  if (lsb_first) ecc_ref::append_lsb_first(msg, data.data(), data.size());
  else ecc_ref::append_msb_first(msg, data.data(), data.size());
  const ecc_ref::Bits parity = ecc_ref::high_first(ecc_ref::remainder(msg, g));
  return lsb_first ? ecc_ref::pack_lsb_first(parity) : ecc_ref::pack_msb_first(parity);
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
  const Bytes data = ecc_ref::random_bytes(2080, 3);
  u8 ecc[30];
  measure(state, 2080, [&] {
    CalBootRomEcc(data.data(), ecc);
    benchmark::DoNotOptimize(ecc);
  });
}
BENCHMARK(BM_CalBootRomEcc);

void BM_CalBootRomEcc_BitSerial(benchmark::State& state) {
  const Bytes data = ecc_ref::random_bytes(2080, 3);
  const ecc_ref::Poly g = ecc_ref::bch_generator({15, 0x8003}, 16);
  measure(state, 2080, [&] { benchmark::DoNotOptimize(bit_serial(data, g, true)); });
}
BENCHMARK(BM_CalBootRomEcc_BitSerial);

void BM_BCH_ECC_General_t8(benchmark::State& state) {
  const Bytes data = ecc_ref::random_bytes(514, 4);
  u8 ecc[14];
  u8 len = 0;
  measure(state, 514, [&] {
    BCH_ECC_General(data.data(), ecc, 8, &len);
    benchmark::DoNotOptimize(ecc);
  });
}
BENCHMARK(BM_BCH_ECC_General_t8);

void BM_BCH_ECC_General_t8_BitSerial(benchmark::State& state) {
  const Bytes data = ecc_ref::random_bytes(514, 4);
  const ecc_ref::Poly g = ecc_ref::bch_generator({14, 0x5803}, 8);
  measure(state, 514, [&] { benchmark::DoNotOptimize(bit_serial(data, g, false)); });
}
BENCHMARK(BM_BCH_ECC_General_t8_BitSerial);

void BM_BCH_ECC_IMX(benchmark::State& state) {
  const u32 ecc_len = static_cast<u32>(state.range(0));
  const Bytes data = ecc_ref::random_bytes(512, 5);
  host::SimHost host;
  BCH_ECC_IMX codec(&host);
  u8 ecc[26];
  measure(state, 512, [&] {
    codec.BCHx_ECCx(data.data(), 512, ecc_len, ecc);
    benchmark::DoNotOptimize(ecc);
  });
}
BENCHMARK(BM_BCH_ECC_IMX)->Arg(13)->Arg(26)->ArgName("eccLen");

void BM_BCH_ECC_IMX_BitSerial(benchmark::State& state) {
  const int t = state.range(0) == 26 ? 16 : 8;
  const Bytes data = ecc_ref::random_bytes(512, 5);
  const ecc_ref::Poly g = ecc_ref::bch_generator({13, 0x201b}, t);
  measure(state, 512, [&] { benchmark::DoNotOptimize(bit_serial(data, g, true)); });
}
BENCHMARK(BM_BCH_ECC_IMX_BitSerial)->Arg(13)->Arg(26)->ArgName("eccLen");

}  // namespace

BENCHMARK_MAIN();
