// Fixed-width types and explicit byte-order access used throughout the module.
//
// The programmer's controller is a 32-bit big-endian machine: every "long" of its records is a
// 32-bit word, and every multi-byte field of a device record or an on-flash format is stored most
// significant byte first. This host is 64-bit little-endian, so records are read and written
// field by field through the helpers below, never by copying a struct.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;
using s8 = std::int8_t;
using s16 = std::int16_t;
using s32 = std::int32_t;
using s64 = std::int64_t;

inline u16 load_be16(const void* p) {
  const u8* b = static_cast<const u8*>(p);
  return static_cast<u16>((b[0] << 8) | b[1]);
}
inline u32 load_be32(const void* p) {
  const u8* b = static_cast<const u8*>(p);
  return (u32{b[0]} << 24) | (u32{b[1]} << 16) | (u32{b[2]} << 8) | u32{b[3]};
}
inline u64 load_be64(const void* p) {
  const u8* b = static_cast<const u8*>(p);
  return (u64{load_be32(b)} << 32) | load_be32(b + 4);
}
inline void store_be16(void* p, u16 v) {
  u8* b = static_cast<u8*>(p);
  b[0] = static_cast<u8>(v >> 8);
  b[1] = static_cast<u8>(v);
}
// One 32-bit store of the byte-swapped word where the host is little-endian (the compilers do
// not merge four byte stores into it everywhere, and fill loops of big-endian words are hot).
inline void store_be32(void* p, u32 v) {
  if constexpr (std::endian::native == std::endian::little)
    v = (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
  std::memcpy(p, &v, sizeof v);
}
inline void store_be64(void* p, u64 v) {
  u8* b = static_cast<u8*>(p);
  store_be32(b, static_cast<u32>(v >> 32));
  store_be32(b + 4, static_cast<u32>(v));
}
inline u16 load_le16(const void* p) {
  const u8* b = static_cast<const u8*>(p);
  return static_cast<u16>(b[0] | (b[1] << 8));
}
inline u32 load_le32(const void* p) {
  const u8* b = static_cast<const u8*>(p);
  return u32{b[0]} | (u32{b[1]} << 8) | (u32{b[2]} << 16) | (u32{b[3]} << 24);
}
inline void store_le16(void* p, u16 v) {
  u8* b = static_cast<u8*>(p);
  b[0] = static_cast<u8>(v);
  b[1] = static_cast<u8>(v >> 8);
}
inline void store_le32(void* p, u32 v) {
  u8* b = static_cast<u8*>(p);
  b[0] = static_cast<u8>(v);
  b[1] = static_cast<u8>(v >> 8);
  b[2] = static_cast<u8>(v >> 16);
  b[3] = static_cast<u8>(v >> 24);
}

// A big-endian field of a fixed-layout record: one byte array of the field's width, so a record
// built from these has exactly the stated size and byte order.
template <class T>
struct be {
  u8 b[sizeof(T)]{};
  constexpr be() = default;
  constexpr be(T v) { set(v); }  // NOLINT(google-explicit-constructor): fields read like numbers
  constexpr T get() const {
    u64 v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) v = (v << 8) | b[i];
    return static_cast<T>(v);
  }
  constexpr void set(T value) {
    u64 v = static_cast<u64>(value);
    for (std::size_t i = sizeof(T); i-- > 0;) {
      b[i] = static_cast<u8>(v);
      v >>= 8;
    }
  }
  constexpr operator T() const { return get(); }  // NOLINT(google-explicit-constructor)
  constexpr be& operator=(T v) {
    set(v);
    return *this;
  }
};
using be16 = be<u16>;
using be32 = be<u32>;
using be64 = be<u64>;
static_assert(sizeof(be16) == 2 && sizeof(be32) == 4 && alignof(be32) == 1);
