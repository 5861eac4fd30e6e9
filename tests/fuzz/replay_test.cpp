// Replays the fuzz targets' kept inputs in every build: each input that once failed
// (fuzz/regression/TARGET) and the seed corpora (fuzz/corpus/TARGET) must pass. A kept input
// whose name starts with "id<N>-" drives scheme ID N whatever the registry holds by then.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/inputs_fuzz.h"
#include "fuzz/job_fuzz.h"
#include "fuzz/scheme_fuzz.h"

namespace {

namespace fs = std::filesystem;

// Collects a target's files from both folders, passing over names that start with a dot. A missing
// folder is skipped, so the result may be empty and the callers check for that.
std::vector<fs::path> KeptInputs(const std::string& target) {
  std::vector<fs::path> files;
  for (const char* kind : {"regression", "corpus"}) {
    const fs::path dir = fs::path(NANDALG_FUZZ_DIR) / kind / target;
    if (!fs::is_directory(dir)) continue;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.is_regular_file() && e.path().filename().string()[0] != '.') files.push_back(e.path());
  }
  // Directory iteration has no fixed order; sorting makes each run replay the inputs in the same
  // one.
  std::sort(files.begin(), files.end());
  return files;
}

// A file that can't be opened reads as empty.
std::vector<u8> Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// "id53-table-past-the-end" -> 53.
std::optional<u32> PinnedId(const fs::path& file) {
  const std::string name = file.filename().string();
  if (name.rfind("id", 0) != 0) return std::nullopt;
  char* end = nullptr;
  const unsigned long id = std::strtoul(name.c_str() + 2, &end, 10);
  // Digits must follow "id" and a dash must follow the digits: "id53" and "idle-x" both give no
  // ID.
  if (end == name.c_str() + 2 || *end != '-') return std::nullopt;
  return static_cast<u32>(id);
}

TEST(FuzzReplay, SchemeInputsPass) {
  const std::vector<fs::path> files = KeptInputs("fuzz_scheme");
  // Without this check a wrong NANDALG_FUZZ_DIR would leave nothing to replay and the test would
  // pass.
  EXPECT_FALSE(files.empty()) << "no seed corpus for fuzz_scheme";
  for (const fs::path& file : files) {
    const std::vector<u8> data = Bytes(file);
    // Without a pinned ID the input itself picks the scheme, so the message names the ID that was
    // really run.
    const fuzz::SchemeOutcome o = fuzz::RunScheme(data.data(), data.size(), PinnedId(file));
    EXPECT_EQ(o.finding, "") << file.filename() << " (scheme ID " << o.id << ")";
  }
}

TEST(FuzzReplay, JobInputsPass) {
  const std::vector<fs::path> files = KeptInputs("fuzz_job");
  EXPECT_FALSE(files.empty()) << "no seed corpus for fuzz_job";
  for (const fs::path& file : files) {
    const std::vector<u8> data = Bytes(file);
    const fuzz::JobOutcome o = fuzz::RunJob(data.data(), data.size(), PinnedId(file));
    EXPECT_EQ(o.finding, "") << file.filename() << " (scheme ID " << o.id << ")";
  }
}

TEST(FuzzReplay, RunnerInputsPass) {
  const std::vector<fs::path> files = KeptInputs("fuzz_inputs");
  EXPECT_FALSE(files.empty()) << "no seed corpus for fuzz_inputs";
  for (const fs::path& file : files) {
    const std::vector<u8> data = Bytes(file);
    // No scheme is pinned here, and the result is the finding itself, empty when the input passes.
    EXPECT_EQ(fuzz::RunInputs(data.data(), data.size()), "") << file.filename();
  }
}

}  // namespace
