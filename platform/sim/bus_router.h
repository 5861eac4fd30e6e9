// The simulated controller bus: sends each access to the device mapped at its address.
// An access to an address no device claims is a fault in the module and aborts the run.
#pragma once

#include <string>
#include <vector>

#include "hw/reg.h"

namespace sim {

// A device on the bus. `a` is the full bus address.
class BusDevice {
 public:
  virtual ~BusDevice() = default;
  virtual u32 read(u32 a, unsigned width) = 0;
  virtual void write(u32 a, u32 value, unsigned width) = 0;
  // Repeated-port transfers; devices with a faster path override these.
  virtual void write_repeat8(u32 a, const u8* src, std::size_t n, unsigned width) {
    for (std::size_t i = 0; i < n; ++i) write(a, src[i], width);
  }
  virtual void write_repeat16(u32 a, const u16* src, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) write(a, src[i], 2);
  }
  virtual void read_repeat8(u32 a, u8* dst, std::size_t n, unsigned width) {
    for (std::size_t i = 0; i < n; ++i) dst[i] = static_cast<u8>(read(a, width));
  }
  virtual void read_repeat16(u32 a, u16* dst, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) dst[i] = static_cast<u16>(read(a, 2));
  }
};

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

  u64 accesses() const { return accesses_; }

 private:
  struct Range {
    u32 base;
    u32 size;
    BusDevice* dev;
    std::string name;
  };
  BusDevice& find(u32 a, unsigned width, const char* what);
  std::vector<Range> ranges_;
  const Range* last_ = nullptr;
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
