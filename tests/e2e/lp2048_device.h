// The 2048 + 64-byte, 8-bit device of the table-page jobs, shrunk for a job of a few seconds.
#pragma once

#include <filesystem>

#include "tools/nandprog/job.h"

namespace e2e {

inline nandprog::Geometry Lp2048Device(u32 blocks = 128) {
  nandprog::Geometry g =
      nandprog::ReadDeviceFile(std::filesystem::path(nandprog::DefaultParamsFile()).parent_path() /
                               "devices" / "lp2048x8.device");
  g.blocks = g.image_blocks = blocks;
  g.pages_per_block = 4;
  g.max_bad = 16;
  return g;
}

}  // namespace e2e
