// The job runner's image file: mapped, and read only by the operations that need the image.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/host/image_memory.h"
#include "tools/nandprog/cli.h"
#include "tools/nandprog/job.h"

namespace {

// Identification needs no image: the job runs on an image whose file has been cut to nothing
// after it was mapped, where any read of the image memory would fault.
TEST(ImageFileTest, AJobThatNeedsNoImageNeverReadsIt) {
  const auto dir = std::filesystem::path(::testing::TempDir()) /
                   ("nandprog_image_file_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "image.img";
  const nandprog::Geometry g = nandprog::DeviceGeometry();
  const std::vector<u8> image = nandprog::SampleImage(g, 4, 5);
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(image.data()),
             static_cast<std::streamsize>(image.size()));

  nandprog::JobConfig cfg;
  cfg.params = nandprog::ReadParamFile(nandprog::DefaultParamsFile());
  cfg.ops = {nandprog::Op::Id};
  cfg.image_memory = host::MapImageFile(file.string());
  std::filesystem::resize_file(file, 0);
  nandprog::ValidateConfig(cfg);
  nandprog::Job job(std::move(cfg));
  const nandprog::JobResult r = job.Run();
  EXPECT_EQ(r.exit_status(), 0) << r.stop_reason;
  EXPECT_EQ(r.image_bytes, image.size());
  std::filesystem::remove_all(dir);
}

// The mapped image is the one the job checks: data beyond the blocks the scheme lays out stops
// the job (a sparse file of zero bytes, one block longer than the scheme's blocks).
TEST(ImageFileTest, DataBeyondTheSchemesBlocksInAMappedImageStopsTheJob) {
  const auto dir = std::filesystem::path(::testing::TempDir()) /
                   ("nandprog_image_file_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "long.img";
  const nandprog::Geometry g = nandprog::DeviceGeometry();
  std::ofstream(file).close();
  std::filesystem::resize_file(file, (g.image_blocks - g.max_bad + 1) * g.block_bytes());

  nandprog::JobConfig cfg;
  cfg.params = nandprog::ReadParamFile(nandprog::DefaultParamsFile());
  cfg.ops = {nandprog::Op::Program};
  nandprog::ReadImageFile(cfg, file);
  ASSERT_TRUE(cfg.image_memory.has_value());
  nandprog::Job job(std::move(cfg));
  const nandprog::JobResult r = job.Run();
  EXPECT_EQ(r.exit_status(), 2);
  EXPECT_NE(r.stop_reason.find("would be on no device"), std::string::npos) << r.stop_reason;
  std::filesystem::remove_all(dir);
}

}  // namespace
