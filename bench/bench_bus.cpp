// One 4352-byte page written and compared on four sockets, through the standard path
// (DataWriteBuff8 then DataCompareBuff8, with the command, address and status cycles around
// them) and through the speed-up engine (block-RAM copy, program, compare), each beside its floor.
//
// Two kinds of run. "Again" programs the same page of one block each time (programming ANDs in,
// so its contents stay as they are); its floor is a plain memcpy and memcmp of the same bytes for
// four sockets. "Fresh" programs the next erased page each time, with contents of its own (pages
// of a 71 MiB random image, the device's 256 blocks erased, untimed, when they are all
// programmed), as a job does; its floor keeps each page once (the four sockets hold the same
// contents) and compares it for four sockets. After the runs the ratios of the paths to their
// floors are printed. Run with --benchmark_repetitions=N for steady figures.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/median_reporter.h"
#include "hw/lm_phapi.h"
#include "hw/nand_hw_api.h"
#include "platform/host/sim_host.h"
#include "platform/ose/ose.h"
#include "platform/sim/board.h"
#include "platform/sim/page_store.h"

namespace {

constexpr u32 kPage = 4352;
constexpr u32 kPagesPerBlock = 64;
// The device of the fresh runs, and its pages, each with contents of its own.
constexpr u32 kFreshBlocks = 256;
constexpr u32 kFreshPages = kFreshBlocks * kPagesPerBlock;

std::vector<u8> Pattern() {
  std::vector<u8> v(kPage);
  u32 x = 12345;
  for (auto& b : v) {
    x = x * 1664525u + 1013904223u;
    b = static_cast<u8>(x >> 24);
  }
  return v;
}

const std::vector<u8>& FreshImage() {
  static const std::vector<u8> image = [] {
    std::vector<u8> v(std::size_t{kFreshPages} * kPage);
    u64 x = 99;
    for (std::size_t i = 0; i + 8 <= v.size(); i += 8) {
      x = x * 6364136223846793005ull + 1442695040888963407ull;
      const u64 w = x ^ (x >> 29);
      std::memcpy(&v[i], &w, 8);
    }
    return v;
  }();
  return image;
}

sim::NandConfig FreshDevice() {
  sim::NandConfig c;
  c.blocks_per_die = kFreshBlocks;
  return c;
}

// A board with four powered sockets and the bus object on an F116 FPGA.
struct Rig {
  sim::Board board;
  host::SimHost host;
  NANDHardwareAPI* api = nullptr;
  std::vector<u8> page = Pattern();

  explicit Rig(const sim::NandConfig& device = {}) {
    board.install();
    host.attach_hardware(&board);
    LM_Phapi::LMRegisterAPI(&host);
    api = NANDHardwareAPI::CreateObj();
    api->Initialize(&host, false);
    board.insert_all(device);
    api->InitPins(8, 10, 187, 188, 189);
    host.VccSet(33, 0);
    api->PinSet(8, 0);
    NAND_API_PARMS p{kPage, 5, 8, 0, 1, 0};
    api->SetFPGADefaults();
    api->SM_InitNandParameters(&p);
  }
  ~Rig() {
    api->DeleteObj();
    LM_Phapi::ResetModuleState();
    board.uninstall();
    ose::console_clear();
  }

  void Address(u32 row) {
    for (int k = 0; k < 5; ++k) {
      const u16 b = k < 2 ? 0 : static_cast<u16>((row >> (8 * (k - 2))) & 0xFF);
      const u16 v[4] = {b, b, b, b};
      api->AddrWriteSet(v);
    }
  }
  void Erase(u32 block) {
    api->CommandWrite(0x60);
    for (int k = 0; k < 3; ++k) {
      const u16 b = static_cast<u16>((block * kPagesPerBlock >> (8 * k)) & 0xFF);
      const u16 v[4] = {b, b, b, b};
      api->AddrWriteSet(v);
    }
    api->CommandWrite(0xD0);
    WaitReady();
  }
  void WaitReady() {
    api->CompareValueSet(0x40);
    api->CompareMaskSet(static_cast<u16>(~0x40));
    api->CommandWrite(0x70);
    while (api->DataCompareRead() != 0) {
    }
  }
  u16 Standard(u32 row, const u8* data) {
    api->CommandWrite(0x80);
    Address(row);
    api->DataWriteBuff8(data, kPage);
    api->CommandWrite(0x10);
    WaitReady();
    api->CommandWrite(0x00);
    Address(row);
    api->CommandWrite(0x30);
    WaitReady();
    api->CommandWrite(0x00);
    api->CompareMaskSet(0xFF00);
    return api->DataCompareBuff8(data, kPage);
  }
  u8 Engine(u32 row, const u8* data) {
    const u32 rec[5] = {0, 0, (row & 0xFF) * 0x01010101u, ((row >> 8) & 0xFF) * 0x01010101u,
                        ((row >> 16) & 0xFF) * 0x01010101u};
    api->SM_SetNandAddr(rec, false);
    api->CopyData2BRAM(data, false, kPage);
    api->SM_DataWriteBuff8(kPage, false);
    u8 r = api->SM_ProgData_GetResult();
    api->SM_DataCompareBuff8(kPage, false, true);
    return static_cast<u8>(r | api->SM_VerData_GetResult());
  }
};

void BM_Floor(benchmark::State& state) {
  const std::vector<u8> page = Pattern();
  std::array<std::vector<u8>, 4> sockets;
  for (auto& s : sockets) s.resize(kPage);
  for (auto _ : state) {
    int diff = 0;
    for (auto& s : sockets) std::memcpy(s.data(), page.data(), kPage);
    benchmark::ClobberMemory();
    for (auto& s : sockets) diff |= std::memcmp(s.data(), page.data(), kPage);
    benchmark::DoNotOptimize(diff);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 4 * kPage);
}

// What the fresh paths cannot do without: each page kept once (into the next page of memory the
// size of the device's, written before), and compared for four sockets.
void BM_FreshFloor(benchmark::State& state) {
  const std::vector<u8>& image = FreshImage();
  std::vector<u8> held(image.size(), 0);
  u32 i = 0;
  int diff = 0;
  for (auto _ : state) {
    if (i == kFreshPages) i = 0;
    const u8* src = &image[std::size_t{i} * kPage];
    u8* dst = &held[std::size_t{i} * kPage];
    std::memcpy(dst, src, kPage);
    benchmark::ClobberMemory();
    for (int s = 0; s < 4; ++s) {
      diff |= std::memcmp(dst, src, kPage);
      benchmark::ClobberMemory();
    }
    ++i;
  }
  benchmark::DoNotOptimize(diff);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 4 * kPage);
}

// The same page of one block is programmed again each time (programming ANDs in, so its contents
// stay as they are); the result must be 0.
template <class Path>
void RunPath(benchmark::State& state, Path path) {
  Rig rig;
  u32 fails = 0;
  for (auto _ : state) fails |= path(rig, 3 * kPagesPerBlock, rig.page.data());
  if (fails) state.SkipWithError("page compare failed");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 4 * kPage);
}

// program(row, data) on the next erased page each iteration, with the next page of the fresh
// image; once every page is programmed, erase(block) erases them all, untimed. Returns the OR of
// the results.
template <class Erase, class Program>
u32 ForFreshPages(benchmark::State& state, Erase erase, Program program) {
  const std::vector<u8>& image = FreshImage();
  u32 result = 0, row = 0;
  for (auto _ : state) {
    if (row == kFreshPages) {
      state.PauseTiming();
      for (u32 b = 0; b < kFreshBlocks; ++b) erase(b);
      row = 0;
      state.ResumeTiming();
    }
    result |= program(row, &image[std::size_t{row} * kPage]);
    ++row;
  }
  return result;
}

template <class Path>
void RunFresh(benchmark::State& state, Path path) {
  Rig rig(FreshDevice());
  const u32 fails = ForFreshPages(
      state, [&](u32 b) { rig.Erase(b); },
      [&](u32 row, const u8* data) -> u32 { return path(rig, row, data); });
  if (fails) state.SkipWithError("page compare failed");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 4 * kPage);
}

u32 Standard(Rig& r, u32 row, const u8* data) { return r.Standard(row, data); }
u32 Engine(Rig& r, u32 row, const u8* data) { return r.Engine(row, data); }
void BM_StandardPath(benchmark::State& state) { RunPath(state, Standard); }
void BM_EnginePath(benchmark::State& state) { RunPath(state, Engine); }
void BM_StandardPathFresh(benchmark::State& state) { RunFresh(state, Standard); }
void BM_EnginePathFresh(benchmark::State& state) { RunFresh(state, Engine); }

// The device cycles of both paths without the FPGA: what any bus model has to spend in the
// simulated devices (program the page, read it back, compare where the device holds it, as the
// FPGA's compares do) on four sockets sharing their page store as a board's do.
class Devices {
 public:
  explicit Devices(const sim::NandConfig& cfg = {})
      : store_(std::make_shared<sim::PageStore>(kPage)) {
    for (auto& d : devs_) {
      d = std::make_unique<sim::NandDevice>(cfg, store_);
      d->set_power(true);
      d->set_chip_enable(8, true);
    }
  }
  int Run(u32 row, const u8* data) {
    int diff = 0;
    for (auto& d : devs_) {
      d->command(0x80);
      Address(*d, row);
      d->write_data_block(data, kPage);
      d->command(0x10);
      while (d->busy()) d->tick();
      d->command(0x00);
      Address(*d, row);
      d->command(0x30);
      while (d->busy()) d->tick();
      diff |= std::memcmp(d->read_data_view(got_.data(), kPage), data, kPage);
    }
    return diff;
  }
  void Erase(u32 block) {
    for (auto& d : devs_) {
      d->command(0x60);
      for (int k = 0; k < 3; ++k) d->address(static_cast<u8>(block * kPagesPerBlock >> (8 * k)));
      d->command(0xD0);
      while (d->busy()) d->tick();
    }
  }

 private:
  static void Address(sim::NandDevice& d, u32 row) {
    for (int k = 0; k < 5; ++k) d.address(k < 2 ? 0 : static_cast<u8>(row >> (8 * (k - 2))));
  }
  std::shared_ptr<sim::PageStore> store_;
  std::array<std::unique_ptr<sim::NandDevice>, 4> devs_;
  std::vector<u8> got_ = std::vector<u8>(kPage);
};

void BM_DevicesOnly(benchmark::State& state) {
  const std::vector<u8> page = Pattern();
  Devices devs;
  int diff = 0;
  for (auto _ : state) diff |= devs.Run(3 * kPagesPerBlock, page.data());
  benchmark::DoNotOptimize(diff);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 4 * kPage);
}

void BM_DevicesOnlyFresh(benchmark::State& state) {
  Devices devs(FreshDevice());
  const u32 diff = ForFreshPages(
      state, [&](u32 b) { devs.Erase(b); },
      [&](u32 row, const u8* data) -> u32 { return static_cast<u32>(devs.Run(row, data)); });
  benchmark::DoNotOptimize(diff);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 4 * kPage);
}

BENCHMARK(BM_Floor);
BENCHMARK(BM_DevicesOnly);
BENCHMARK(BM_StandardPath);
BENCHMARK(BM_EnginePath);
BENCHMARK(BM_FreshFloor);
BENCHMARK(BM_DevicesOnlyFresh);
BENCHMARK(BM_StandardPathFresh);
BENCHMARK(BM_EnginePathFresh);

}  // namespace

int main(int argc, char** argv) {
  MedianReporter reporter;
  if (!RunBenchmarks(argc, argv, reporter)) return 1;
  auto ratios = [&](const char* floor_name, std::initializer_list<const char*> names,
                    const char* what) {
    const double floor = reporter.times[floor_name];
    if (floor <= 0) return;
    for (const char* name : names) {
      if (reporter.times.count(name))
        std::printf("%s: %.2fx %s\n", name, reporter.times[name] / floor, what);
    }
  };
  ratios("BM_Floor", {"BM_DevicesOnly", "BM_StandardPath", "BM_EnginePath"},
         "the memcpy+memcmp floor");
  ratios("BM_FreshFloor", {"BM_DevicesOnlyFresh", "BM_StandardPathFresh", "BM_EnginePathFresh"},
         "the fresh floor (one copy, four compares)");
  return 0;
}
