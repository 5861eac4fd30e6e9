// The device the job runs on, as the host knows it from the device definition, and the simulated
// NAND device that stands in for it in each socket.
#pragma once

#include <string>
#include <vector>

#include "hostif/device_records.h"
#include "hostif/types.h"
#include "platform/sim/nand_device.h"

namespace nandprog {

struct Geometry {
  std::string name;
  u32 blocks = 0;        // device blocks
  u32 image_blocks = 0;  // blocks the image may occupy
  u32 pages_per_block = 0;
  u32 main_words = 0;  // bus words per page
  u32 spare_words = 0;
  u32 bus_width = 8;
  u32 max_bad = 0;
  u32 address_style = 0;
  u16 manufacturer_id = 0;
  u16 device_id = 0;
  // Where the factory marks a bad block: a 0x00 bus word at this spare offset of these pages.
  u32 mark_offset = 0;
  std::vector<u32> mark_pages = {0, 1};
  // The mark clears every spare word of those pages (sim::NandConfig::mark_whole_spare).
  bool mark_whole_spare = false;

  u32 word_bytes() const { return bus_width / 8; }
  u32 main_bytes() const { return main_words * word_bytes(); }
  u32 page_bytes() const { return (main_words + spare_words) * word_bytes(); }
  u64 block_bytes() const { return u64{page_bytes()} * pages_per_block; }
  u64 image_area_bytes() const { return block_bytes() * image_blocks; }
  u64 device_bytes() const { return block_bytes() * blocks; }
  // Address cycles of the address style: columns then rows.
  u32 column_cycles() const;
  u32 row_cycles() const;
  // Large-page devices (two column cycles) read with 0x00, address, 0x30.
  bool large_page() const { return column_cycles() >= 2; }
  // The same device, whatever its name.
  bool same_device(const Geometry& o) const;

  // The simulated device for one socket.
  sim::NandConfig nand_config() const;
};

// The module's built-in device, read from its device definition (the records the module is
// created from), so the host and the module always agree on the geometry.
Geometry DeviceGeometry();

// The records the module is created from for device `g`: the device definition's, with the
// geometry, bus width and IDs of `g`. The blocks are one sector group (the 64-bit form the
// algorithm takes for a device of any size); the caller adds groups for OTP sectors.
struct DeviceRecords {
  DEVPARMS parms{};
  DEVPINS pins{};
  DEVSECTORGROUPS groups{};
  RirEdurParamsPins params{};
};
DeviceRecords BuildDeviceRecords(const Geometry& g);

// splitmix64: a fast generator whose sequence depends only on the seed.
struct Splitmix {
  u64 state;
  u64 next() {
    u64 z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
};

// A sample image: `blocks` blocks of pseudo-random pages (the same for the same seed) whose
// bad-block mark bytes are 0xFF, as a real image for a good block carries them.
std::vector<u8> SampleImage(const Geometry& g, u32 blocks, u32 seed);

}  // namespace nandprog
