// The simulated programmer FPGA: socket bus, registers, speed-up engine and block RAM.
//
// The window B (0xFA400000, 128 KB) holds the registers the host hands out by index, the NAND
// data ports, the engine registers at B + 0x80 and the memory part at B + 0x10000 (block RAM,
// the engine's address sets, the bit-error memory and the ZV block RAM). Every register that is
// not a port or an engine status reads back what was written.
//
// Socket bus. A write to the gang port is one bus cycle to every socket in the active DUT mask
// (control register bits 12-15): a command while the CLE bit of the pin-control register is set,
// an address while the ALE bit is set, data otherwise. A read of the gang port is one data read
// on those sockets: each socket's word is latched into its read-back register and the result has
// bit s set when socket s's word differs from the compare port in the bits the compare mask
// leaves open (a set mask bit is not compared). With the strobe register at 0xFFFF a write gives
// each socket its own per-socket data register instead of the written value; with strobe bit 3
// (value 8) a read compares each socket with its own per-socket data register. The single port
// reads and writes the read DUT (control bits 8-9) only. The hardware byte swap (control bit 11)
// swaps the bytes of data cycles. An empty socket floats: its reads give 0xFFFF.
//
// The switch registers, pin map, busy-wait delay and ZV pointer registers are storage: the engine
// here runs whatever they hold, and the self-tests find them reading back what was written.
//
// Chip enable of each die pin: in NAND legacy mode (nand-config bit 4) the pin-control bits 0-3
// (a set bit is high), with the external pins enabled (mode bit 14) and the pin's group selected
// the external-pin register, otherwise the host pin level. The device ignores cycles while it is
// not selected or not powered.
#pragma once

#include <array>
#include <vector>

#include "platform/sim/bus_router.h"
#include "platform/sim/memory_map.h"

namespace sim {

class NandDevice;

class Fpga : public BusDevice {
 public:
  static constexpr u16 kFloating = 0xFFFF;

  Fpga();

  // ---- identity ----
  void set_version(u16 version, u8 revision);
  u16 version() const { return version_; }
  u8 revision() const { return revision_; }
  bool has_engine() const;       // the accelerated and ZV FPGAs
  bool has_zv() const;           // block RAM moved, mass storage
  bool has_bit_err_mem() const;  // bit-error memory and 8-bit counters

  // ---- what the board connects ----
  void attach(int socket, NandDevice* dev);  // null: an empty socket
  NandDevice* device(int socket) const { return dev_[socket]; }
  void host_pin(u32 pin, u32 level);
  u32 host_pin_level(u32 pin) const;
  // The pins the host assigned to ALE and CLE; their pin-control bits are 1 << (pin - 160).
  void pin_group(u32 ale_pin, u32 cle_pin);
  u16 dut_mask() const;
  void set_dut_mask(u16 mask);
  // Passes every die pin's chip-enable level to the devices again (after a power change).
  void refresh_chip_enables();

  // ---- register view for tests (no side effects) ----
  u32 reg(u32 offset, unsigned width = 4) const;
  void set_reg(u32 offset, u32 value, unsigned width = 4);
  u8* ram(u32 offset) { return &ram_[offset - map::kRamBase]; }  // offset from B, >= 0x10000

  // ---- fault injection ----
  // The bits of `mask` in the 32-bit word at bus address `addr` (registers or memory) stay at
  // `high` whatever is written.
  void inject_stuck_bits(u32 addr, u32 mask, bool high);
  void clear_stuck_bits() { stuck_.clear(); }
  // The engine never becomes idle, not even on reset.
  void set_engine_stuck_busy(bool on) { engine_stuck_busy_ = on; }
  // Control-register reads for which the engine stays busy after a start.
  u32 engine_busy_polls = 0;
  // Busy polls the engine waits for a socket before it gives up on it (socket time-out).
  u32 engine_timeout_polls = 100000;
  u64 engine_starts() const { return engine_starts_; }

  // ---- mass-storage side ----
  // The ZV block RAM at `byte_addr` (modulo its size) takes `n` bytes.
  void zv_bram_write(u32 byte_addr, const u8* src, std::size_t n);
  u32 ms_bram_addr() const { return reg(map::kSmMsBramAddr); }
  void set_ms_bram_addr(u32 v) { set_reg(map::kSmMsBramAddr, v); }

  // ---- BusDevice ----
  u32 read(u32 a, unsigned width) override;
  void write(u32 a, u32 value, unsigned width) override;
  void write_repeat8(u32 a, const u8* src, std::size_t n, unsigned width) override;
  void write_repeat16(u32 a, const u16* src, std::size_t n) override;
  void write_repeat16_be(u32 a, const u8* src, std::size_t n) override;
  void read_repeat8(u32 a, u8* dst, std::size_t n, unsigned width) override;
  void read_repeat16(u32 a, u16* dst, std::size_t n) override;
  void read_repeat16_be(u32 a, u8* dst, std::size_t n) override;
  u32 compare_repeat8(u32 cmp, u32 port, const u8* src, std::size_t n, unsigned width) override;
  u32 compare_repeat16_be(u32 cmp, u32 port, const u8* src, std::size_t n) override;
  u32 compare_capture(u32 cmp, u32 port, const u32 latched[4], const u8* src, std::size_t n,
                      unsigned item_bytes, u16* flags, u16* values) override;
  void write_words_be(u32 a, const u8* src, std::size_t words) override;
  void read_words_be(u32 a, u8* dst, std::size_t words) override;

 private:
  enum class Cycle { Command, Address, Data };
  struct Stuck {
    u32 offset;  // from B, 4-aligned
    u32 mask;
    bool high;
  };
  // One bit error found by the last compare: socket, byte offset in the page, bits.
  struct BitErr {
    u32 offset;
    u32 bits;
  };

  // storage
  u32 load(u32 offset, unsigned width) const;
  void store(u32 offset, u32 value, unsigned width);
  void apply_stuck(u32 begin, u32 end);
  u8* bytes(u32 offset);
  const u8* bytes(u32 offset) const;
  [[noreturn]] void hole(u32 a, const char* what) const;

  // socket bus
  Cycle cycle_kind() const;
  bool dut_on(int s) const { return (load(map::kCtrl - map::kFpgaBase, 2) >> (12 + s)) & 1; }
  bool byte_swap() const { return load(map::kCtrl - map::kFpgaBase, 2) & 0x0800; }
  u16 strobe() const { return static_cast<u16>(load(map::kStrobe - map::kFpgaBase, 2)); }
  u16 dut_data(int s) const;
  void latch(int s, u16 w);
  int read_dut() const;
  void deliver(int s, Cycle kind, u16 w);
  u16 socket_read(int s);
  void gang_write(u16 v);
  u16 gang_read();
  bool fast_data_path() const;
  void update_chip_enables();
  u64 ce_inputs() const;
  bool pin_asserted(int s, u32 pin) const;
  void data_block_to(int s, const u8* src, std::size_t n, unsigned bytes_per_item);
  // Reads n items from socket s; returns the last word the socket drove.
  u16 data_block_from(int s, u8* dst, std::size_t n, unsigned bytes_per_item);
  // The same reads as data_block_from into scratch_, with the bytes left in the device where it
  // holds them (valid until the next call on the socket's device).
  const u8* socket_data_view(int s, std::size_t n, unsigned bytes_per_item);
  u16 compare_socket(int s, const u8* src, std::size_t n, unsigned bytes_per_item, u16 mask);

  // engine
  void engine_ctrl_write(u32 v);
  u32 engine_ctrl_read();
  void engine_reset();
  void engine_run(u32 start_bits);
  bool engine_program(int s, const u8* data, u32 words, bool x16, const u32* addr_words,
                      u32 addr_bytes);
  // Bit errors of socket s against `data`, or -1 on a time-out.
  long engine_compare(int s, const u8* data, u32 words, bool x16, const u32* addr_words,
                      u32 addr_bytes, bool two_byte, std::vector<BitErr>* errs);
  bool wait_ready(NandDevice* d) const;
  void send_address(NandDevice* d, int s, const u32* addr_words, u32 addr_bytes);
  void sector_table();

  u16 version_ = 0xF110;
  u8 revision_ = 6;
  std::array<NandDevice*, 4> dev_{};
  std::vector<u8> regs_;
  std::vector<u8> ram_;
  std::vector<std::pair<u32, u32>> host_pins_;  // pin, level (unlisted pins are high)
  u32 ale_mask_ = 1u << (188 - 160);
  u32 cle_mask_ = 1u << (189 - 160);
  // Chip-enable state passed to each socket's device, per die pin.
  std::array<std::vector<std::pair<u32, bool>>, 4> ce_state_;
  std::vector<Stuck> stuck_;
  bool engine_stuck_busy_ = false;
  u32 engine_busy_left_ = 0;
  u64 engine_starts_ = 0;
  std::array<std::vector<BitErr>, 4> bit_errs_;
  std::vector<u8> scratch_, page_;
  std::vector<u16> scratch16_;
  std::vector<u16> capture_words_[4];  // compare_capture: the words of a differing socket
};

}  // namespace sim
