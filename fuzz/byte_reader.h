// The fuzz targets read their input front to back through a ByteReader: fixed-size fields in
// big-endian order, zero once the input is used up, so that every input, however short, is a
// complete description and a mutation of one field leaves the fields before it alone.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "hostif/types.h"

namespace fuzz {

class ByteReader {
 public:
  ByteReader(const u8* data, std::size_t size) : p_(data), left_(size) {}

  u8 U8() { return left_ ? (--left_, *p_++) : 0; }
  u16 U16() {
    const u16 hi = U8();
    return static_cast<u16>(hi << 8 | U8());
  }
  u32 U32() {
    const u32 hi = U16();
    return hi << 16 | U16();
  }
  bool Bit() { return U8() & 1u; }
  // Up to `n` bytes (fewer when the input ends first).
  std::vector<u8> Bytes(std::size_t n) {
    const std::size_t k = n < left_ ? n : left_;
    std::vector<u8> out(p_, p_ + k);
    p_ += k;
    left_ -= k;
    return out;
  }
  // A text of a length byte and that many bytes.
  std::string Text() {
    const std::vector<u8> b = Bytes(U8());
    return std::string(b.begin(), b.end());
  }
  // The bytes that are left.
  std::vector<u8> Rest() { return Bytes(left_); }
  std::size_t left() const { return left_; }

 private:
  const u8* p_;
  std::size_t left_;
};

}  // namespace fuzz
