#include "platform/sim/board.h"

namespace sim {

Board::Board()
    : memctl_(std::make_unique<RegisterFile>(map::kImmr, 0x200)),
      fpga(std::make_unique<RegisterFile>(map::kFpgaBase, map::kFpgaSize)),
      mass_storage(std::make_unique<RegisterFile>(map::kMassStorage,
                                                  map::kMassStorageExtraEnd - map::kMassStorage)),
      counter(std::make_unique<RegisterFile>(map::kCounter, 4)) {
  router_.map(map::kImmr, 0x200, memctl_.get(), "memory controller");
  router_.map(map::kFpgaBase, map::kFpgaSize, fpga.get(), "FPGA");
  router_.map(map::kMassStorage, map::kMassStorageExtraEnd - map::kMassStorage,
              mass_storage.get(), "mass storage");
  router_.map(map::kCounter, 4, counter.get(), "counter");
  set_board_type(1);
}

Board::~Board() { uninstall(); }

void Board::install() {
  hw::set_bus(&router_);
  hw::set_special_regs(&spr_);
  installed_ = true;
}

void Board::uninstall() {
  if (!installed_) return;
  if (hw::current_bus() == &router_) hw::set_bus(nullptr);
  hw::set_special_regs(nullptr);
  installed_ = false;
}

void Board::set_board_type(int type, u32 ws, bool patch) {
  const u32 fpga_br = map::kFpgaBase | 0x1;  // base address with the valid flag
  const u32 other_br = 0xFE000001u;          // boot flash, outside the FPGA range
  const u32 opt = 0xFFFF0000u | ((ws & 0xF) << 4) | (patch ? 0x8000u : 0u);
  const u32 plain_opt = 0xFF000000u | (8u << 4);
  switch (type) {
    case 1:
      set_memctl(map::kBR3, fpga_br);
      set_memctl(map::kOR3, opt);
      set_memctl(map::kBR0, other_br);
      set_memctl(map::kOR0, plain_opt);
      break;
    case 2:
      set_memctl(map::kBR3, other_br);
      set_memctl(map::kOR3, plain_opt);
      set_memctl(map::kBR0, fpga_br);
      set_memctl(map::kOR0, opt);
      break;
    default:
      set_memctl(map::kBR3, other_br);
      set_memctl(map::kOR3, plain_opt);
      set_memctl(map::kBR0, other_br);
      set_memctl(map::kOR0, plain_opt);
      break;
  }
}

u32 Board::memctl(u32 addr) const { return const_cast<RegisterFile&>(*memctl_).read(addr, 4); }
void Board::set_memctl(u32 addr, u32 value) { memctl_->write(addr, value, 4); }

}  // namespace sim
