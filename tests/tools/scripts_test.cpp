// The README's two commands, scripts/job.sh and scripts/test.sh, run on a copy of the scripts
// with stand-ins for cmake and ctest that record how they were called: the two share a build
// folder only with the same settings, so neither undoes the other's build, and the sanitizer
// build has a folder of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "tools/nandprog/cli.h"

namespace {

namespace fs = std::filesystem;

// The configure calls (cmake -S . -B DIR SETTINGS...) a script made: DIR -> SETTINGS.
std::map<std::string, std::string> Configures(const fs::path& root, const std::string& args) {
  const fs::path log = root / "cmake.log";
  fs::remove(log);
  const std::string cmd = "cd '" + root.string() + "' && PATH='" + (root / "bin").string() +
                          "':\"$PATH\" CALLS='" + log.string() + "' bash scripts/" + args +
                          " >/dev/null 2>&1";
  (void)std::system(cmd.c_str());  // the stand-ins build nothing, so the script ends failing
  std::map<std::string, std::string> out;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string w, dir, settings;
    words >> w;
    if (w != "-S") continue;
    words >> w >> w >> dir;  // ".", "-B", DIR
    while (words >> w) settings += w + " ";
    out[dir] = settings;
  }
  return out;
}

TEST(ScriptsTest, JobAndTestShareOnlyAnIdenticalBuild) {
  const fs::path source =
      fs::path(nandprog::DefaultParamsFile()).parent_path().parent_path().parent_path();
  const fs::path root =
      fs::path(::testing::TempDir()) / ("nandprog_scripts_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "bin");
  fs::copy(source / "scripts", root / "scripts");
  // cmake and ctest record their arguments; the package check finds everything installed.
  for (const char* tool : {"cmake", "ctest"}) {
    std::ofstream(root / "bin" / tool) << "#!/bin/sh\necho \"$@\" >> \"$CALLS\"\n";
    fs::permissions(root / "bin" / tool, fs::perms::owner_all);
  }
  std::ofstream(root / "bin" / "dpkg") << "#!/bin/sh\nexit 0\n";
  fs::permissions(root / "bin" / "dpkg", fs::perms::owner_all);

  const auto job = Configures(root, "job.sh --help");
  const auto test = Configures(root, "test.sh");
  const auto asan = Configures(root, "test.sh --sanitize");
  ASSERT_EQ(job.size(), 1u);
  ASSERT_EQ(test.size(), 1u);
  ASSERT_EQ(asan.size(), 1u);
  const auto& [job_dir, job_settings] = *job.begin();
  const auto& [test_dir, test_settings] = *test.begin();
  if (job_dir == test_dir) {
    EXPECT_EQ(job_settings, test_settings) << job_dir;
  }
  EXPECT_NE(asan.begin()->first, test_dir);
  EXPECT_NE(asan.begin()->first, job_dir);
  EXPECT_NE(asan.begin()->second.find("NANDALG_SANITIZE=ON"), std::string::npos);
  fs::remove_all(root);
}

}  // namespace
