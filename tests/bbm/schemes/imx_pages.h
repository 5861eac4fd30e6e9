// The i.MX boot pages as the format describes them, computed here independently of the module:
// a valid FCB page, the image's DBBT page, and the pages the DBBT schemes must write (DBBT,
// bad-block list, chip ID) with their BCH-8 parity from the textbook code (generator from the
// cyclotomic cosets, parity by long division). Shared by the scheme tests and the end-to-end
// jobs.
#pragma once

#include <array>
#include <cstring>
#include <vector>

#include "bbm/ecc/ecc_reference.h"
#include "hostif/types.h"

namespace imxpages {

using Bytes = std::vector<u8>;

// 13 parity bytes of the BCH-8 code over GF(2^13): message bits each byte from bit 0, the
// remainder highest power first, packed from bit 0.
inline Bytes Parity(const u8* msg, std::size_t n) {
  static const ecc_ref::Poly g = ecc_ref::bch_generator(ecc_ref::Field{13, 0x201b}, 8);
  ecc_ref::Bits bits;
  ecc_ref::append_lsb_first(bits, msg, n);
  return ecc_ref::pack_lsb_first(ecc_ref::high_first(ecc_ref::remainder(bits, g)));
}

// The BCH-8 page layout: chunk j's 512 bytes at 10 + 525 j, its parity behind them, chunk 0's
// code over bytes 0..521.
inline void Encode(Bytes& page) {
  const std::size_t chunks = page.size() / 512;
  for (std::size_t j = 0; j < chunks; ++j) {
    const std::size_t at = 10 + 525 * j;
    const Bytes p = j == 0 ? Parity(page.data(), 522) : Parity(page.data() + at, 512);
    std::copy(p.begin(), p.end(), page.begin() + static_cast<long>(at + 512));
  }
}

inline void Swap16(Bytes& page) {
  for (std::size_t i = 0; i + 1 < page.size(); i += 2) std::swap(page[i], page[i + 1]);
}

inline void PutLe32(Bytes& page, std::size_t at, u32 v) {
  for (int i = 0; i < 4; ++i) page[at + i] = static_cast<u8>(v >> (8 * i));
}

inline u32 Sum(const Bytes& page, std::size_t from, std::size_t to) {
  u32 s = 0;
  for (std::size_t i = from; i < to; ++i) s += page[i];
  return s;
}

// The FCB parity byte of d, bit by bit.
inline u8 FcbParity(u8 d) {
  const auto b = [d](int i) { return (d >> i) & 1; };
  return static_cast<u8>((b(6) ^ b(5) ^ b(3) ^ b(2)) | (b(7) ^ b(5) ^ b(4) ^ b(2) ^ b(1)) << 1 |
                         (b(7) ^ b(6) ^ b(5) ^ b(1) ^ b(0)) << 2 |
                         (b(7) ^ b(4) ^ b(3) ^ b(0)) << 3 |
                         (b(6) ^ b(4) ^ b(3) ^ b(2) ^ b(1) ^ b(0)) << 4);
}

// Makes `page` a valid FCB page: its bytes 16..523 as they are, the checksum at 12..15 and
// the parity bytes at 524..1035.
inline void MakeFcb(Bytes& page) {
  PutLe32(page, 12, ~Sum(page, 16, 524));
  for (std::size_t i = 0; i < 512; ++i) page[524 + i] = FcbParity(page[12 + i]);
}

inline void PutFingerprint(Bytes& page) { std::memcpy(&page[14], "DBBT", 4); }

// The reference DBBT page of a socket with n listed blocks (main area of `main` bytes).
inline Bytes Dbbt28(Bytes image_page, u32 n, u32 main, bool x16) {
  PutLe32(image_page, 10, 0);
  const u8 version[4] = {0, 0, 0, 1};
  std::memcpy(&image_page[18], version, 4);
  PutLe32(image_page, 26, (4 * n + main - 1) / main);
  Encode(image_page);
  if (x16) Swap16(image_page);
  return image_page;
}

// Its list page: all 0xFF for no bad blocks; else byte 0 zero, the count and the blocks.
inline Bytes List28(std::size_t page_bytes, u32 main_words, const std::vector<u32>& bad, bool x16) {
  Bytes p(page_bytes, 0xFF);
  if (bad.empty()) return p;
  p[0] = 0;
  p[main_words] = 0xFF;
  PutLe32(p, 10, 0);
  PutLe32(p, 14, static_cast<u32>(bad.size()));
  for (std::size_t i = 0; i < bad.size(); ++i) PutLe32(p, 18 + 4 * i, bad[i]);
  Encode(p);
  if (x16) Swap16(p);
  return p;
}

// The checksummed DBBT page: n, floor(4n / 2048) + 1, the checksum of 14..521.
inline Bytes Dbbt6(Bytes image_page, u32 n, bool x16) {
  PutLe32(image_page, 22, n);
  PutLe32(image_page, 26, 4 * n / 2048 + 1);
  PutLe32(image_page, 10, ~Sum(image_page, 14, 522));
  Encode(image_page);
  if (x16) Swap16(image_page);
  return image_page;
}

// Its list page: zeros, bytes 1..9 0xFF, byte main_words 0xFF, count and blocks; always encoded.
inline Bytes List6(std::size_t page_bytes, u32 main_words, const std::vector<u32>& bad, bool x16) {
  Bytes p(page_bytes, 0x00);
  for (int i = 1; i < 10; ++i) p[i] = 0xFF;
  p[main_words] = 0xFF;
  PutLe32(p, 14, static_cast<u32>(bad.size()));
  for (std::size_t i = 0; i < bad.size(); ++i) PutLe32(p, 18 + 4 * i, bad[i]);
  Encode(p);
  if (x16) Swap16(p);
  return p;
}

// The chip-ID page from the host's page: the signature (unless it starts FF FF) over bytes
// 0..31, then, when those are not all 0xFF, moved behind ten bytes 0xFF and encoded.
inline Bytes ChipId(Bytes host_page, const std::array<u8, 32>& sig, bool x16) {
  if (!(sig[0] == 0xFF && sig[1] == 0xFF)) std::copy(sig.begin(), sig.end(), host_page.begin());
  bool blank = true;
  for (int i = 0; i < 32; ++i) blank = blank && host_page[i] == 0xFF;
  if (!blank) {
    Bytes id(host_page.begin(), host_page.begin() + 32);
    std::fill(host_page.begin(), host_page.begin() + 10, 0xFF);
    std::copy(id.begin(), id.end(), host_page.begin() + 10);
    Encode(host_page);
  }
  if (x16) Swap16(host_page);
  return host_page;
}

}  // namespace imxpages
