/*
 * Wires the simulated devices to one bus router and keeps the sockets, supplies and chip-select
 * registers in step with them. The router and the FPGA hold plain pointers to parts of the board,
 * so the destructor uninstalls the bus and a device is detached before it is destroyed. Host calls
 * end in the FPGA's pins and DUT mask or in the power state of the devices.
 */
#include "platform/sim/board.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace sim {

Board::Board() : memctl_(map::kImmr, 0x200), ms_(fpga_) {
  router_.map(map::kImmr, 0x200, &memctl_, "memory controller");
  router_.map(map::kFpgaBase, map::kFpgaSize, &fpga_, "FPGA");
  router_.map(MassStorage::kBase, MassStorage::kSize, &ms_, "mass storage");
  router_.map(map::kCounter, 4, &counter_, "counter");
  set_board_type(1);
  fpga_.set_version(0xF116, 6);
  fpga_.set_dut_mask(0xF);
}

Board::~Board() { uninstall(); }

void Board::install() {
  hw::set_bus(&router_);
  hw::set_special_regs(&spr_);
  installed_ = true;
}

void Board::uninstall() {
  if (!installed_) return;
  // A bus that someone else has set since install() is left in place.
  if (hw::current_bus() == &router_) hw::set_bus(nullptr);
  hw::set_special_regs(nullptr);
  installed_ = false;
}

void Board::set_board_type(int type, u32 ws, bool patch) {
  const u32 fpga_br = map::kFpgaBase | 0x1;  // base address with the valid flag
  const u32 other_br = 0xFE000001u;          // boot flash, outside the FPGA range
  // With ws 3 this gives 0xFFFF0030, and 0xFFFF8030 with patch set.
  const u32 opt = 0xFFFF0000u | ((ws & 0xF) << 4) | (patch ? 0x8000u : 0u);
  const u32 plain_opt = 0xFF000000u | (8u << 4);
  // A type other than 1 or 2 leaves both chip selects on the non-FPGA address.
  const bool cs3 = type == 1, cs0 = type == 2;
  set_memctl(map::kBR3, cs3 ? fpga_br : other_br);
  set_memctl(map::kOR3, cs3 ? opt : plain_opt);
  set_memctl(map::kBR0, cs0 ? fpga_br : other_br);
  set_memctl(map::kOR0, cs0 ? opt : plain_opt);
}

u32 Board::memctl(u32 addr) const { return const_cast<RegisterFile&>(memctl_).read(addr, 4); }
void Board::set_memctl(u32 addr, u32 value) { memctl_.write(addr, value, 4); }

// ---- sockets ----------------------------------------------------------------------------------

NandDevice& Board::insert(int dut, const NandConfig& cfg) {
  // Detached before the old device is destroyed, since the FPGA keeps a raw pointer to it.
  fpga_.attach(dut, nullptr);
  sockets_[dut].reset();
  // An x8 device with 2048+64 words and an x16 one with 1024+32 both come to 2112 bytes and share
  // a store.
  const std::size_t page_bytes =
      std::size_t{cfg.main_words + cfg.spare_words} * (cfg.bus_width / 8);
  auto store = std::find_if(stores_.begin(), stores_.end(),
                            [&](const auto& s) { return s->page_bytes() == page_bytes; });
  if (store == stores_.end())
    store = stores_.insert(stores_.end(), std::make_shared<PageStore>(page_bytes));
  sockets_[dut] = std::make_unique<NandDevice>(cfg, *store);
  // Powered before attach(), which at once passes the current chip-enable levels to the device.
  if (supplies_[static_cast<int>(Supply::Vcc)] > 0) sockets_[dut]->set_power(true);
  fpga_.attach(dut, sockets_[dut].get());
  return *sockets_[dut];
}

void Board::insert_all(const NandConfig& cfg) {
  for (int s = 0; s < 4; ++s) insert(s, cfg);
}

void Board::remove(int dut) {
  fpga_.attach(dut, nullptr);
  sockets_[dut].reset();
}

NandDevice& Board::dut(int dut) {
  if (!sockets_[dut]) {
    std::fprintf(stderr, "sim: DUT %d is an empty socket\n", dut);
    std::abort();
  }
  return *sockets_[dut];
}

void Board::connect_stream(host::SimHost& host) {
  ms_.set_source([&host](u8* dst, std::size_t n) -> std::size_t {
    const std::size_t size = host.image_bytes();
    const u64 pos = host.stream.position;
    // With 1000 bytes, position 900 and n 200 this is 100; the position still moves to 1100, so
    // the next load gets 0 bytes.
    const std::size_t got = pos < size ? std::min<std::size_t>(n, size - pos) : 0;
    if (got) std::memcpy(dst, host.image_data() + pos, got);
    host.stream.position = pos + n;
    return got;
  });
}

// ---- host hardware ----------------------------------------------------------------------------

void Board::supply(Supply which, u32 level, u32) {
  const int i = static_cast<int>(which);
  const bool was_on = supplies_[i] > 0;
  supplies_[i] = level;
  // Only Vcc going on or off concerns the devices; a change from one non-zero level to another is
  // just recorded.
  if (which != Supply::Vcc || was_on == (level > 0)) return;
  for (auto& d : sockets_)
    if (d) d->set_power(level > 0);
  // Makes the FPGA forget the levels it has sent, so each device is told its chip enables again
  // after the power change.
  fpga_.refresh_chip_enables();
}

void Board::host_pin(u32 pin, u32 level) { fpga_.host_pin(pin, level); }

void Board::pin_group(u32, u32, u32, u32 ale, u32 cle) { fpga_.pin_group(ale, cle); }

void Board::socket_state(u32 socket, u32 state) {
  if (socket < 1 || socket > 4) return;
  // Socket 1 is bit 3 (DUT 3) and socket 4 is bit 0.
  const u32 bit = 1u << (4 - socket);
  const u16 mask = fpga_.dut_mask();
  if (state == 4) fpga_.set_dut_mask(static_cast<u16>(mask & ~bit));
  if (state == 1 && !(failed_ & bit)) fpga_.set_dut_mask(static_cast<u16>(mask | bit));
}

void Board::sockets_failed(u32 dut_mask) {
  failed_ |= dut_mask & 0xF;
  fpga_.set_dut_mask(static_cast<u16>(fpga_.dut_mask() & ~dut_mask));
}

}  // namespace sim
