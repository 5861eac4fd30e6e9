// The speed-up engine of the simulated FPGA.
//
// Where the effect of an engine register is not laid down, the simulator takes the reading under
// which the algorithm's code programs and verifies the image correctly; each such choice is said
// where it is made below.
//
// A start (control bit 8 program, bit 9 or 10 compare) runs the page operation on every socket
// of the active DUT mask at once and leaves its results in the status registers; the engine then
// reads busy for `engine_busy_polls` control reads.
//
// Start register: bits 0-15 the length in bus words, bit 29 the bank (every caller passes a word
// count and a bank there, the bank together with its block size in bits 16-28). The bank selects
// the address set (B + 0x12000 or B + 0x12020: word k holds address cycle k, socket s in byte s;
// the configuration's address-byte count says how many cycles are sent) and, on the FPGAs with
// the block RAM at B + 0x10000, the half the data comes from. The ZV FPGA takes the data from its
// own block RAM at the bus-word offset in the transfer-length register, modulo the block-RAM size
// (the full length 9216 there is exactly its second half).
//
// Program: 0x80, the address cycles, the data, 0x10, then the engine waits for ready and reads
// the status; a socket that stays busy, fails or is write-protected gets its bit in the socket
// time-out field (control bits 4-7). With interleaved verify (configuration bit 5) each socket is
// read back and compared right after its program, and a mismatch marks it in the same field,
// so that a program-and-verify run reports it through the program result.
// Compare: 0x00, the address cycles, 0x30 when two-byte reads are configured, wait for ready,
// read the length and compare with the block RAM: compare-result bit s for a socket that
// differs, its bit-error count in the status register (8 bits per socket on the FPGAs with
// bit-error memory, else 4, saturating) and, on those, the bit errors per sector in the
// bit-error memory once the sector layout register is written.
#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/sim/fpga.h"
#include "platform/sim/nand_device.h"

namespace sim {

namespace {
constexpr u32 kBusy = 0x1;
constexpr u32 kTimeoutField = 0xF0;
constexpr u32 kStartBits = 0x700;
constexpr u32 kStartProgram = 0x100;
constexpr u32 kReset = 0x10000;
constexpr u32 kStatusBits = 0xFFFF;  // everything a reset clears: status and start bits
constexpr u32 kBankBit = 0x20000000;
}  // namespace

u32 Fpga::engine_ctrl_read() {
  const u32 v = load(map::kSmCtrl, 4);
  const bool busy = engine_stuck_busy_ || engine_busy_left_ > 0;
  if (engine_busy_left_ > 0) --engine_busy_left_;
  return busy ? v | kBusy : v;
}

void Fpga::engine_ctrl_write(u32 v) {
  v &= ~kBusy;  // status, not a setting
  if (v & kReset) {
    engine_reset();
    store(map::kSmCtrl, v & ~kStatusBits, 4);
    return;
  }
  const bool busy = engine_stuck_busy_ || engine_busy_left_ > 0;
  store(map::kSmCtrl, v, 4);
  if ((v & kStartBits) && !busy) engine_run(v & kStartBits);
}

void Fpga::engine_reset() {
  engine_busy_left_ = 0;
  store(map::kSmCompare, 0, 4);
  store(map::kSmBitErr, 0, 4);
  for (auto& e : bit_errs_) e.clear();
}

bool Fpga::wait_ready(NandDevice* d) const {
  if (!d) return true;  // nothing drives the ready line low
  for (u32 i = 0; d->busy(); ++i) {
    if (i >= engine_timeout_polls) return false;
    d->tick();
  }
  return true;
}

void Fpga::send_address(NandDevice* d, int s, const u32* addr_words, u32 addr_bytes) {
  u8 cycles[5];
  for (u32 k = 0; k < addr_bytes; ++k) cycles[k] = static_cast<u8>(addr_words[k] >> (8 * s));
  d->address_block(cycles, addr_bytes);
}

bool Fpga::engine_program(int s, const u8* data, u32 words, bool x16, const u32* addr_words,
                          u32 addr_bytes) {
  NandDevice* d = dev_[s];
  if (!d) return false;  // the status of an empty socket floats to 0xFF: failed
  d->command(0x80);
  send_address(d, s, addr_words, addr_bytes);
  data_block_to(s, data, words, x16 ? 2 : 1);
  d->command(0x10);
  if (!wait_ready(d)) return false;
  d->command(0x70);
  const u16 status = d->read_data();
  return !(status & 0x01) && (status & 0x80);
}

long Fpga::engine_compare(int s, const u8* data, u32 words, bool x16, const u32* addr_words,
                          u32 addr_bytes, bool two_byte, std::vector<BitErr>* errs) {
  NandDevice* d = dev_[s];
  if (d) {
    d->command(0x00);
    send_address(d, s, addr_words, addr_bytes);
    if (two_byte) d->command(0x30);
    if (!wait_ready(d)) return -1;
  }
  const u32 bytes_per_word = x16 ? 2 : 1;
  const std::size_t n = std::size_t{words} * bytes_per_word;
  // The page is compared where the device holds it; bits are counted only on a mismatch.
  const u8* got = socket_data_view(s, words, bytes_per_word);
  if (std::memcmp(got, data, n) == 0) return 0;
  long total = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const u32 bits = static_cast<u32>(std::popcount(static_cast<u8>(got[i] ^ data[i])));
    if (!bits) continue;
    total += bits;
    errs->push_back({static_cast<u32>(i), bits});
  }
  return total;
}

void Fpga::engine_run(u32 start_bits) {
  ++engine_starts_;
  const u32 start = load(map::kSmStart, 4);
  const u32 cfg = load(map::kSmConfig, 4);
  const u32 words = start & 0xFFFF;
  const bool bank = start & kBankBit;
  const bool x16 = cfg & 0x400;
  const u32 addr_bytes = std::min<u32>(cfg & 0x7, 5);
  const bool two_byte = cfg & 0x10;
  const bool interleaved = cfg & 0x20;
  const u32 n = words * (x16 ? 2 : 1);

  // The page data: in place in the block RAM, or gathered from the ZV ring.
  const u8* data;
  if (has_zv()) {
    page_.resize(n);
    u32 pos = (load(map::kSmXferLen, 4) * (x16 ? 2 : 1)) % map::kZvBramSize;
    for (u32 i = 0; i < n;) {
      const u32 chunk = std::min(n - i, map::kZvBramSize - pos);
      std::memcpy(&page_[i], bytes(map::kZvBram + pos), chunk);
      i += chunk;
      pos = 0;
    }
    data = page_.data();
  } else {
    const u32 base = bank ? map::kBram1 : map::kBram0;
    if (n <= map::kFpgaSize - base) {
      data = bytes(base);
    } else {  // longer than the memory above the bank: what lies beyond reads 0xFF
      page_.assign(n, 0xFF);
      std::memcpy(page_.data(), bytes(base), map::kFpgaSize - base);
      data = page_.data();
    }
  }
  u32 addr_words[5];
  const u32 set = bank ? map::kAddrSet1 : map::kAddrSet0;
  for (u32 k = 0; k < 5; ++k) addr_words[k] = load(set + 4 * k, 4);

  u32 failed = 0, differs = 0;
  long counts[4] = {};
  for (int s = 0; s < 4; ++s) {
    bit_errs_[s].clear();
    if (!dut_on(s)) continue;
    long e = 0;
    if (start_bits & kStartProgram) {
      bool ok = engine_program(s, data, words, x16, addr_words, addr_bytes);
      if (ok && interleaved) {
        e = engine_compare(s, data, words, x16, addr_words, addr_bytes, two_byte, &bit_errs_[s]);
        ok = e == 0;
      }
      if (!ok) failed |= 1u << s;
    } else {
      e = engine_compare(s, data, words, x16, addr_words, addr_bytes, two_byte, &bit_errs_[s]);
      if (e < 0) failed |= 1u << s;
    }
    if (e > 0) {
      differs |= 1u << s;
      counts[s] = e;
    }
  }

  u32 status = 0;
  for (int s = 0; s < 4; ++s) {
    if (has_bit_err_mem())
      status |= static_cast<u32>(std::min<long>(counts[s], 0xFF)) << (8 * s);
    else
      status |= static_cast<u32>(std::min<long>(counts[s], 0xF)) << (4 * s);
  }
  store(map::kSmCompare, differs, 4);
  store(map::kSmBitErr, status, 4);
  store(map::kSmCtrl, (load(map::kSmCtrl, 4) & ~(kStartBits | kTimeoutField)) | (failed << 4), 4);
  engine_busy_left_ = engine_busy_polls;
}

// Sector layout register (B + 0xBC): to count bit errors per sector the FPGA must know where the
// sectors lie, and only the bus object knows the main and spare sizes and the sector structure,
// so it writes them here before it reads the per-sector counts; the table of the last compare is
// built then. Bits 0-15 main bytes, bits 16-29 spare bytes, bits 30-31 the structure: 0 528-byte
// sectors running on from the main area into the spare area; 1 512 bytes of main and 16 of
// spare; 2 equal sectors running on (page bytes / sectors); 3 512 bytes of main and an equal
// share of the spare area. One sector per 512 bytes of the main area.
void Fpga::sector_table() {
  if (!has_bit_err_mem()) return;
  const u32 layout = load(map::kSmSectorLayout, 4);
  const u32 main = layout & 0xFFFF;
  const u32 spare = (layout >> 16) & 0x3FFF;
  const u32 structure = layout >> 30;
  const u32 sectors = std::min<u32>(main / 512, (map::kZvBram - map::kBitErrMem) / 4);
  std::memset(bytes(map::kBitErrMem), 0, 4 * sectors);
  if (sectors == 0) return;
  auto sector_of = [&](u32 o) -> u32 {
    const u32 share = spare / sectors;
    switch (structure) {
      case 0:
        return o / 528;
      case 1:
        return o < main ? o / 512 : (o - main) / 16;
      case 2:
        return o / ((main + spare) / sectors);
      default:
        return o < main ? o / 512 : share ? (o - main) / share : sectors;
    }
  };
  for (int s = 0; s < 4; ++s) {
    for (const BitErr& e : bit_errs_[s]) {
      const u32 k = sector_of(e.offset);
      if (k >= sectors) continue;
      u8* cell = bytes(map::kBitErrMem + 4 * k + static_cast<u32>(s));
      *cell = static_cast<u8>(std::min<u32>(*cell + e.bits, 0xFF));
    }
  }
  if (!stuck_.empty()) apply_stuck(map::kBitErrMem, map::kBitErrMem + 4 * sectors);
}

}  // namespace sim
