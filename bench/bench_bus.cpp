// One 4352-byte page written and compared on four sockets, through the standard path
// (DataWriteBuff8 then DataCompareBuff8, with the command, address and status cycles around
// them) and through the speed-up engine (block-RAM copy, program, compare), each beside the floor:
// a plain memcpy and memcmp of the same bytes for four sockets. After the runs the ratios of the
// two paths to the floor are printed. Run with --benchmark_repetitions=N for steady figures.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "hw/lm_phapi.h"
#include "hw/nand_hw_api.h"
#include "platform/host/sim_host.h"
#include "platform/ose/ose.h"
#include "platform/sim/board.h"

namespace {

constexpr u32 kPage = 4352;
constexpr u32 kPagesPerBlock = 64;

std::vector<u8> Pattern() {
  std::vector<u8> v(kPage);
  u32 x = 12345;
  for (auto& b : v) {
    x = x * 1664525u + 1013904223u;
    b = static_cast<u8>(x >> 24);
  }
  return v;
}

// A board with four powered sockets and the bus object on an F116 FPGA.
struct Rig {
  sim::Board board;
  host::SimHost host;
  NANDHardwareAPI* api = nullptr;
  std::vector<u8> page = Pattern();

  Rig() {
    board.install();
    host.attach_hardware(&board);
    LM_Phapi::LMRegisterAPI(&host);
    api = NANDHardwareAPI::CreateObj();
    api->Initialize(&host, false);
    board.insert_all();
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
  void WaitReady() {
    api->CompareValueSet(0x40);
    api->CompareMaskSet(static_cast<u16>(~0x40));
    api->CommandWrite(0x70);
    while (api->DataCompareRead() != 0) {
    }
  }
  u16 Standard(u32 row) {
    api->CommandWrite(0x80);
    Address(row);
    api->DataWriteBuff8(page.data(), kPage);
    api->CommandWrite(0x10);
    WaitReady();
    api->CommandWrite(0x00);
    Address(row);
    api->CommandWrite(0x30);
    WaitReady();
    api->CommandWrite(0x00);
    api->CompareMaskSet(0xFF00);
    return api->DataCompareBuff8(page.data(), kPage);
  }
  u8 Engine(u32 row) {
    const u32 rec[5] = {0, 0, (row & 0xFF) * 0x01010101u, ((row >> 8) & 0xFF) * 0x01010101u,
                        ((row >> 16) & 0xFF) * 0x01010101u};
    api->SM_SetNandAddr(rec, false);
    api->CopyData2BRAM(page.data(), false, kPage);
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

// The same page of one block is programmed again each time (programming ANDs in, so its contents
// stay as they are); the result must be 0.
template <class Path>
void RunPath(benchmark::State& state, Path path) {
  Rig rig;
  u32 fails = 0;
  for (auto _ : state) fails |= path(rig, 3 * kPagesPerBlock);
  if (fails) state.SkipWithError("page compare failed");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 4 * kPage);
}

void BM_StandardPath(benchmark::State& state) {
  RunPath(state, [](Rig& r, u32 row) -> u32 { return r.Standard(row); });
}
void BM_EnginePath(benchmark::State& state) {
  RunPath(state, [](Rig& r, u32 row) -> u32 { return r.Engine(row); });
}

// The device cycles of both paths without the FPGA: what any bus model has to spend in the
// simulated devices (program the page, read it back, compare where the device holds it, as the
// FPGA's compares do) on four sockets.
void BM_DevicesOnly(benchmark::State& state) {
  const std::vector<u8> page = Pattern();
  std::vector<u8> got(kPage);
  std::array<sim::NandDevice, 4> devs;
  for (auto& d : devs) {
    d.set_power(true);
    d.set_chip_enable(8, true);
  }
  auto address = [](sim::NandDevice& d, u32 row) {
    for (int k = 0; k < 5; ++k) d.address(k < 2 ? 0 : static_cast<u8>(row >> (8 * (k - 2))));
  };
  int diff = 0;
  for (auto _ : state) {
    for (auto& d : devs) {
      d.command(0x80);
      address(d, 3 * kPagesPerBlock);
      d.write_data_block(page.data(), kPage);
      d.command(0x10);
      while (d.busy()) d.tick();
      d.command(0x00);
      address(d, 3 * kPagesPerBlock);
      d.command(0x30);
      while (d.busy()) d.tick();
      diff |= std::memcmp(d.read_data_view(got.data(), kPage), page.data(), kPage);
    }
  }
  benchmark::DoNotOptimize(diff);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 4 * kPage);
}

// With repetitions, the fastest run of each is the one least disturbed by other work on the
// machine; the ratios use it.
double Fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

BENCHMARK(BM_Floor)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_DevicesOnly)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_StandardPath)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_EnginePath)->ComputeStatistics("min", Fastest);

// Keeps each benchmark's time per iteration (the fastest run when runs are repeated) so the
// ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      const std::string name = r.run_name.function_name;
      if (r.run_type == Run::RT_Iteration && !fastest_.count(name))
        times[name] = r.GetAdjustedRealTime();
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "min") {
        times[name] = r.GetAdjustedRealTime();
        fastest_[name] = true;
      }
    }
  }
  std::map<std::string, double> times;

 private:
  std::map<std::string, bool> fastest_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const double floor = reporter.times["BM_Floor"];
  if (floor > 0) {
    for (const char* name : {"BM_DevicesOnly", "BM_StandardPath", "BM_EnginePath"}) {
      if (reporter.times.count(name))
        std::printf("%s: %.2fx the memcpy+memcmp floor\n", name, reporter.times[name] / floor);
    }
  }
  return 0;
}
