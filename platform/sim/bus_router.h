// The simulated controller bus: sends each access to the device mapped at its address.
// An access to an address no device claims is a fault in the module and aborts the run.
#pragma once

#include <string>
#include <vector>

#include "hw/reg.h"

namespace sim {

// A device on the bus: the same interface as the bus itself, with `a` the full bus address.
// The repeated-port and copy transfers default to loops of single accesses; devices with a
// faster path override them.
using BusDevice = hw::IBus;

class BusRouter : public hw::IBus {
 public:
  void map(u32 base, u32 size, BusDevice* dev, std::string name);
  void unmap(BusDevice* dev);

  u32 read(hw::Addr a, unsigned width) override;
  void write(hw::Addr a, u32 value, unsigned width) override;
  void write_repeat8(hw::Addr a, const u8* src, std::size_t n, unsigned width) override;
  void write_repeat16(hw::Addr a, const u16* src, std::size_t n) override;
  void read_repeat8(hw::Addr a, u8* dst, std::size_t n, unsigned width) override;
  void read_repeat16(hw::Addr a, u16* dst, std::size_t n) override;
  void write_repeat16_be(hw::Addr a, const u8* src, std::size_t n) override;
  void read_repeat16_be(hw::Addr a, u8* dst, std::size_t n) override;
  u32 compare_repeat8(hw::Addr cmp, hw::Addr port, const u8* src, std::size_t n,
                      unsigned width) override;
  u32 compare_repeat16_be(hw::Addr cmp, hw::Addr port, const u8* src, std::size_t n) override;
  u32 compare_capture(hw::Addr cmp, hw::Addr port, const hw::Addr latched[4], const u8* src,
                      std::size_t n, unsigned item_bytes, u16* flags, u16* values) override;
  void write_words_be(hw::Addr a, const u8* src, std::size_t words) override;
  void read_words_be(hw::Addr a, u8* dst, std::size_t words) override;

  u64 accesses() const { return accesses_; }

 private:
  struct Range {
    u32 base;
    u32 size;
    BusDevice* dev;
    std::string name;
  };
  // The device of the last access is checked first: register code runs in one window at a time.
  BusDevice& find(u32 a, unsigned width, const char* what) {
    ++accesses_;
    if (a - last_base_ < last_size_) return *last_dev_;
    return find_range(a, width, what);
  }
  BusDevice& find_range(u32 a, unsigned width, const char* what);
  void forget_last() {
    last_ = nullptr;
    last_base_ = last_size_ = 0;
    last_dev_ = nullptr;
  }
  // The device that holds both addresses (or the whole range), or null when they lie apart.
  BusDevice* find_both(u32 a, u32 b, const char* what);
  std::vector<Range> ranges_;
  const Range* last_ = nullptr;
  u32 last_base_ = 0, last_size_ = 0;  // last_'s window; size 0 while last_ is null
  BusDevice* last_dev_ = nullptr;
  u64 accesses_ = 0;
};

// Plain storage: every register reads back what was last written (0 at first). Byte addressed;
// multi-byte accesses are big-endian, as on the controller.
class RegisterFile : public BusDevice {
 public:
  RegisterFile(u32 base, u32 size) : base_(base), bytes_(size, 0) {}
  u32 read(u32 a, unsigned width) override;
  void write(u32 a, u32 value, unsigned width) override;

 private:
  u32 base_;
  std::vector<u8> bytes_;
};

}  // namespace sim
