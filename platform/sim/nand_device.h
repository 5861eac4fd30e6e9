// A simulated NAND device in one socket: one or more dies, each on its own chip-enable pin.
//
// The FPGA model drives it cycle by cycle (command, address, data in, data out), or a page at a
// time through the block calls, which have exactly the effect of the single cycles. Storage is
// sparse: a page that is erased, or programmed with nothing but 0xFF, holds no memory; a page
// holding the same bytes as another page of any device of its page store shares that page's
// memory (see page_store.h). Busy time is counted in polls (status reads while busy, or tick()
// calls), never in wall time.
//
// Command set: 0xFF reset, 0x90 read ID, 0x70 read status, 0x00 (0x01, 0x50 on small-page
// devices) read, 0x30 read confirm (large page), 0x80 .. 0x10 program, 0x60 .. 0xD0 erase, and
// the configured OTP entry sequence. While a die is busy it ignores every cycle but 0x70, 0xFF
// and data reads, as a real device does; the FPGA model must poll (or tick()) before the next
// operation. Status reads on x16 carry the status in the low byte and 0 in the high byte.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "hostif/types.h"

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
  // Columns count bus words, low byte first.
  u32 column_cycles = 2;
  u32 row_cycles = 3;
  // Rows count from the start of each die instead of the start of the device.
  bool die_relative_rows = false;
  // Chip-enable pin of each die (host pin numbers); a die is selected while its pin is low.
  std::vector<u32> die_ce_pins = {8};
  // Large-page reads (0x00, address, 0x30) or small-page reads (0x00 or 0x50 and the address
  // load the page at once). Unset: large page with two or more column cycles.
  std::optional<bool> large_page;

  // Identification: the words output after 0x90 0x00 (manufacturer, device, extra IDs). On x16
  // each ID word is the full 16-bit value. Reading past the last word starts again at the first.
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
  // The factory clears every spare word of the mark pages, not only the one at `mark_offset`
  // (the form some devices ship their bad blocks in; a scheme that reads its mark from several
  // spare words sees them only so).
  bool mark_whole_spare = false;
  bool mark_8bit = false;
  bool mark_lane_high = false;
  // Bad blocks refuse erase and program (status fail, marks kept).
  bool bad_blocks_refuse = false;

  // OTP area: the command sequence that enters it (empty: no OTP) and its page count. In OTP
  // mode the row of a read or program (counted as in the array) is the OTP page number; the
  // address of a read loads the page at once, `otp_read_confirm` (or 0x30) after it only
  // restarts the data output, and `otp_program_confirm` (or 0x10) programs.
  std::vector<u8> otp_entry = {};
  u32 otp_pages = 0;
  u8 otp_read_confirm = 0x30;
  u8 otp_program_confirm = 0x10;

  // What a data read returns when no die is selected or the socket is empty.
  u16 floating = 0xFFFF;

  // Trace events kept; later events are counted (trace_dropped()) but not stored, so a whole
  // job stays within a few MiB. Command counts stay exact.
  std::size_t trace_limit = std::size_t{1} << 20;
};

// Mark pages as option word 4 selects them: 0x40 the first page, 0x2000 the second, 0x20 the
// second-to-last, 0x10 the last, in that order; none of the four: pages 0 and 1.
std::vector<u32> nand_mark_pages(u32 option_word4, u32 pages_per_block);
// Ready bit as option word 2 selects it: 0x40, or 1 << bits 20-22 when bit 23 is set.
u8 nand_ready_mask(u32 option_word2);

// One bus event of the command trace. Data transfers are recorded as one event with a count.
struct NandTraceEvent {
  enum Kind { Command, Address, DataIn, DataOut, Power, ChipEnable } kind;
  u32 value;  // command byte, address byte, data cycle count, power/CE state
  bool operator==(const NandTraceEvent&) const = default;

  // A ChipEnable event's value is the pin number, plus kAsserted when the pin went low.
  static constexpr u32 kAsserted = 0x10000;
};

class PageStore;

class NandDevice {
 public:
  // Throws std::invalid_argument on a bad config or a store of another page size. Without a
  // store the device has one of its own.
  explicit NandDevice(NandConfig cfg = {}, std::shared_ptr<PageStore> store = {});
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
  // With several dies selected at once, every selected die takes the cycles and a read returns
  // the lowest-numbered one's output.
  void command(u8 cmd);
  void address(u8 addr);
  // The same as n address() cycles.
  void address_block(const u8* cycles, std::size_t n);
  void write_data(u16 word);  // x8: the low byte
  u16 read_data();            // x8: 0xFF in the high byte
  // The same as n single write_data/read_data cycles.
  // The byte forms: x8 one byte per cycle; x16 two bytes per cycle, high byte first (2n bytes).
  void write_data_block(const u8* bytes, std::size_t n);
  void write_data_block16(const u16* words, std::size_t n);  // x8: the low bytes
  void read_data_block(u8* bytes, std::size_t n);
  void read_data_block16(u16* words, std::size_t n);
  // The same cycles as read_data_block(scratch, n), without the copy where it can be spared: the
  // result points to the bytes they drove, either in the device's own page or register (valid
  // until the next call on this device) or in `scratch` (room for n cycles' bytes).
  const u8* read_data_view(u8* scratch, std::size_t n);

  // ---- busy ----
  bool busy() const;  // some die is busy
  void tick();        // one poll's worth of time

  // ---- inspection ----
  u32 page_bytes() const;  // main + spare, in bytes
  u32 total_blocks() const { return cfg_.blocks_per_die * cfg_.dies; }
  // A page as bytes, main then spare; x16 words high byte first. Blocks count across the dies.
  std::vector<u8> page(u32 block, u32 page) const;
  bool page_is_erased(u32 block, u32 page) const;
  std::vector<u8> otp_page(u32 page) const;  // die 0
  std::vector<u8> otp_page(u32 page, u32 die) const;
  // Bytes of the programmed pages (each in full, whether its memory is shared or not).
  u64 stored_bytes() const;
  // The memory of the pages, shared with the store's other devices.
  const PageStore& store() const;
  const std::vector<NandTraceEvent>& trace() const { return trace_; }
  void clear_trace();
  std::size_t trace_dropped() const;
  std::size_t count_commands(u8 cmd) const;  // since construction or clear_trace()
  // Page reads (OTP pages too) since construction or clear_trace(): pages loaded for reading
  // whose data went out, wholly or in part, whatever command sequence the read took.
  u64 page_reads() const;
  bool is_bad(u32 block) const;  // a factory or grown bad block
  u8 status(u32 die = 0) const;  // the status byte as a read would show it now

  // ---- fault injection ----
  // Blocks count across the dies; faults stay until cleared and survive power cycles.
  void add_factory_bad_block(u32 block);
  // Every program of the page fails (status fail, the array unchanged); with grow_bad the block
  // becomes bad at the first failure and its marks are written.
  void fail_program(u32 block, u32 page, bool grow_bad = false);
  // Every erase of the block fails (status fail, the block unchanged); grow_bad as above.
  void fail_erase(u32 block, bool grow_bad = false);
  void clear_failures();  // program and erase failures
  void set_stuck_busy(bool on);
  void set_id_word(u32 index, u16 value);
  // Program and erase do nothing and status bit 7 reads 0.
  void set_write_protect(bool on);
  // k bit errors in the page's data as read (the array keeps its contents), at the next read
  // only or on every read. The bits lie in the main area, one per byte, spread evenly over it.
  // A once-only error is used up by the first read whose data output reaches a flipped word, so
  // a read of the spare area alone (the bad-block scan) leaves it for the next whole-page read.
  void flip_bits(u32 block, u32 page, u32 bits, bool persistent);
  // The same at chosen bit positions: bit b is bit (b % 8) of byte (b / 8) of page().
  void flip_bits_at(u32 block, u32 page, const std::vector<u32>& bit_positions, bool persistent);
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
