/*
 * Models the FPGA window: a byte array of registers, block RAM, and ports whose accesses become
 * bus cycles on the attached NAND devices. read and write decode the offset; the gang port drives
 * each active socket, the single port the one selected in the control register, and a word read
 * from a socket is also latched in its read-back register. Chip enables are derived from several
 * registers and the host pins, and only changes are sent on. The block transfers and compares must
 * leave devices, latches and compare port as the single accesses would.
 */
#include "platform/sim/fpga.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/sim/nand_device.h"

namespace sim {

namespace {

constexpr u32 off(u32 addr) { return addr - map::kFpgaBase; }
constexpr u32 oDutData = off(map::kDutData0);
constexpr u32 oPinCtrl = off(map::kPinCtrl);
constexpr u32 oMode = off(map::kMode);
constexpr u32 oCtrl = off(map::kCtrl);
constexpr u32 oVersion = off(map::kVersion);
constexpr u32 oDutRead = off(map::kDutRead0);
constexpr u32 oNandCfg = off(map::kNandCfg);
constexpr u32 oGang = off(map::kGangPort);
constexpr u32 oSingle = off(map::kSinglePort);
constexpr u32 oCmp = off(map::kComparePort);
constexpr u32 oCmpMask = off(map::kCompareMask);
constexpr u32 kWindowEnd = map::kFpgaSize;

constexpr u32 kLegacyAle = 0x10, kLegacyCle = 0x20;  // pin-control bits in NAND legacy mode
constexpr u16 kModeExtPinEnable = 0x4000;
constexpr u16 kNandCfgLegacy = 0x0010;

u16 bswap16(u16 w) { return static_cast<u16>((w << 8) | (w >> 8)); }

bool in(u32 o, u32 reg, unsigned width) { return o >= reg && o < reg + width; }

// The last of n items read from a device of the items' own width: a x8 device drives 0xFF above
// its byte.
u16 last_word(const u8* items, std::size_t n, unsigned bytes_per_item) {
  // Needs n of at least 1; the byte 0x5A gives 0xFF5A.
  return bytes_per_item == 1 ? static_cast<u16>(0xFF00 | items[n - 1])
                             : load_be16(items + 2 * (n - 1));
}

// External-pin register field of a host pin (shift of its four socket bits) and the mode-register
// group select that hands the pin to that register; -1 for a pin without one.
struct ExtField {
  int shift;
  int group;
};
// Pin 226 has shift 4 and group 4: socket 2 uses bit 6 of the external-pin register, and mode bit
// 4 must be set.
ExtField ext_field(u32 pin) {
  switch (pin) {
    case 4:
    case 8:
      return {16, 2};
    case 26:
      return {20, 15};
    case 225:
      return {0, 3};
    case 226:
      return {4, 4};
    case 227:
      return {8, 5};
    case 228:
      return {12, 6};
    default:
      return {-1, -1};
  }
}

}  // namespace

Fpga::Fpga() : regs_(map::kRegsSize, 0), ram_(kWindowEnd - map::kRamBase, 0) {}

void Fpga::set_version(u16 version, u8 revision) {
  version_ = version;
  revision_ = revision;
}

bool Fpga::has_engine() const {
  switch (version_) {
    case 0xF110:
    case 0xF111:
    case 0xF116:
    case 0xF112:
    case 0xF117:
      return true;
    default:
      return false;
  }
}
bool Fpga::has_zv() const { return version_ == 0xF112 || version_ == 0xF117; }
bool Fpga::has_bit_err_mem() const { return version_ == 0xF116 || version_ == 0xF117; }

// ---- connections ------------------------------------------------------------------------------

void Fpga::attach(int socket, NandDevice* dev) {
  dev_[socket] = dev;
  // With no remembered levels, update_chip_enables tells the new device the state of each of its
  // pins.
  ce_state_[socket].clear();
  update_chip_enables();
}

void Fpga::host_pin(u32 pin, u32 level) {
  auto it = std::find_if(host_pins_.begin(), host_pins_.end(),
                         [pin](const auto& p) { return p.first == pin; });
  if (it == host_pins_.end())
    host_pins_.emplace_back(pin, level);
  else
    it->second = level;
  update_chip_enables();
}

u32 Fpga::host_pin_level(u32 pin) const {
  for (const auto& p : host_pins_)
    if (p.first == pin) return p.second;
  return 1;  // released pins are pulled high
}

void Fpga::pin_group(u32 ale_pin, u32 cle_pin) {
  // Pin 165 becomes 1 << 5; a pin outside 160-191 gives mask 0, which cycle_kind can never see as
  // set.
  auto bit = [](u32 pin) { return pin >= 160 && pin <= 191 ? 1u << (pin - 160) : 0u; };
  ale_mask_ = bit(ale_pin);
  cle_mask_ = bit(cle_pin);
}

// The active sockets are bits 12-15 of the control register, socket s at bit 12 + s.
u16 Fpga::dut_mask() const { return static_cast<u16>((load(oCtrl, 2) >> 12) & 0xF); }
void Fpga::set_dut_mask(u16 mask) {
  // The low 12 bits stay as they are, because the number of the read socket is among them.
  store(oCtrl, (load(oCtrl, 2) & 0x0FFF) | ((mask & 0xFu) << 12), 2);
}

void Fpga::refresh_chip_enables() {
  // An empty list makes each pin count as changed, so the levels are sent again even if none
  // moved.
  for (auto& s : ce_state_) s.clear();
  update_chip_enables();
}

bool Fpga::pin_asserted(int s, u32 pin) const {
  // Chip enables are active low. In legacy mode bit s serves all die pins of socket s; otherwise
  // the external-pin register wins over the host pin, provided its enable and the pin's group
  // select are both set.
  if (load(oNandCfg, 2) & kNandCfgLegacy) return !((load(oPinCtrl, 4) >> s) & 1);
  const u32 mode = load(oMode, 2);
  if (mode & kModeExtPinEnable) {
    const ExtField f = ext_field(pin);
    if (f.shift >= 0 && ((mode >> f.group) & 1))
      return !((load(map::kSmExtPin, 4) >> (f.shift + s)) & 1);
  }
  return host_pin_level(pin) == 0;
}

// Everything the chip-enable levels depend on besides the host pins, in one word: the legacy
// bit and, in legacy mode, the pin-control CE bits; the external-pin enable, its group selects
// and, while enabled, the external-pin register.
u64 Fpga::ce_inputs() const {
  const u64 legacy = load(oNandCfg, 2) & kNandCfgLegacy;
  // 0x807C is bits 2-6 and 15, the groups that ext_field() can return; a group added there must be
  // added here, or a change of it goes unnoticed.
  const u64 mode = load(oMode, 2) & (kModeExtPinEnable | 0x807C);
  const u64 pins = legacy ? load(oPinCtrl, 4) & 0xF : 0;
  const u64 ext = (mode & kModeExtPinEnable) ? load(map::kSmExtPin, 4) & 0xFFFFFF : 0;
  // The fields do not overlap: legacy is bit 4, the pins 8-11, the mode 16-31 and the external
  // pins 32-55.
  return legacy | pins << 8 | mode << 16 | ext << 32;
}

void Fpga::update_chip_enables() {
  for (int s = 0; s < 4; ++s) {
    NandDevice* d = dev_[s];
    if (!d) continue;
    for (u32 pin : d->config().die_ce_pins) {
      const bool on = pin_asserted(s, pin);
      auto& st = ce_state_[s];
      auto it = std::find_if(st.begin(), st.end(), [pin](const auto& p) { return p.first == pin; });
      // Unchanged levels are not sent, so a device gets one call per change of a pin.
      if (it != st.end() && it->second == on) continue;
      if (it == st.end())
        st.emplace_back(pin, on);
      else
        it->second = on;
      d->set_chip_enable(pin, on);
    }
  }
}

// ---- storage ----------------------------------------------------------------------------------

u8* Fpga::bytes(u32 o) { return o >= map::kRamBase ? &ram_[o - map::kRamBase] : &regs_[o]; }
const u8* Fpga::bytes(u32 o) const {
  return o >= map::kRamBase ? &ram_[o - map::kRamBase] : &regs_[o];
}

// The value is big-endian at any width. bytes() checks no range, so the offset must already lie in
// the registers or the RAM.
u32 Fpga::load(u32 o, unsigned width) const {
  const u8* b = bytes(o);
  if (width == 2) return load_be16(b);
  if (width == 4) return load_be32(b);
  u32 v = 0;
  for (unsigned i = 0; i < width; ++i) v = (v << 8) | b[i];
  return v;
}

void Fpga::store(u32 o, u32 value, unsigned width) {
  u8* b = bytes(o);
  if (width == 2) store_be16(b, static_cast<u16>(value));
  else if (width == 4) store_be32(b, value);
  else
    for (unsigned i = 0; i < width; ++i) b[i] = static_cast<u8>(value >> (8 * (width - 1 - i)));
  // Stuck bits are forced into the stored bytes, so loads need no check of their own.
  if (!stuck_.empty()) apply_stuck(o, o + width);
}

void Fpga::apply_stuck(u32 begin, u32 end) {
  for (const Stuck& st : stuck_) {
    if (st.offset + 4 <= begin || st.offset >= end) continue;
    u8* b = bytes(st.offset);
    for (unsigned i = 0; i < 4; ++i) {
      // Byte 0 takes the top of the mask: 0x00010000 gives 0x01 for i = 1 and 0 for the others.
      const u8 m = static_cast<u8>(st.mask >> (8 * (3 - i)));
      b[i] = st.high ? static_cast<u8>(b[i] | m) : static_cast<u8>(b[i] & ~m);
    }
  }
}

void Fpga::inject_stuck_bits(u32 addr, u32 mask, bool high) {
  // Rounded down to a word, and the mask applies to that whole word: its bit 0 is the lowest bit
  // of byte 3, whatever the low address bits were.
  const u32 o = (addr - map::kFpgaBase) & ~3u;
  stuck_.push_back({o, mask, high});
  apply_stuck(o, o + 4);
}

u32 Fpga::reg(u32 offset, unsigned width) const { return load(offset, width); }
void Fpga::set_reg(u32 offset, u32 value, unsigned width) { store(offset, value, width); }

void Fpga::hole(u32 a, const char* what) const {
  std::fprintf(stderr, "sim: FPGA %s at 0x%08X: no register there\n", what, a);
  std::abort();
}

void Fpga::zv_bram_write(u32 byte_addr, const u8* src, std::size_t n) {
  const u32 base = map::kZvBram;
  // The address wraps at the end of the memory: from 4 bytes before it, 10 bytes go as 4 there and
  // 6 at offset 0.
  u32 pos = byte_addr % map::kZvBramSize;
  while (n > 0) {
    const std::size_t chunk = std::min<std::size_t>(n, map::kZvBramSize - pos);
    std::memcpy(bytes(base + pos), src, chunk);
    if (!stuck_.empty()) apply_stuck(base + pos, static_cast<u32>(base + pos + chunk));
    src += chunk;
    n -= chunk;
    pos = 0;
  }
}

// ---- single accesses --------------------------------------------------------------------------

u32 Fpga::read(u32 a, unsigned width) {
  const u32 o = a - map::kFpgaBase;
  if (o >= map::kRamBase) return load(o, width);
  if (o + width > map::kRegsSize) hole(a, "read");
  // A read here takes a word out of each active socket and returns the mismatch flags, not the
  // data.
  if (o == oGang) return gang_read();
  if (o == oSingle) return socket_read(read_dut());
  if (in(o, oVersion, 4)) {
    // 32 bits: revision in the top byte, version in the low half; 16 bits: the version.
    if (o != oVersion) return 0;
    return width == 4 ? (u32{revision_} << 24) | version_ : version_ & (width == 1 ? 0xFF : 0xFFFF);
  }
  if (o == map::kSmCtrl) return engine_ctrl_read();
  return load(o, width);
}

void Fpga::write(u32 a, u32 value, unsigned width) {
  const u32 o = a - map::kFpgaBase;
  if (o >= map::kRamBase) {
    store(o, value, width);
    return;
  }
  if (o + width > map::kRegsSize) hole(a, "write");
  switch (o) {
    case oGang:
      gang_write(static_cast<u16>(value));
      return;
    case oSingle:
      deliver(read_dut(), cycle_kind(), static_cast<u16>(value));
      return;
    case map::kSmCtrl:
      engine_ctrl_write(value);
      return;
    case map::kSmSectorLayout:
      store(o, value, width);
      // Runs after the store, so the new value is already in the register.
      sector_table();
      return;
    default:
      break;
  }
  if (in(o, oVersion, 4)) return;  // read only
  // A write to a read-back register reaches the socket's data register as well.
  if (in(o, oDutRead, 8)) store(o - oDutRead + oDutData, value, width);
  // The pin-control register carries chip enables in legacy mode only (else ALE and CLE).
  const bool ce_reg = (in(o, oPinCtrl, 4) && (load(oNandCfg, 2) & kNandCfgLegacy)) ||
                      in(o, oMode, 2) || in(o, oNandCfg, 2) || in(o, map::kSmExtPin, 4);
  // The inputs are compared before and after the store, so a legacy-mode write that moves only ALE
  // or CLE does not go through all sockets and pins.
  const u64 before = ce_reg ? ce_inputs() : 0;
  store(o, value, width);
  if (ce_reg && ce_inputs() != before) update_chip_enables();
}

// ---- socket bus -------------------------------------------------------------------------------

Fpga::Cycle Fpga::cycle_kind() const {
  const bool legacy = load(oNandCfg, 2) & kNandCfgLegacy;
  const u32 pc = load(oPinCtrl, 4);
  // Command is tested first and wins when both bits are set.
  if (pc & (legacy ? kLegacyCle : cle_mask_)) return Cycle::Command;
  if (pc & (legacy ? kLegacyAle : ale_mask_)) return Cycle::Address;
  return Cycle::Data;
}

u16 Fpga::dut_data(int s) const { return static_cast<u16>(load(oDutData + 2 * s, 2)); }
void Fpga::latch(int s, u16 w) { store(oDutRead + 2 * s, w, 2); }
// Two bits, so the result is 0-3 and fits the socket arrays.
int Fpga::read_dut() const { return static_cast<int>((load(oCtrl, 2) >> 8) & 0x3); }

void Fpga::deliver(int s, Cycle kind, u16 w) {
  NandDevice* d = dev_[s];
  if (!d) return;
  switch (kind) {
    case Cycle::Command:
      d->command(static_cast<u8>(w));
      break;
    case Cycle::Address:
      d->address(static_cast<u8>(w));
      break;
    case Cycle::Data:
      // Only data is swapped; command and address bytes come from the low half as written.
      d->write_data(byte_swap() ? bswap16(w) : w);
      break;
  }
}

u16 Fpga::socket_read(int s) {
  NandDevice* d = dev_[s];
  // An empty socket reads as kFloating. The latch takes the word after the swap, just as the
  // caller gets it.
  u16 w = d ? d->read_data() : kFloating;
  if (byte_swap()) w = bswap16(w);
  latch(s, w);
  return w;
}

void Fpga::gang_write(u16 v) {
  const Cycle kind = cycle_kind();
  // With all strobe bits set each socket takes its own data register, and v is ignored.
  const bool per_socket = strobe() == 0xFFFF;
  for (int s = 0; s < 4; ++s)
    if (dut_on(s)) deliver(s, kind, per_socket ? dut_data(s) : v);
}

u16 Fpga::gang_read() {
  const u16 expected = static_cast<u16>(load(oCmp, 2));
  const u16 mask = static_cast<u16>(load(oCmpMask, 2));
  // For reads, strobe bit 3 alone selects the per-socket expected values.
  const bool per_socket = strobe() & 0x8;
  u16 flags = 0;
  for (int s = 0; s < 4; ++s) {
    if (!dut_on(s)) continue;
    const u16 w = socket_read(s);
    const u16 e = per_socket ? dut_data(s) : expected;
    // Set mask bits are ignored. With expected 0x00A5, mask 0xFF00 and word 0xFFA4 on socket 2,
    // the difference 0xFF01 is cut to 0x01 and flag bit 2 is set.
    if ((w ^ e) & ~mask) flags = static_cast<u16>(flags | (1u << s));
  }
  return flags;
}

// ---- repeated-port transfers ------------------------------------------------------------------
//
// Each is the same as its loop of single accesses: the same cycles reach the same devices, and
// the read-back registers and the compare port end with the values of the last item. Anything the
// fast paths do not cover (address or command cycles, per-socket mode, byte swap) takes the loop.

bool Fpga::fast_data_path() const {
  // 0xFFFF is the per-socket setting of gang_write and bit 3 that of gang_read; either one
  // excludes the fast path.
  return cycle_kind() == Cycle::Data && strobe() != 0xFFFF && !(strobe() & 0x8) && !byte_swap();
}

void Fpga::data_block_to(int s, const u8* src, std::size_t n, unsigned bytes_per_item) {
  NandDevice* d = dev_[s];
  if (!d || n == 0) return;
  const bool x16 = d->config().bus_width == 16;
  // Items and device have the same width, so the bytes pass on without conversion.
  if ((bytes_per_item == 2) == x16) {
    d->write_data_block(src, n);
    return;
  }
  // Otherwise each item still becomes one word: the byte 0x5A goes to an x16 device as 0x005A, and
  // a 16-bit item goes whole to an x8 one.
  scratch16_.resize(n);
  for (std::size_t i = 0; i < n; ++i)
    scratch16_[i] = bytes_per_item == 1 ? src[i] : load_be16(src + 2 * i);
  d->write_data_block16(scratch16_.data(), n);
}

// Returns the last full word for the caller to latch, which dst alone cannot give when byte items
// come from an x16 device.
u16 Fpga::data_block_from(int s, u8* dst, std::size_t n, unsigned bytes_per_item) {
  NandDevice* d = dev_[s];
  if (n == 0) return kFloating;
  if (!d) {
    std::memset(dst, 0xFF, n * bytes_per_item);
    return kFloating;
  }
  const bool x16 = d->config().bus_width == 16;
  if ((bytes_per_item == 2) == x16) {
    d->read_data_block(dst, n);
    return last_word(dst, n, bytes_per_item);
  }
  scratch16_.resize(n);
  d->read_data_block16(scratch16_.data(), n);
  for (std::size_t i = 0; i < n; ++i) {
    if (bytes_per_item == 1)
      dst[i] = static_cast<u8>(scratch16_[i]);
    else
      store_be16(dst + 2 * i, scratch16_[i]);
  }
  return scratch16_[n - 1];
}

// The result may point into scratch_, so it holds only until that buffer is used again.
const u8* Fpga::socket_data_view(int s, std::size_t n, unsigned bytes_per_item) {
  scratch_.resize(n * bytes_per_item);
  NandDevice* d = dev_[s];
  if (d && n > 0 && (bytes_per_item == 2) == (d->config().bus_width == 16))
    return d->read_data_view(scratch_.data(), n);
  data_block_from(s, scratch_.data(), n, bytes_per_item);
  return scratch_.data();
}

// Returns 1 on a mismatch. The whole block is read and its last word latched before comparing, so
// an early return leaves the device as far on as the loop would. n must not be 0.
u16 Fpga::compare_socket(int s, const u8* src, std::size_t n, unsigned bytes_per_item, u16 mask) {
  auto expected = [&](std::size_t i) -> u16 {
    return bytes_per_item == 1 ? src[i] : load_be16(src + 2 * i);
  };
  NandDevice* d = dev_[s];
  if (!d) {
    latch(s, kFloating);
    for (std::size_t i = 0; i < n; ++i)
      if ((kFloating ^ expected(i)) & ~mask) return 1;
    return 0;
  }
  const bool x16 = d->config().bus_width == 16;
  if ((bytes_per_item == 2) == x16) {
    const u8* got = socket_data_view(s, n, bytes_per_item);
    latch(s, last_word(got, n, bytes_per_item));
    if (bytes_per_item == 1) {
      if (0xFF00 & ~mask) return 1;  // the device's upper byte is 0xFF, the item's 0
      // The bits that count in the byte; 0xFF means all of them, which memcmp can test in one go.
      const u8 lo = static_cast<u8>(~mask);
      if (lo == 0xFF) return std::memcmp(got, src, n) != 0;
      for (std::size_t i = 0; i < n; ++i)
        if ((got[i] ^ src[i]) & lo) return 1;
      return 0;
    }
    if (mask == 0) return std::memcmp(got, src, 2 * n) != 0;
    for (std::size_t i = 0; i < n; ++i)
      if ((load_be16(got + 2 * i) ^ expected(i)) & ~mask) return 1;
    return 0;
  }
  // Items of the other width: compare the whole words the device drives.
  scratch16_.resize(n);
  d->read_data_block16(scratch16_.data(), n);
  latch(s, scratch16_[n - 1]);
  for (std::size_t i = 0; i < n; ++i)
    if ((scratch16_[i] ^ expected(i)) & ~mask) return 1;
  return 0;
}

void Fpga::write_repeat8(u32 a, const u8* src, std::size_t n, unsigned width) {
  const u32 o = a - map::kFpgaBase;
  if (o == oGang && fast_data_path()) {
    for (int s = 0; s < 4; ++s)
      if (dut_on(s)) data_block_to(s, src, n, 1);
    return;
  }
  IBus::write_repeat8(a, src, n, width);
}

void Fpga::write_repeat16(u32 a, const u16* src, std::size_t n) {
  const u32 o = a - map::kFpgaBase;
  if (o == oGang && fast_data_path() && n > 0) {
    // These are native words with no byte order to convert, so they go to the devices as they are.
    for (int s = 0; s < 4; ++s)
      if (dut_on(s) && dev_[s]) dev_[s]->write_data_block16(src, n);
    return;
  }
  IBus::write_repeat16(a, src, n);
}

void Fpga::write_repeat16_be(u32 a, const u8* src, std::size_t n) {
  const u32 o = a - map::kFpgaBase;
  if (o == oGang && fast_data_path()) {
    for (int s = 0; s < 4; ++s)
      if (dut_on(s)) data_block_to(s, src, n, 2);
    return;
  }
  IBus::write_repeat16_be(a, src, n);
}

void Fpga::read_repeat8(u32 a, u8* dst, std::size_t n, unsigned width) {
  const u32 o = a - map::kFpgaBase;
  if (o == oSingle && !byte_swap() && n > 0) {
    // The read socket need not be in the active mask; only the select bits of the control register
    // matter.
    const int s = read_dut();
    latch(s, data_block_from(s, dst, n, 1));
    return;
  }
  IBus::read_repeat8(a, dst, n, width);
}

void Fpga::read_repeat16(u32 a, u16* dst, std::size_t n) {
  const u32 o = a - map::kFpgaBase;
  if (o == oSingle && !byte_swap() && n > 0) {
    const int s = read_dut();
    if (dev_[s])
      dev_[s]->read_data_block16(dst, n);
    else
      std::fill(dst, dst + n, kFloating);
    // The register ends with the last item, whether it came from a device or from the fill.
    latch(s, dst[n - 1]);
    return;
  }
  IBus::read_repeat16(a, dst, n);
}

void Fpga::read_repeat16_be(u32 a, u8* dst, std::size_t n) {
  const u32 o = a - map::kFpgaBase;
  if (o == oSingle && !byte_swap() && n > 0) {
    const int s = read_dut();
    latch(s, data_block_from(s, dst, n, 2));
    return;
  }
  IBus::read_repeat16_be(a, dst, n);
}

u32 Fpga::compare_repeat8(u32 cmp, u32 port, const u8* src, std::size_t n, unsigned width) {
  // Another pair of addresses, a mode that needs the loop, or an empty block goes to the base
  // class.
  if (cmp - map::kFpgaBase != oCmp || port - map::kFpgaBase != oGang || !fast_data_path() || n == 0)
    return IBus::compare_repeat8(cmp, port, src, n, width);
  store(oCmp, src[n - 1], 2);
  const u16 mask = static_cast<u16>(load(oCmpMask, 2));
  u32 flags = 0;
  for (int s = 0; s < 4; ++s)
    if (dut_on(s) && compare_socket(s, src, n, 1, mask)) flags |= 1u << s;
  return flags;
}

u32 Fpga::compare_repeat16_be(u32 cmp, u32 port, const u8* src, std::size_t n) {
  if (cmp - map::kFpgaBase != oCmp || port - map::kFpgaBase != oGang || !fast_data_path() || n == 0)
    return IBus::compare_repeat16_be(cmp, port, src, n);
  store(oCmp, load_be16(src + 2 * (n - 1)), 2);
  const u16 mask = static_cast<u16>(load(oCmpMask, 2));
  u32 flags = 0;
  for (int s = 0; s < 4; ++s)
    if (dut_on(s) && compare_socket(s, src, n, 2, mask)) flags |= 1u << s;
  return flags;
}

// The counting compare's loop: the flags of every item and, for the items that differ anywhere,
// what each socket's read-back register latched. A socket whose data equals the items in every
// compared bit needs no copy: its word at any item is the item itself (with the 0xFF upper byte
// of an 8-bit device).
u32 Fpga::compare_capture(u32 cmp, u32 port, const u32 latched[4], const u8* src, std::size_t n,
                          unsigned item_bytes, u16* flags, u16* values) {
  bool latched_regs = true;
  // The fast path takes the words from the devices, so it holds only if the caller's addresses are
  // the four read-back registers in socket order.
  for (int k = 0; k < 4; ++k) latched_regs = latched_regs && latched[k] == map::kDutRead0 + 2 * k;
  if (cmp - map::kFpgaBase != oCmp || port - map::kFpgaBase != oGang || !latched_regs ||
      !fast_data_path() || n == 0 || (item_bytes != 1 && item_bytes != 2))
    return IBus::compare_capture(cmp, port, latched, src, n, item_bytes, flags, values);
  auto item = [&](std::size_t i) -> u16 {
    return item_bytes == 1 ? src[i] : load_be16(src + 2 * i);
  };
  store(oCmp, item(n - 1), 2);
  const u16 mask = static_cast<u16>(load(oCmpMask, 2));
  // Off is an inactive socket, Same one whose data equals the items, and Words one whose data is
  // kept in capture_words_.
  enum class Kind { Off, Same, Words } kind[4];
  u16 held[4] = {};
  for (int s = 0; s < 4; ++s) {
    // Read before the latches at the end, because an inactive socket reports this old value for
    // each differing item.
    held[s] = static_cast<u16>(load(oDutRead + 2 * s, 2));
    if (!dut_on(s)) {
      kind[s] = Kind::Off;
      continue;
    }
    std::vector<u16>& w = capture_words_[s];
    w.resize(n);
    NandDevice* d = dev_[s];
    const bool x16 = d && d->config().bus_width == 16;
    if (!d) {
      std::fill(w.begin(), w.end(), kFloating);
      kind[s] = Kind::Words;
    } else if ((item_bytes == 2) == x16) {
      const u8* got = socket_data_view(s, n, item_bytes);
      // For byte items an x8 device drives 0xFF above the byte against the item's 0, so the data
      // can count as equal only if the mask hides the upper byte.
      const bool upper_ignored = item_bytes == 2 || (0xFF00 & ~mask) == 0;
      const bool exact = item_bytes == 2 ? mask == 0 : static_cast<u8>(mask) == 0;
      if (upper_ignored && exact && std::memcmp(got, src, n * item_bytes) == 0) {
        kind[s] = Kind::Same;
      } else {
        for (std::size_t i = 0; i < n; ++i)
          w[i] = item_bytes == 1 ? static_cast<u16>(0xFF00 | got[i]) : load_be16(got + 2 * i);
        kind[s] = Kind::Words;
      }
    } else {
      // The widths differ, so each item is later compared with the full word the device drives.
      d->read_data_block16(w.data(), n);
      kind[s] = Kind::Words;
    }
  }
  auto word = [&](int s, std::size_t i) -> u16 {
    switch (kind[s]) {
      case Kind::Off:
        return held[s];
      case Kind::Same:
        return item_bytes == 1 ? static_cast<u16>(0xFF00 | src[i]) : item(i);
      case Kind::Words:
        break;
    }
    return capture_words_[s][i];
  };
  u32 all = 0;
  const bool any_words = kind[0] == Kind::Words || kind[1] == Kind::Words ||
                         kind[2] == Kind::Words || kind[3] == Kind::Words;
  // values is written only for items with a flag set; here there are none, so it stays untouched.
  if (!any_words) {
    std::fill(flags, flags + n, u16{0});
  } else {
    for (std::size_t i = 0; i < n; ++i) {
      const u16 e = item(i);
      u16 f = 0;
      for (int s = 0; s < 4; ++s)
        if (kind[s] == Kind::Words && ((capture_words_[s][i] ^ e) & ~mask))
          f = static_cast<u16>(f | (1u << s));
      flags[i] = f;
      all |= f;
      // Four entries per differing item: item 5 fills values[20] to values[23], inactive and
      // matching sockets included.
      if (f)
        for (int k = 0; k < 4; ++k) values[4 * i + k] = word(k, i);
    }
  }
  // Only active sockets are latched, each with its word for the last item; the others keep what
  // they held.
  for (int s = 0; s < 4; ++s)
    if (kind[s] != Kind::Off) latch(s, word(s, n - 1));
  return all;
}

// Memory copies: the block RAM holds big-endian words, so the bytes copy as they are.
void Fpga::write_words_be(u32 a, const u8* src, std::size_t words) {
  const u32 o = a - map::kFpgaBase;
  // A range wholly inside the RAM can be copied; one that starts before it or runs past its end
  // goes to the base class.
  if (o >= map::kRamBase && o + 4 * words <= kWindowEnd) {
    std::memcpy(bytes(o), src, 4 * words);
    // The copy bypasses store(), so the stuck bits are applied here.
    if (!stuck_.empty()) apply_stuck(o, static_cast<u32>(o + 4 * words));
    return;
  }
  IBus::write_words_be(a, src, words);
}

void Fpga::read_words_be(u32 a, u8* dst, std::size_t words) {
  const u32 o = a - map::kFpgaBase;
  if (o >= map::kRamBase && o + 4 * words <= kWindowEnd) {
    std::memcpy(dst, bytes(o), 4 * words);
    return;
  }
  IBus::read_words_be(a, dst, words);
}

}  // namespace sim
