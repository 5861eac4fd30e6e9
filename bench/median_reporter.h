// A console reporter that keeps each benchmark's real time per iteration, the median when runs
// are repeated, so that a benchmark program can print ratios after its runs. Benchmarks are
// named by function and arguments ("BM_Path", "BM_Codec/eccLen:13").
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <set>
#include <string>
#include <vector>

class MedianReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      const std::string name =
          r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
      if (r.run_type == Run::RT_Iteration && !median_.count(name))
        times[name] = r.GetAdjustedRealTime();
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
        times[name] = r.GetAdjustedRealTime();
        median_.insert(name);
      }
    }
  }
  // Time per iteration by name; absent for a benchmark that did not run.
  std::map<std::string, double> times;

 private:
  std::set<std::string> median_;
};

// Runs the benchmarks the command line selects through `reporter`; false on arguments the
// benchmark library does not know.
inline bool RunBenchmarks(int argc, char** argv, MedianReporter& reporter) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return true;
}
