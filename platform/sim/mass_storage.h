// The simulated mass-storage unit at 0xFA800218: streams the image from the host into the ZV
// FPGA's block RAM in 512-byte pages.
//
// Control register bits: 10 busy, 11-13 errors, 14 buffer select, 17 start, 23 address wrap,
// 24-29 pages - 1, 31 block-RAM multiplexer. A start loads (pages) x 512 bytes from the stream
// source: with address wrap at the unit's block-RAM address (the FPGA register at B + 0x250
// holds twice the byte address), which runs on with the load; without it into the half of 8192
// bytes that the buffer select names. The further registers up to 0xFA80024F are plain storage.
#pragma once

#include <functional>
#include <vector>

#include "platform/sim/bus_router.h"

namespace sim {

class Fpga;

class MassStorage : public BusDevice {
 public:
  static constexpr u32 kBase = 0xFA800218u;
  static constexpr u32 kSize = 0xFA800250u - kBase;
  static constexpr u32 kBusy = 1u << 10;
  static constexpr u32 kErrors = 7u << 11;
  static constexpr u32 kStart = 1u << 17;

  explicit MassStorage(Fpga& fpga) : fpga_(fpga), regs_(kSize, 0) {}

  // Where loads take their bytes from: fills up to n bytes, returns how many it had. A load the
  // source cannot fill sets error bit 11 (the missing bytes read 0xFF).
  using Source = std::function<std::size_t(u8* dst, std::size_t n)>;
  void set_source(Source src) { source_ = std::move(src); }

  // ---- fault injection and inspection ----
  u32 busy_polls = 0;  // control reads for which a load stays busy
  void set_stuck_busy(bool on) { stuck_busy_ = on; }
  void fail_loads(u32 error_bits) { inject_errors_ = error_bits & kErrors; }  // every load
  u32 pages_loaded() const { return pages_loaded_; }
  u32 loads() const { return loads_; }
  u32 ctrl() const;

  u32 read(u32 a, unsigned width) override;
  void write(u32 a, u32 value, unsigned width) override;

 private:
  void load_pages();
  Fpga& fpga_;
  std::vector<u8> regs_;
  Source source_;
  bool stuck_busy_ = false;
  u32 busy_left_ = 0;
  u32 errors_ = 0;
  u32 inject_errors_ = 0;
  u32 pages_loaded_ = 0;
  u32 loads_ = 0;
  std::vector<u8> buf_;
};

// The free-running 16-bit counter at 0xFA20099C: it advances on every read.
class Counter : public BusDevice {
 public:
  u32 read(u32, unsigned) override { return ++value_; }
  void write(u32, u32, unsigned) override {}
  u16 value() const { return value_; }

 private:
  u16 value_ = 0;
};

}  // namespace sim
