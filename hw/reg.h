// Register access layer.
//
// Every hardware address of the programmer is a 32-bit bus address. `RegPtr<T>` wraps one and
// forwards each read and write to the installed bus (`IBus`), so register code reads as it would
// on the controller: `*m_ctrl_reg_p |= 0x0800;`, `bram[i] = w;`. Pointer arithmetic scales by the
// register width, and `addr()` gives the bus address for derived registers.
#pragma once

#include <cstddef>

#include "hostif/types.h"

namespace hw {

using Addr = u32;

// The bus behind the registers. Widths are in bytes (1, 2 or 4).
class IBus {
 public:
  virtual ~IBus() = default;
  virtual u32 read(Addr a, unsigned width) = 0;
  virtual void write(Addr a, u32 value, unsigned width) = 0;

  // Repeated-port transfers: n accesses of one width to one address. On the controller these are
  // loops of single accesses; a bus may carry them out in one call with the same effect.
  // write_repeat8: each byte of src is one access of `width` bytes carrying that byte.
  virtual void write_repeat8(Addr a, const u8* src, std::size_t n, unsigned width) {
    for (std::size_t i = 0; i < n; ++i) write(a, src[i], width);
  }
  // write_repeat16: each element of src is one 16-bit access.
  virtual void write_repeat16(Addr a, const u16* src, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) write(a, src[i], 2);
  }
  // read_repeat: n accesses, each result stored (truncated to the element) in dst.
  virtual void read_repeat8(Addr a, u8* dst, std::size_t n, unsigned width) {
    for (std::size_t i = 0; i < n; ++i) dst[i] = static_cast<u8>(read(a, width));
  }
  virtual void read_repeat16(Addr a, u16* dst, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) dst[i] = static_cast<u16>(read(a, 2));
  }
  // 16-bit accesses whose words lie in controller memory most significant byte first: element i
  // is bytes 2i (high) and 2i + 1 (low).
  virtual void write_repeat16_be(Addr a, const u8* src, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) write(a, load_be16(src + 2 * i), 2);
  }
  virtual void read_repeat16_be(Addr a, u8* dst, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) store_be16(dst + 2 * i, static_cast<u16>(read(a, 2)));
  }
  // Compare loops: for each item, one write of it to `cmp` followed by one read of `port`.
  // Returns the OR of the values read.
  virtual u32 compare_repeat8(Addr cmp, Addr port, const u8* src, std::size_t n, unsigned width) {
    u32 r = 0;
    for (std::size_t i = 0; i < n; ++i) {
      write(cmp, src[i], width);
      r |= read(port, width);
    }
    return r;
  }
  virtual u32 compare_repeat16_be(Addr cmp, Addr port, const u8* src, std::size_t n) {
    u32 r = 0;
    for (std::size_t i = 0; i < n; ++i) {
      write(cmp, load_be16(src + 2 * i), 2);
      r |= read(port, 2);
    }
    return r;
  }
  // A compare loop that keeps what each item showed: for each item (a byte of src, or a
  // big-endian 16-bit word when item_bytes is 2), one 16-bit write of it to `cmp` and one read of
  // `port` into flags[i]; for each item whose flags are nonzero, a read of each of the four
  // registers `latched` into values[4 * i + k] (left untouched for the other items). Returns the
  // OR of the flags.
  virtual u32 compare_capture(Addr cmp, Addr port, const Addr latched[4], const u8* src,
                              std::size_t n, unsigned item_bytes, u16* flags, u16* values) {
    u32 r = 0;
    for (std::size_t i = 0; i < n; ++i) {
      write(cmp, item_bytes == 2 ? load_be16(src + 2 * i) : src[i], 2);
      const u16 f = static_cast<u16>(read(port, 2));
      flags[i] = f;
      r |= f;
      if (f)
        for (int k = 0; k < 4; ++k) values[4 * i + k] = static_cast<u16>(read(latched[k], 2));
    }
    return r;
  }
  // Memory copies of `words` consecutive 32-bit words from address a on, big-endian in
  // controller memory.
  virtual void write_words_be(Addr a, const u8* src, std::size_t words) {
    for (std::size_t i = 0; i < words; ++i)
      write(static_cast<Addr>(a + 4 * i), load_be32(src + 4 * i), 4);
  }
  virtual void read_words_be(Addr a, u8* dst, std::size_t words) {
    for (std::size_t i = 0; i < words; ++i)
      store_be32(dst + 4 * i, read(static_cast<Addr>(a + 4 * i), 4));
  }
};

// The installed bus. Reaching a register with no bus installed is a programming error and aborts.
namespace detail {
extern IBus* g_bus;
[[noreturn]] void no_bus();
}  // namespace detail
inline IBus& bus() {
  if (!detail::g_bus) detail::no_bus();
  return *detail::g_bus;
}
void set_bus(IBus* b);
IBus* current_bus();

template <class T>
class RegRef {
  static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4, "register width");

 public:
  explicit RegRef(Addr a) : a_(a) {}
  operator T() const { return static_cast<T>(bus().read(a_, sizeof(T))); }  // NOLINT
  T get() const { return static_cast<T>(*this); }
  const RegRef& operator=(T v) const {
    bus().write(a_, static_cast<u32>(v), sizeof(T));
    return *this;
  }
  const RegRef& operator=(const RegRef& o) const { return *this = o.get(); }
  const RegRef& operator|=(T v) const { return *this = static_cast<T>(get() | v); }
  const RegRef& operator&=(T v) const { return *this = static_cast<T>(get() & v); }
  const RegRef& operator^=(T v) const { return *this = static_cast<T>(get() ^ v); }
  const RegRef& operator+=(T v) const { return *this = static_cast<T>(get() + v); }
  const RegRef& operator-=(T v) const { return *this = static_cast<T>(get() - v); }
  Addr addr() const { return a_; }

 private:
  Addr a_;
};

template <class T>
class RegPtr {
 public:
  RegPtr() = default;
  explicit RegPtr(Addr a) : a_(a) {}
  RegRef<T> operator*() const { return RegRef<T>(a_); }
  RegRef<T> operator[](std::ptrdiff_t i) const {
    return RegRef<T>(static_cast<Addr>(a_ + i * static_cast<std::ptrdiff_t>(sizeof(T))));
  }
  RegPtr operator+(std::ptrdiff_t i) const {
    return RegPtr(static_cast<Addr>(a_ + i * static_cast<std::ptrdiff_t>(sizeof(T))));
  }
  RegPtr operator-(std::ptrdiff_t i) const { return *this + (-i); }
  RegPtr& operator+=(std::ptrdiff_t i) { return *this = *this + i; }
  RegPtr& operator++() { return *this += 1; }
  RegPtr operator++(int) {
    RegPtr r = *this;
    *this += 1;
    return r;
  }
  Addr addr() const { return a_; }
  explicit operator bool() const { return a_ != 0; }
  bool operator==(const RegPtr& o) const { return a_ == o.a_; }
  bool operator!=(const RegPtr& o) const { return a_ != o.a_; }
  // The same address seen at another width.
  template <class U>
  RegPtr<U> as() const {
    return RegPtr<U>(a_);
  }

 private:
  Addr a_ = 0;
};

// Processor special registers and controller services.
u32 mfspr(int spr);  // 638: internal memory map base in the upper 16 bits
u32 mfpvr();         // processor version
// Special registers are supplied by the board the module runs on.
class ISpecialRegs {
 public:
  virtual ~ISpecialRegs() = default;
  virtual u32 spr(int n) = 0;
  virtual u32 pvr() = 0;
};
void set_special_regs(ISpecialRegs* s);

// A wait of n loop iterations; no real time passes on this host.
void spin(u32 iterations);
// Data cache flush of a range (coherent on this host: nothing to do).
inline void flush_cache(const void*, std::size_t) {}

// Interrupts masked for the lifetime of the guard (nothing to mask on this host).
class IrqGuard {
 public:
  IrqGuard() = default;
  IrqGuard(const IrqGuard&) = delete;
  IrqGuard& operator=(const IrqGuard&) = delete;
};

}  // namespace hw
