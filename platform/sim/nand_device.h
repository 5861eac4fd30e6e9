// A simulated NAND device in one socket: one or more dies, each on its own chip-enable pin.
//
// The FPGA model drives it cycle by cycle (command, address, data in, data out), or a page at a
// time through the block calls, which have exactly the effect of the single cycles. Storage is
// sparse: a page that is erased, or programmed with nothing but 0xFF, holds no memory. Busy time
// is counted in polls (status reads while busy, or tick() calls), never in wall time.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "hw/types.h"

namespace sim {

struct NandConfig {
  // Geometry, in bus words (bytes on x8, 16-bit words on x16).
  u32 main_words = 4096;
  u32 spare_words = 256;
  u32 pages_per_block = 64;
  u32 blocks_per_die = 2048;
  u32 dies = 1;
  u32 bus_width = 8;  // 8 or 16

  // Address cycles: column cycles then row cycles (row = block * pages_per_block + page).
  u32 column_cycles = 2;
  u32 row_cycles = 3;
  // Rows count from the start of each die instead of the start of the device.
  bool die_relative_rows = false;
  // Chip-enable pin of each die (host pin numbers); a die is selected while its pin is low.
  std::vector<u32> die_ce_pins = {8};

  // Identification: the words output after 0x90 0x00 (manufacturer, device, extra IDs). On x16
  // each ID word is the full 16-bit value.
  std::vector<u16> id = {0x98, 0xAC};

  // Status register: the ready bit, bit 7 set while not write-protected, bit 0 fail.
  u8 ready_mask = 0x40;

  // Busy polls after each operation.
  u32 busy_reset = 1;
  u32 busy_read = 1;
  u32 busy_program = 2;
  u32 busy_erase = 3;

  // Factory bad-block marks: a 0x00 byte (or word) at `mark_offset` bus words into the spare
  // area of each mark page. On x16 with `mark_8bit`, only one byte of the word is 0x00: the high
  // byte when `mark_lane_high`, else the low byte.
  u32 mark_offset = 0;
  std::vector<u32> mark_pages = {0, 1};
  bool mark_8bit = false;
  bool mark_lane_high = false;
  // Bad blocks refuse erase and program (status fail, marks kept).
  bool bad_blocks_refuse = false;

  // OTP area: the command sequence that enters it (empty: no OTP) and its page count.
  std::vector<u8> otp_entry = {};
  u32 otp_pages = 0;

  // What a data read returns when no die is selected or the socket is empty.
  u16 floating = 0xFFFF;
};

// One bus event of the command trace. Data transfers are recorded as one event with a count.
struct NandTraceEvent {
  enum Kind { Command, Address, DataIn, DataOut, Power, ChipEnable } kind;
  u32 value;  // command byte, address byte, data cycle count, power/CE state
  bool operator==(const NandTraceEvent&) const = default;
};

class NandDevice {
 public:
  explicit NandDevice(NandConfig cfg = {});
  ~NandDevice();
  NandDevice(const NandDevice&) = delete;
  NandDevice& operator=(const NandDevice&) = delete;

  const NandConfig& config() const { return cfg_; }

  // ---- supply and pins ----
  void set_power(bool on);  // off keeps the array, resets every other state
  bool powered() const { return powered_; }
  void set_chip_enable(u32 pin, bool asserted);
  bool selected() const;  // a die is selected and the device is powered

  // ---- bus cycles (ignored while unpowered or no die is selected) ----
  void command(u8 cmd);
  void address(u8 addr);
  void write_data(u16 word);  // x8: the low byte
  u16 read_data();            // x8: 0xFF in the high byte
  // The same as n single write_data/read_data cycles.
  void write_data_block(const u8* bytes, std::size_t n);  // x8: one byte per cycle
  void write_data_block16(const u16* words, std::size_t n);
  void read_data_block(u8* bytes, std::size_t n);
  void read_data_block16(u16* words, std::size_t n);

  // ---- busy ----
  bool busy() const;
  void tick();  // one poll's worth of time

  // ---- inspection ----
  u32 page_bytes() const;  // main + spare, in bytes
  u32 total_blocks() const { return cfg_.blocks_per_die * cfg_.dies; }
  // A page as bytes, main then spare; x16 words high byte first.
  std::vector<u8> page(u32 block, u32 page) const;
  bool page_is_erased(u32 block, u32 page) const;
  std::vector<u8> otp_page(u32 page) const;
  u64 stored_bytes() const;  // memory held by programmed pages
  const std::vector<NandTraceEvent>& trace() const { return trace_; }
  void clear_trace() { trace_.clear(); }
  std::size_t count_commands(u8 cmd) const;
  bool is_bad(u32 block) const;  // a factory or grown bad block

  // ---- fault injection ----
  void add_factory_bad_block(u32 block);
  void fail_program(u32 block, u32 page, bool grow_bad = false);
  void fail_erase(u32 block, bool grow_bad = false);
  void set_stuck_busy(bool on);
  void set_id_word(u32 index, u16 value);
  void set_write_protect(bool on);
  // k bit errors in the page's data as read (the array keeps its contents), at the next read
  // only or on every read.
  void flip_bits(u32 block, u32 page, u32 bits, bool persistent);
  // A word of the array set directly (a non-blank word in an erased block, a pre-written page).
  void poke(u32 block, u32 page, u32 word_offset, u16 value);

 private:
  struct Impl;
  NandConfig cfg_;
  bool powered_ = false;
  std::vector<NandTraceEvent> trace_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sim
