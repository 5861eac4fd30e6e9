// bench_job: the production job on the built-in device (2048 blocks of 64 pages of 4096 + 256
// bytes), four sockets with 20 random factory bad blocks each, an image of 64 MiB of random data
// that the host pads with 0xFF to the image area; operations erase, program, verify. Once on the
// standard path and once on the speed-up engine's path.
//
// Counters of each run:
//   ns_per_page     host time of the whole job per programmed page (pages of all four sockets)
//   floor_ns        memcpy + memcmp of the same bytes (every programmed page of every socket,
//                   from the same source as the job's windows), per page, in this process
//   ratio           ns_per_page / floor_ns
//   peak_MiB        peak resident memory of the process so far
//   limit_MiB       1.5 x (image bytes + non-0xFF bytes the four devices hold) + 64 MiB
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "tools/nandprog/cli.h"
#include "tools/nandprog/job.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kImageBytes = std::size_t{64} << 20;
constexpr double kMiB = 1024.0 * 1024.0;

const nandprog::Geometry& Device() {
  static const nandprog::Geometry g = nandprog::DeviceGeometry();
  return g;
}

const std::vector<u8>& Image() {
  static const std::vector<u8> image = [] {
    const nandprog::Geometry& g = Device();
    const u32 blocks = static_cast<u32>((kImageBytes + g.block_bytes() - 1) / g.block_bytes());
    std::vector<u8> img = nandprog::SampleImage(g, blocks, 2024);
    img.resize(kImageBytes);
    return img;
  }();
  return image;
}

double PeakMiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) * 1024.0 / kMiB;
}

// Seconds for a memcpy and a memcmp of `pages` pages per socket for four sockets, from the image
// and then 0xFF past its end, through a window-sized destination as the job's windows are.
double FloorSeconds(u64 pages_per_socket) {
  const nandprog::Geometry& g = Device();
  const std::vector<u8>& image = Image();
  const std::size_t window = static_cast<std::size_t>(g.block_bytes()) * 16;
  std::vector<u8> ff(window, 0xFF), dst(window);
  const u64 total = pages_per_socket * g.page_bytes();
  int sink = 0;
  const auto t0 = Clock::now();
  for (int socket = 0; socket < 4; ++socket) {
    for (u64 at = 0; at < total; at += window) {
      const std::size_t n = static_cast<std::size_t>(std::min<u64>(window, total - at));
      const u8* src = at + n <= image.size() ? &image[static_cast<std::size_t>(at)] : ff.data();
      std::memcpy(dst.data(), src, n);
      benchmark::ClobberMemory();
      sink += std::memcmp(dst.data(), src, n);
    }
  }
  benchmark::DoNotOptimize(sink);
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

u64 NonErasedBytes(nandprog::Job& job) {
  u64 n = 0;
  for (int d = 0; d < 4; ++d) {
    const sim::NandDevice* dev = job.board().device(d);
    if (!dev) continue;
    for (u32 b = 0; b < dev->total_blocks(); ++b) {
      for (u32 p = 0; p < dev->config().pages_per_block; ++p) {
        if (dev->page_is_erased(b, p)) continue;
        for (u8 v : dev->page(b, p)) n += v != 0xFF;
      }
    }
  }
  return n;
}

void BM_Job(benchmark::State& state, bool standard) {
  const nandprog::Geometry& g = Device();
  Image();
  double job_seconds = 0;
  u64 pages = 0, pages_per_socket = 0, held = 0;
  for (auto _ : state) {
    state.PauseTiming();
    nandprog::JobConfig cfg;
    cfg.params = nandprog::ReadParamFile(nandprog::DefaultParamsFile());
    if (standard) cfg.params.push_back({"SFSPCFY: reserved4", 0x4, ""});
    cfg.random_bad = {20, 2024};
    cfg.ops = {nandprog::Op::Erase, nandprog::Op::Program, nandprog::Op::Verify};
    cfg.image = Image();
    auto job = std::make_unique<nandprog::Job>(std::move(cfg));
    state.ResumeTiming();

    const auto t0 = Clock::now();
    const nandprog::JobResult r = job->Run();
    job_seconds += std::chrono::duration<double>(Clock::now() - t0).count();

    state.PauseTiming();
    if (r.exit_status() != 0) {
      state.SkipWithError(("the job did not pass: " + r.stop_reason).c_str());
      break;
    }
    pages = 0;
    for (const auto& s : r.sockets) pages += s.pages_programmed;
    pages_per_socket = r.sockets[0].pages_programmed;
    held = NonErasedBytes(*job);
    job.reset();
    state.ResumeTiming();
  }
  if (pages == 0) return;
  const double iterations = static_cast<double>(state.iterations());
  const double ns_per_page = job_seconds / iterations * 1e9 / static_cast<double>(pages);
  // The best of three, the first one warming the caches and the destination.
  double floor_s = FloorSeconds(pages_per_socket);
  for (int i = 0; i < 2; ++i) floor_s = std::min(floor_s, FloorSeconds(pages_per_socket));
  const double floor_ns = floor_s * 1e9 / static_cast<double>(pages);
  state.counters["ns_per_page"] = ns_per_page;
  state.counters["floor_ns"] = floor_ns;
  state.counters["ratio"] = ns_per_page / floor_ns;
  state.counters["pages"] = static_cast<double>(pages);
  state.counters["peak_MiB"] = PeakMiB();
  state.counters["limit_MiB"] = (1.5 * static_cast<double>(kImageBytes + held) + 64 * kMiB) / kMiB;
  state.SetLabel(std::string(standard ? "standard" : "engine") + " path, " + g.name);
}

BENCHMARK_CAPTURE(BM_Job, Engine, false)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_Job, Standard, true)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
