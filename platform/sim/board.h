// The simulated programmer board: the controller's memory controller and special registers, the
// FPGA with its speed-up engine, the mass-storage unit, the free-running counter and four sockets
// of NAND devices. `install()` makes it the bus the module's registers reach; attached to a
// SimHost (`host.attach_hardware(&board)`) it takes the host's supply, pin and socket calls.
//
// Sockets are numbered as DUTs 0-3 (DUT s is host socket 4 - s); a socket without a device is
// empty. All four DUTs start in the FPGA's active DUT mask.
#pragma once

#include <array>
#include <memory>

#include "platform/host/sim_host.h"
#include "platform/sim/bus_router.h"
#include "platform/sim/fpga.h"
#include "platform/sim/mass_storage.h"
#include "platform/sim/memory_map.h"
#include "platform/sim/nand_device.h"
#include "platform/sim/page_store.h"

namespace sim {

// Special register 638 (internal memory map base) and the processor version.
class SpecialRegs : public hw::ISpecialRegs {
 public:
  u32 immr = map::kImmr;
  u32 pvr_value = 0x00500000;  // 16-byte cache lines
  u32 spr(int n) override { return n == 638 ? immr : 0; }
  u32 pvr() override { return pvr_value; }
};

class Board : public host::HostHardware {
 public:
  Board();
  ~Board() override;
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

  // FPGA version and revision as the version register shows them (default 0xF116, revision 6).
  void set_fpga_version(u16 version, u8 revision) { fpga_.set_version(version, revision); }

  // ---- sockets ----
  // Puts a new device into DUT `dut` (replacing what was there) and returns it. The board's
  // devices of one page size share one page store: pages of equal contents, in any socket, take
  // their memory once.
  NandDevice& insert(int dut, const NandConfig& cfg = {});
  void insert_all(const NandConfig& cfg = {});
  void remove(int dut);  // leaves the socket empty
  NandDevice* device(int dut) { return sockets_[dut].get(); }
  NandDevice& dut(int dut);  // the device in an occupied socket

  // Mass-storage loads read the host's image from its stream position on and advance it.
  void connect_stream(host::SimHost& host);

  // ---- host hardware ----
  void supply(Supply which, u32 level, u32 settle) override;
  void host_pin(u32 pin, u32 level) override;
  void pin_group(u32 group, u32 we, u32 oe, u32 ale, u32 cle) override;
  void socket_state(u32 socket, u32 state) override;
  void sockets_failed(u32 dut_mask) override;
  u32 supply_level(Supply which) const { return supplies_[static_cast<int>(which)]; }
  // DUTs the host took out after a socket failure; socket_state does not bring them back.
  u32 failed_duts() const { return failed_; }
  void clear_failed_duts() { failed_ = 0; }

  BusRouter& router() { return router_; }
  SpecialRegs& special() { return spr_; }
  Fpga& fpga() { return fpga_; }
  MassStorage& mass_storage() { return ms_; }
  Counter& counter() { return counter_; }

 private:
  BusRouter router_;
  SpecialRegs spr_;
  RegisterFile memctl_;
  Fpga fpga_;
  MassStorage ms_;
  Counter counter_;
  std::vector<std::shared_ptr<PageStore>> stores_;  // before the devices that use them
  std::array<std::unique_ptr<NandDevice>, 4> sockets_;
  u32 supplies_[3] = {};
  u32 failed_ = 0;
  bool installed_ = false;
};

}  // namespace sim
