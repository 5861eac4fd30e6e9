// The simulated programmer board: the controller's memory controller and special registers and
// the devices on its bus. `install()` makes it the bus the module's registers reach.
#pragma once

#include <memory>

#include "platform/sim/bus_router.h"
#include "platform/sim/memory_map.h"

namespace sim {

// Special register 638 (internal memory map base) and the processor version.
class SpecialRegs : public hw::ISpecialRegs {
 public:
  u32 immr = map::kImmr;
  u32 pvr_value = 0x00500000;  // 16-byte cache lines
  u32 spr(int n) override { return n == 638 ? immr : 0; }
  u32 pvr() override { return pvr_value; }
};

class Board {
 public:
  Board();
  ~Board();
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;

  // Makes this board the bus and special registers the module uses (and undoes it on
  // destruction).
  void install();
  void uninstall();

  // Board type as the memory controller shows it: 1 FPGA on chip select 3, 2 on chip select 0,
  // 0 neither. `ws` goes into bits 4-7 of the FPGA chip select's option register; `patch` sets
  // option bit 15.
  void set_board_type(int type, u32 ws = 3, bool patch = false);
  u32 memctl(u32 addr) const;
  void set_memctl(u32 addr, u32 value);

  BusRouter& router() { return router_; }
  SpecialRegs& special() { return spr_; }

 private:
  BusRouter router_;
  SpecialRegs spr_;
  std::unique_ptr<RegisterFile> memctl_;
  bool installed_ = false;

 public:
  // Devices still to be modelled are plain storage for now.
  std::unique_ptr<RegisterFile> fpga;
  std::unique_ptr<RegisterFile> mass_storage;
  std::unique_ptr<RegisterFile> counter;
};

}  // namespace sim
