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

// The parity of the t-error code (t = 8: 13 bytes, t = 16: 26 bytes), as Parity.
inline Bytes ParityT(const u8* msg, std::size_t n, int t) {
  if (t == 8) return Parity(msg, n);
  static const ecc_ref::Poly g16 = ecc_ref::bch_generator(ecc_ref::Field{13, 0x201b}, 16);
  ecc_ref::Bits bits;
  ecc_ref::append_lsb_first(bits, msg, n);
  return ecc_ref::pack_lsb_first(ecc_ref::high_first(ecc_ref::remainder(bits, g16)));
}

// A raw layout on the shared codec: `meta` metadata bytes, per chunk 512 data bytes and the
// parity of t errors, chunk 0's code over the metadata too, then `tail` bytes `fill`.
struct Raw {
  std::size_t meta;
  int t;
  std::size_t tail;
  u8 fill;
};
inline constexpr Raw kRawBch16{10, 16, 6, 0x00};
inline constexpr Raw kRawBch8{10, 8, 2, 0xFF};
inline constexpr Raw kRawMeta12{12, 8, 0, 0x00};

inline void EncodeRaw(Bytes& page, const Raw& r) {
  const std::size_t e = r.t == 16 ? 26 : 13;
  const std::size_t chunks = page.size() / 512;
  for (std::size_t j = 0; j < chunks; ++j) {
    const std::size_t at = r.meta + (512 + e) * j;
    const Bytes p = j == 0 ? ParityT(page.data(), r.meta + 512, r.t) : ParityT(&page[at], 512, r.t);
    std::copy(p.begin(), p.end(), page.begin() + static_cast<long>(at + 512));
  }
  const std::size_t tail_at = r.meta + (512 + e) * chunks;
  for (std::size_t i = 0; i < r.tail; ++i) page[tail_at + i] = r.fill;
}

// The 52 parity bits of the BCH-4 code (generator from the cosets of alpha^1 .. alpha^8) of a
// bit string, highest power first.
inline ecc_ref::Bits Bch4ParityBits(const ecc_ref::Bits& msg) {
  static const ecc_ref::Poly g = ecc_ref::bch_generator(ecc_ref::Field{13, 0x201b}, 4);
  return ecc_ref::high_first(ecc_ref::remainder(msg, g));
}

// The BCH-4 raw page of a logical page (10 metadata bytes, `main` main bytes; P bytes) with
// the marker at main byte b, by its definition: metadata byte 0 the swap byte, then chunk by
// chunk its bits and its parity's 52 bits (chunk 0's over the metadata too, the last chunk's
// over the marker nibbles set to ones); raw byte `main` and everything after the stream 0xFF.
inline Bytes Bch4Raw(const Bytes& logical, u32 main, u32 b) {
  Bytes meta(logical.begin(), logical.begin() + 10);
  const u8* data = logical.data() + 10;
  meta[0] = static_cast<u8>(((data[b + 1] & 0x0F) << 4) | (data[b] >> 4));
  ecc_ref::Bits stream;
  ecc_ref::append_lsb_first(stream, meta.data(), 10);
  const u32 chunks = main / 512;
  for (u32 c = 0; c < chunks; ++c) {
    const Bytes chunk(data + 512 * c, data + 512 * c + 512);
    ecc_ref::Bits bits;
    if (c == 0) ecc_ref::append_lsb_first(bits, meta.data(), 10);
    Bytes coded = chunk;
    if (c + 1 == chunks) {
      coded[b - 512 * c] |= 0xF0;
      coded[b - 512 * c + 1] |= 0x0F;
    }
    ecc_ref::append_lsb_first(bits, coded.data(), 512);
    ecc_ref::append_lsb_first(stream, chunk.data(), 512);
    const ecc_ref::Bits p = Bch4ParityBits(bits);
    stream.insert(stream.end(), p.begin(), p.end());
  }
  Bytes raw = ecc_ref::pack_lsb_first(stream);
  raw.resize(logical.size(), 0xFF);
  raw[main] = 0xFF;
  return raw;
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

// The BCH-4 schemes' DBBT page for n listed blocks (never swapped) and their list page (all
// 0xFF and not encoded for none; swapped on a 16-bit bus), raw, marker at main byte b.
inline Bytes Bch4Dbbt(u32 n, u32 main, u32 page_bytes, u32 b) {
  Bytes p(page_bytes, 0xFF);
  std::fill(p.begin() + 10, p.begin() + 10 + main, 0);
  std::memcpy(&p[14], "DBBT", 4);
  p[21] = 1;
  PutLe32(p, 26, (4 * n + main - 1) / main);
  return Bch4Raw(p, main, b);
}

inline Bytes Bch4List(const std::vector<u32>& bad, u32 main, u32 page_bytes, u32 b) {
  Bytes p(page_bytes, 0xFF);
  if (bad.empty()) return p;
  PutLe32(p, 10, 0);
  PutLe32(p, 14, static_cast<u32>(bad.size()));
  for (std::size_t i = 0; i < bad.size(); ++i) PutLe32(p, 18 + 4 * i, bad[i]);
  return Bch4Raw(p, main, b);
}

// The reference DBBT page of a socket with n listed blocks (main area of `main` bytes).
// With `raw`, in that layout instead of the BCH-8 chunk layout.
inline Bytes Dbbt28(Bytes image_page, u32 n, u32 main, bool x16, const Raw* raw = nullptr) {
  PutLe32(image_page, 10, 0);
  const u8 version[4] = {0, 0, 0, 1};
  std::memcpy(&image_page[18], version, 4);
  PutLe32(image_page, 26, (4 * n + main - 1) / main);
  if (raw)
    EncodeRaw(image_page, *raw);
  else
    Encode(image_page);
  if (x16) Swap16(image_page);
  return image_page;
}

// Its list page: all 0xFF for no bad blocks; else byte 0 zero, the count and the blocks.
// With `raw`, the fields from its metadata size on and its layout.
inline Bytes List28(std::size_t page_bytes, u32 main_words, const std::vector<u32>& bad, bool x16,
                    const Raw* raw = nullptr) {
  Bytes p(page_bytes, 0xFF);
  if (bad.empty()) return p;
  const std::size_t meta = raw ? raw->meta : 10;
  p[0] = 0;
  p[main_words] = 0xFF;
  PutLe32(p, meta, 0);
  PutLe32(p, meta + 4, static_cast<u32>(bad.size()));
  for (std::size_t i = 0; i < bad.size(); ++i) PutLe32(p, meta + 8 + 4 * i, bad[i]);
  if (raw)
    EncodeRaw(p, *raw);
  else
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
inline Bytes ChipId(Bytes host_page, const std::array<u8, 32>& sig, bool x16,
                    const Raw* raw = nullptr) {
  if (!(sig[0] == 0xFF && sig[1] == 0xFF)) std::copy(sig.begin(), sig.end(), host_page.begin());
  bool blank = true;
  for (int i = 0; i < 32; ++i) blank = blank && host_page[i] == 0xFF;
  if (!blank) {
    Bytes id(host_page.begin(), host_page.begin() + 32);
    std::fill(host_page.begin(), host_page.begin() + 10, 0xFF);
    std::copy(id.begin(), id.end(), host_page.begin() + 10);
    if (raw)
      EncodeRaw(host_page, *raw);
    else
      Encode(host_page);
  }
  if (x16) Swap16(host_page);
  return host_page;
}

}  // namespace imxpages
