/*
 * Converts one device description between the forms the job needs. DeviceGeometry reads the
 * built-in device records into a Geometry, and BuildDeviceRecords goes the other way, laying a
 * Geometry over a copy of those records. nand_config describes the same device to the simulator,
 * with AddressCycles as the one place that maps an address style to cycle counts. The job compares
 * geometries with same_device to decide whether it must supply its own records.
 */
#include "tools/nandprog/geometry.h"

#include <cstring>

#include "entry/device_definition.h"

namespace nandprog {

namespace {

// Column and row address cycles of each address style.
void AddressCycles(u32 style, u32& column, u32& row) {
  // Style 0 gives 1 + 2 = 3 address cycles; a style not listed falls to the default, 2 + 3 = 5.
  switch (style) {
    case 0:
      column = 1, row = 2;
      break;
    case 1:
      column = 1, row = 3;
      break;
    case 2:
    case 4:
      column = 2, row = 2;
      break;
    default:
      column = 2, row = 3;
      break;
  }
}

}  // namespace

u32 Geometry::column_cycles() const {
  u32 column = 0, row = 0;
  AddressCycles(address_style, column, row);
  return column;
}

u32 Geometry::row_cycles() const {
  u32 column = 0, row = 0;
  AddressCycles(address_style, column, row);
  return row;
}

// Page order in mark_pages counts: {0, 1} and {1, 0} compare as different devices.
bool Geometry::same_device(const Geometry& o) const {
  return blocks == o.blocks && image_blocks == o.image_blocks &&
         pages_per_block == o.pages_per_block && main_words == o.main_words &&
         spare_words == o.spare_words && bus_width == o.bus_width && max_bad == o.max_bad &&
         address_style == o.address_style && manufacturer_id == o.manufacturer_id &&
         device_id == o.device_id && mark_offset == o.mark_offset && mark_pages == o.mark_pages &&
         mark_whole_spare == o.mark_whole_spare;
}

sim::NandConfig Geometry::nand_config() const {
  sim::NandConfig c;
  c.main_words = main_words;
  c.spare_words = spare_words;
  c.pages_per_block = pages_per_block;
  c.blocks_per_die = blocks;
  c.dies = 1;
  c.bus_width = bus_width;
  AddressCycles(address_style, c.column_cycles, c.row_cycles);
  c.id = {manufacturer_id, device_id};
  c.mark_offset = mark_offset;
  c.mark_pages = mark_pages;
  c.mark_whole_spare = mark_whole_spare;
  // Command counts stay exact; a short trace keeps a whole job's memory small.
  c.trace_limit = std::size_t{1} << 14;
  return c;
}

Geometry DeviceGeometry() {
  const RirEdurParamsPins& p = device::alg_params;
  Geometry g;
  g.name = device::kDeviceName;
  g.blocks = p.blocks;
  g.image_blocks = p.image_blocks;
  g.pages_per_block = p.pages_per_block;
  g.main_words = p.main_size;
  g.spare_words = p.spare_size;
  // Every width other than 16 is taken as 8, so word_bytes() is 1 or 2.
  g.bus_width = device::_parms.data_width == 16 ? 16 : 8;
  g.max_bad = p.max_bad_blocks;
  g.address_style = p.address_style;
  g.manufacturer_id = device::_parms.manufacturer_id;
  g.device_id = device::_parms.device_id;
  // The mark fields keep their defaults: offset 0, pages 0 and 1.
  return g;
}

DeviceRecords BuildDeviceRecords(const Geometry& g) {
  DeviceRecords r;
  // Copy first, then override: fields without a counterpart in Geometry keep the built-in values.
  r.parms = device::_parms;
  r.pins = device::_pins;
  r.params = device::alg_params;
  r.parms.manufacturer_id = g.manufacturer_id;
  r.parms.device_id = g.device_id;
  r.parms.data_width = static_cast<u8>(g.bus_width);
  r.parms.num_sectors = g.blocks;
  r.params.blocks = g.blocks;
  r.params.image_blocks = g.image_blocks;
  r.params.pages_per_block = g.pages_per_block;
  r.params.max_bad_blocks = g.max_bad;
  r.params.main_size = g.main_words;
  r.params.spare_size = g.spare_words;
  r.params.address_style = g.address_style;
  // Group size is in bus words, spare included: 64 pages of 2048 + 64 words give 135168. The job
  // multiplies it by image_blocks to find where the OTP groups start.
  r.groups.group[0] = {0, u64{g.pages_per_block} * (g.main_words + g.spare_words), g.image_blocks};
  r.groups.num_groups = 1;
  return r;
}

std::vector<u8> SampleImage(const Geometry& g, u32 blocks, u32 seed) {
  const std::size_t page = g.page_bytes();
  std::vector<u8> img(static_cast<std::size_t>(g.block_bytes()) * blocks);
  Splitmix rng{seed};
  std::size_t i = 0;
  for (; i + 8 <= img.size(); i += 8) {
    const u64 v = rng.next();
    std::memcpy(&img[i], &v, 8);
  }
  // A tail shorter than 8 bytes takes one draw per byte.
  for (; i < img.size(); ++i) img[i] = static_cast<u8>(rng.next());
  // mark_offset counts words: on an 8-bit bus with 2048 main words, offset 5 is byte 2053 of the
  // page.
  const std::size_t mark = g.main_bytes() + std::size_t{g.mark_offset} * g.word_bytes();
  // Every page gets the 0xFF word, not just those in mark_pages. The offset must lie within the
  // spare area to stay inside the page.
  for (std::size_t at = 0; at + page <= img.size(); at += page)
    std::memset(&img[at + mark], 0xFF, g.word_bytes());
  return img;
}

}  // namespace nandprog
