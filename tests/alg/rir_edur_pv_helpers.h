// Helpers of the program and verify tests: the two paths, an image whose pages are all
// different, where the Skip layout puts an image block in a socket, and which pages a device
// was asked to program.
#pragma once

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/ose/ose.h"
#include "support/alg/rir_fixture.h"
#include "support/sim/programmed_rows.h"

namespace pv_test {

using testing_support::RirRig;
using Ev = sim::NandTraceEvent;

// The standard path (option word 4 bit 2 on the accelerated FPGA) and the engine path.
enum class Path { Standard, Engine };

inline std::string PathName(const ::testing::TestParamInfo<Path>& p) {
  return p.param == Path::Standard ? "Standard" : "Engine";
}

inline void SelectPath(RirRig& rig, Path path) {
  rig.host.set_param("SFSPCFY: reserved4", path == Path::Standard ? 0x4 : 0x0);
}

// Bytes of one device page and one block of the rig's device.
inline u32 PageBytes(const RirRig& rig) {
  return (rig.params.main_size + rig.params.spare_size) * rig.parms.data_width / 8;
}
inline u32 BlockBytes(const RirRig& rig) { return PageBytes(rig) * rig.params.pages_per_block; }

// `blocks` image blocks of random data whose pages carry a good-block mark (the first spare
// word all ones), so the image's own mark check passes.
inline std::vector<u8> RandomImage(const RirRig& rig, u32 blocks, u32 seed = 1) {
  std::vector<u8> image(std::size_t{blocks} * BlockBytes(rig));
  std::mt19937 gen(seed);
  for (u8& b : image) b = static_cast<u8>(gen());
  const u32 page = PageBytes(rig);
  const u32 main = rig.params.main_size * rig.parms.data_width / 8;
  for (std::size_t off = 0; off < image.size(); off += page) {
    image[off + main] = 0xFF;
    image[off + main + 1] = 0xFF;
  }
  return image;
}

// The bytes of image page `page` of image block `block`.
inline std::vector<u8> ImagePage(const RirRig& rig, const std::vector<u8>& image, u32 block,
                                 u32 page) {
  const std::size_t off = (std::size_t{block} * rig.params.pages_per_block + page) * PageBytes(rig);
  return {image.begin() + static_cast<std::ptrdiff_t>(off),
          image.begin() + static_cast<std::ptrdiff_t>(off + PageBytes(rig))};
}

// The device block that holds image block n under the Skip scheme: the (n+1)-th good block.
inline u32 SkipBlock(const sim::NandDevice& d, u32 n) {
  for (u32 b = 0, good = 0; b < d.total_blocks(); ++b) {
    if (d.is_bad(b)) continue;
    if (good++ == n) return b;
  }
  ADD_FAILURE() << "no good block for image block " << n;
  return 0;
}

using testing_support::ProgrammedRows;

inline bool ConsoleHas(const std::string& text) {
  return ose::console_text().find(text) != std::string::npos;
}

// Program or Verify of image blocks [first, first + count) from one window over `image`, which
// starts at image block `windowBlock`.
inline testing_support::OpResult ProgramBlocks(RirRig& rig, std::vector<u8>& image, u32 first,
                                               u32 count, u32 windowBlock = 0) {
  ImagePageInfo w = RirRig::Window(image, u64{windowBlock} * BlockBytes(rig), first, count);
  return rig.Run([&] { return rig.alg().Program(w); });
}
inline testing_support::OpResult VerifyBlocks(RirRig& rig, std::vector<u8>& image, u32 first,
                                              u32 count, u32 windowBlock = 0) {
  ImagePageInfo w = RirRig::Window(image, u64{windowBlock} * BlockBytes(rig), first, count);
  return rig.Run([&] { return rig.alg().Verify(w); });
}

// Every page of image blocks [0, blocks) lies, main and spare, at the Skip layout's block of
// socket s.
inline void ExpectSkipLayout(RirRig& rig, const std::vector<u8>& image, u32 blocks, int s) {
  for (u32 n = 0; n < blocks; ++n) {
    const u32 b = SkipBlock(rig.dut(s), n);
    for (u32 p = 0; p < rig.params.pages_per_block; ++p)
      ASSERT_EQ(rig.dut(s).page(b, p), ImagePage(rig, image, n, p))
          << "socket " << s << " image block " << n << " (device block " << b << ") page " << p;
  }
}

}  // namespace pv_test
