/*
 * Finds the device whose window holds an address and forwards the access with the full address
 * unchanged. Transfers on one port need one lookup; those that touch several addresses go to a
 * device's own routine only if find_both places them in the same window, and otherwise to the base
 * class. The window of the last search is cached, so map and unmap must drop it. RegisterFile is a
 * big-endian byte store that can fill such a window.
 */
#include "platform/sim/bus_router.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace sim {

void BusRouter::map(u32 base, u32 size, BusDevice* dev, std::string name) {
  ranges_.push_back({base, size, dev, std::move(name)});
  // Smaller windows first, so a device mapped inside another one's window takes precedence.
  std::stable_sort(ranges_.begin(), ranges_.end(),
                   [](const Range& x, const Range& y) { return x.size < y.size; });
  // Inserting and sorting move the elements, so last_ could point at the wrong Range or at freed
  // memory.
  forget_last();
}

void BusRouter::unmap(BusDevice* dev) {
  std::erase_if(ranges_, [dev](const Range& r) { return r.dev == dev; });
  forget_last();
}

BusDevice& BusRouter::find_range(u32 a, unsigned width, const char* what) {
  for (const Range& r : ranges_) {
    // Unsigned subtraction tests both ends, as an address below the base wraps to a large value.
    // With base 0x1000 and size 0x200, 0x11FF gives 0x1FF and matches, while 0x1200 does not.
    if (a - r.base < r.size) {
      last_ = &r;
      last_base_ = r.base;
      last_size_ = r.size;
      last_dev_ = r.dev;
      return *r.dev;
    }
  }
  std::fprintf(stderr, "sim: %s of %u bytes at unmapped bus address 0x%08X\n", what, width, a);
  std::abort();
}

u32 BusRouter::read(hw::Addr a, unsigned width) { return find(a, width, "read").read(a, width); }
void BusRouter::write(hw::Addr a, u32 value, unsigned width) {
  find(a, width, "write").write(a, value, width);
}
void BusRouter::write_repeat8(hw::Addr a, const u8* src, std::size_t n, unsigned width) {
  find(a, width, "write").write_repeat8(a, src, n, width);
}
void BusRouter::write_repeat16(hw::Addr a, const u16* src, std::size_t n) {
  find(a, 2, "write").write_repeat16(a, src, n);
}
void BusRouter::read_repeat8(hw::Addr a, u8* dst, std::size_t n, unsigned width) {
  find(a, width, "read").read_repeat8(a, dst, n, width);
}
void BusRouter::read_repeat16(hw::Addr a, u16* dst, std::size_t n) {
  find(a, 2, "read").read_repeat16(a, dst, n);
}

BusDevice* BusRouter::find_both(u32 a, u32 b, const char* what) {
  BusDevice& dev = find(a, 1, what);
  // find() leaves last_ on the window it used, whether from the cache or from a search, so b can
  // be tested against it without a second lookup.
  const Range* r = last_;
  return b - r->base < r->size ? &dev : nullptr;
}

void BusRouter::write_repeat16_be(hw::Addr a, const u8* src, std::size_t n) {
  find(a, 2, "write").write_repeat16_be(a, src, n);
}
void BusRouter::read_repeat16_be(hw::Addr a, u8* dst, std::size_t n) {
  find(a, 2, "read").read_repeat16_be(a, dst, n);
}
u32 BusRouter::compare_repeat8(hw::Addr cmp, hw::Addr port, const u8* src, std::size_t n,
                               unsigned width) {
  if (BusDevice* dev = find_both(cmp, port, "write"))
    return dev->compare_repeat8(cmp, port, src, n, width);
  return IBus::compare_repeat8(cmp, port, src, n, width);
}
u32 BusRouter::compare_repeat16_be(hw::Addr cmp, hw::Addr port, const u8* src, std::size_t n) {
  if (BusDevice* dev = find_both(cmp, port, "write"))
    return dev->compare_repeat16_be(cmp, port, src, n);
  return IBus::compare_repeat16_be(cmp, port, src, n);
}
u32 BusRouter::compare_capture(hw::Addr cmp, hw::Addr port, const hw::Addr latched[4],
                               const u8* src, std::size_t n, unsigned item_bytes, u16* flags,
                               u16* values) {
  BusDevice* dev = find_both(cmp, port, "write");
  // The four latched registers must lie in the same window as well; the first that does not ends
  // the loop and selects the fallback.
  for (int k = 0; dev && k < 4; ++k)
    if (find_both(cmp, latched[k], "read") != dev) dev = nullptr;
  if (dev) return dev->compare_capture(cmp, port, latched, src, n, item_bytes, flags, values);
  return IBus::compare_capture(cmp, port, latched, src, n, item_bytes, flags, values);
}
void BusRouter::write_words_be(hw::Addr a, const u8* src, std::size_t words) {
  // With no words, the last address computed below would be a - 1.
  if (words == 0) return;
  if (BusDevice* dev = find_both(a, static_cast<u32>(a + 4 * words - 1), "write"))
    dev->write_words_be(a, src, words);
  else
    IBus::write_words_be(a, src, words);
}
void BusRouter::read_words_be(hw::Addr a, u8* dst, std::size_t words) {
  if (words == 0) return;
  if (BusDevice* dev = find_both(a, static_cast<u32>(a + 4 * words - 1), "read"))
    dev->read_words_be(a, dst, words);
  else
    IBus::read_words_be(a, dst, words);
}

u32 RegisterFile::read(u32 a, unsigned width) {
  u32 off = a - base_;
  u32 v = 0;
  // The first byte is the most significant. Reading stops at the end of the array, so a 4-byte
  // read with two bytes left returns those two as a 16-bit value.
  for (unsigned i = 0; i < width && off + i < bytes_.size(); ++i) v = (v << 8) | bytes_[off + i];
  return v;
}

void RegisterFile::write(u32 a, u32 value, unsigned width) {
  u32 off = a - base_;
  for (unsigned i = 0; i < width; ++i) {
    // For a 4-byte write of 0x12345678, i = 0 shifts by 24 and stores 0x12; bytes outside the
    // array are ignored.
    if (off + i < bytes_.size()) bytes_[off + i] = static_cast<u8>(value >> (8 * (width - 1 - i)));
  }
}

}  // namespace sim
