// bench_job: the production job on the built-in device (2048 blocks of 64 pages of 4096 + 256
// bytes), four sockets with 20 random factory bad blocks each; operations erase, program, verify.
// Two images: "Padded", 64 MiB of random data that the host pads with 0xFF to the image area, and
// "Full", random data in every page the scheme programs (the image blocks less the bad blocks
// allowed). Each on the standard path and on the speed-up engine's path. Run with
// --benchmark_repetitions=5 for medians.
//
// Counters of each run (times are host wall time of JobRun, not of setting the job up):
//   job_s           the whole job
//   ns_per_page     job_s per programmed page (pages of all four sockets)
//   floor_ns        memcpy + memcmp of every programmed page of every socket from the image (0xFF
//                   past its end) through a window-sized buffer, per page
//   ratio           ns_per_page / floor_ns
//   job_floor_s     what the job cannot do without: one pass over the image that keeps each
//                   programmed page once in memory mapped for it (as the devices' page store
//                   is), then the compares of verify, every programmed page of every socket
//                   against the image, page by page as a gang verify runs
//   job_ratio       job_s / job_floor_s
//   device_s        the job's time on the real device: per programmed page, data in and tPROG,
//                   then tR and data out for verify (sockets in parallel; erase not counted)
//   speedup         device_s / job_s
//   peak_MiB        peak resident memory during the job of a process that holds the image and
//                   nothing else: the process's peak less what it held before the job but the
//                   image (the other image of the benchmark, the library)
//   limit_MiB       image bytes + the distinct page contents the devices hold + 64 MiB
#include <benchmark/benchmark.h>
#include <sys/mman.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/sim/page_store.h"
#include "tools/nandprog/cli.h"
#include "tools/nandprog/job.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kPaddedBytes = std::size_t{64} << 20;
constexpr double kMiB = 1024.0 * 1024.0;

// The real device's times: page program, page read (array to register), one byte over the bus.
constexpr double kProgramSeconds = 300e-6;
constexpr double kReadSeconds = 25e-6;
constexpr double kByteSeconds = 25e-9;

const nandprog::Geometry& Device() {
  static const nandprog::Geometry g = nandprog::DeviceGeometry();
  return g;
}

// The blocks the scheme programs: the image blocks less the bad blocks allowed.
u32 ProgrammedBlocks() { return Device().image_blocks - Device().max_bad; }

const std::vector<u8>& PaddedImage() {
  static const std::vector<u8> image = [] {
    const nandprog::Geometry& g = Device();
    const u32 blocks = static_cast<u32>((kPaddedBytes + g.block_bytes() - 1) / g.block_bytes());
    std::vector<u8> img = nandprog::SampleImage(g, blocks, 2024);
    img.resize(kPaddedBytes);
    return img;
  }();
  return image;
}

const std::vector<u8>& FullImage() {
  static const std::vector<u8> image = nandprog::SampleImage(Device(), ProgrammedBlocks(), 2025);
  return image;
}

// The process's peak resident memory, and its reset (Linux: "5" to clear_refs).
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }
double PeakMiB() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

// Page `i` of the image, or 0xFF past its end.
const u8* ImagePage(const std::vector<u8>& image, u64 i, const std::vector<u8>& ff) {
  const u64 at = i * Device().page_bytes();
  return at + Device().page_bytes() <= image.size() ? &image[static_cast<std::size_t>(at)]
                                                    : ff.data();
}

// Seconds for a memcpy and a memcmp of `pages` pages per socket for four sockets, from the image
// and then 0xFF past its end, through a window-sized destination as the job's windows are.
double FloorSeconds(const std::vector<u8>& image, u64 pages_per_socket) {
  const nandprog::Geometry& g = Device();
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

// Seconds for one pass over the image that keeps every programmed page of it once, in memory
// mapped for it with its pages in place (as the devices' page store maps its chunks), then a
// compare of every programmed page of each of four sockets against the image (0xFF past its end,
// where the devices hold nothing), page by page.
double JobFloorSeconds(const std::vector<u8>& image, u64 pages_per_socket) {
  const std::size_t page = Device().page_bytes();
  const u64 kept = std::min<u64>(pages_per_socket, image.size() / page);
  const std::size_t bytes = static_cast<std::size_t>(std::max<u64>(kept, 1)) * page;
  const std::vector<u8> ff(page, 0xFF);
  int sink = 0;
  const auto t0 = Clock::now();
  void* mem = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  if (mem == MAP_FAILED) throw std::bad_alloc();
  u8* held = static_cast<u8*>(mem);
  for (u64 i = 0; i < kept; ++i) std::memcpy(held + i * page, ImagePage(image, i, ff), page);
  benchmark::ClobberMemory();
  for (u64 i = 0; i < pages_per_socket; ++i) {
    const u8* want = ImagePage(image, i, ff);
    const u8* have = i < kept ? held + i * page : ff.data();
    for (int socket = 0; socket < 4; ++socket) {
      sink |= std::memcmp(have, want, page);
      benchmark::ClobberMemory();
    }
  }
  benchmark::DoNotOptimize(sink);
  const double s = std::chrono::duration<double>(Clock::now() - t0).count();
  munmap(mem, bytes);
  return s;
}

void BM_Job(benchmark::State& state, bool standard, bool full) {
  const nandprog::Geometry& g = Device();
  const std::vector<u8>& image = full ? FullImage() : PaddedImage();
  double job_s = 0, floor_s = 0, job_floor_s = 0, peak = 0, limit = 0;
  u64 pages = 0, pages_per_socket = 0;
  for (auto _ : state) {
    state.PauseTiming();
    nandprog::JobConfig cfg;
    cfg.params = nandprog::ReadParamFile(nandprog::DefaultParamsFile());
    if (standard) cfg.params.push_back({"SFSPCFY: reserved4", 0x4, ""});
    cfg.random_bad = {20, 2024};
    cfg.ops = {nandprog::Op::Erase, nandprog::Op::Program, nandprog::Op::Verify};
    // The image memory the benchmark keeps, as the runner hands over a mapped image file.
    cfg.image_memory = host::ImageMemory{const_cast<u8*>(image.data()), image.size(), nullptr};
    auto job = std::make_unique<nandprog::Job>(std::move(cfg));
    ResetPeak();
    const double before = PeakMiB();
    state.ResumeTiming();

    const auto t0 = Clock::now();
    const nandprog::JobResult r = job->Run();
    job_s += std::chrono::duration<double>(Clock::now() - t0).count();

    state.PauseTiming();
    peak = std::max(peak, PeakMiB() - before + static_cast<double>(image.size()) / kMiB);
    if (r.exit_status() != 0) {
      state.SkipWithError(("the job did not pass: " + r.stop_reason).c_str());
      break;
    }
    pages = 0;
    for (const auto& s : r.sockets) pages += s.pages_programmed;
    pages_per_socket = r.sockets[0].pages_programmed;
    const u64 distinct = job->board().device(0)->store().published_bytes();
    limit = (static_cast<double>(image.size() + distinct) + 64 * kMiB) / kMiB;
    job.reset();
    // The floors in the same run, the best of two (the first one warms the caches).
    double f = FloorSeconds(image, pages_per_socket);
    floor_s += std::min(f, FloorSeconds(image, pages_per_socket));
    f = JobFloorSeconds(image, pages_per_socket);
    job_floor_s += std::min(f, JobFloorSeconds(image, pages_per_socket));
    state.ResumeTiming();
  }
  if (pages == 0) return;
  const double n = static_cast<double>(state.iterations());
  job_s /= n, floor_s /= n, job_floor_s /= n;
  const double page_s = static_cast<double>(g.page_bytes()) * kByteSeconds;
  const double device_s =
      static_cast<double>(pages_per_socket) * (page_s + kProgramSeconds + kReadSeconds + page_s);
  state.counters["job_s"] = job_s;
  state.counters["ns_per_page"] = job_s * 1e9 / static_cast<double>(pages);
  state.counters["floor_ns"] = floor_s * 1e9 / static_cast<double>(pages);
  state.counters["ratio"] = job_s / floor_s;
  state.counters["job_floor_s"] = job_floor_s;
  state.counters["job_ratio"] = job_s / job_floor_s;
  state.counters["device_s"] = device_s;
  state.counters["speedup"] = device_s / job_s;
  state.counters["pages"] = static_cast<double>(pages);
  state.counters["peak_MiB"] = peak;
  state.counters["limit_MiB"] = limit;
  state.SetLabel(std::string(standard ? "standard" : "engine") + " path, " +
                 (full ? "full" : "padded") + " image, " + g.name);
}

BENCHMARK_CAPTURE(BM_Job, EnginePadded, false, false)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Job, StandardPadded, true, false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_Job, EngineFull, false, true)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Job, StandardFull, true, true)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
