// The sector codes of the flash table pages: the controllers' worked values, the two Hamming
// codes against a reference that takes every parity bit by bit from its definition, and the
// i.MX25 Reed-Solomon code by zero syndromes at alpha^1 .. alpha^8.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "bbm/ecc/flash_bbt_ecc.h"
#include "rs9_reference.h"

namespace {

using Bytes = std::vector<u8>;

// Parity of P(i) over the bytes whose index has bit k equal to `set` (lines), or of the bits j
// whose number has bit k equal to `set` over all bytes (columns).
u32 Line(const u8* d, u32 k, bool set) {
  u32 p = 0;
  for (u32 i = 0; i < 512; ++i)
    if (((i >> k) & 1u) == set)
      for (u32 j = 0; j < 8; ++j) p ^= (d[i] >> j) & 1u;
  return p;
}
u32 Column(const u8* d, u32 k, bool set) {
  u32 p = 0;
  for (u32 i = 0; i < 512; ++i)
    for (u32 j = 0; j < 8; ++j)
      if (((j >> k) & 1u) == set) p ^= (d[i] >> j) & 1u;
  return p;
}
Bytes Le3(u32 v) { return {static_cast<u8>(v), static_cast<u8>(v >> 8), static_cast<u8>(v >> 16)}; }

Bytes XilReference(const u8* d) {
  u32 v = 0, ones = 0;
  for (u32 k = 0; k < 3; ++k) v |= Column(d, k, false) << k | Column(d, k, true) << (12 + k);
  for (u32 k = 0; k < 9; ++k) v |= Line(d, k, false) << (3 + k) | Line(d, k, true) << (15 + k);
  for (u32 i = 0; i < 512; ++i) ones += static_cast<u32>(__builtin_popcount(d[i]));
  return Le3(ones % 2 == 0 ? ~v : v);
}
Bytes MpcReference(const u8* d) {
  u32 v = 0;
  for (u32 k = 0; k < 9; ++k) v |= Line(d, k, false) << (2 * k) | Line(d, k, true) << (2 * k + 1);
  for (u32 k = 0; k < 3; ++k)
    v |= Column(d, k, false) << (18 + 2 * k) | Column(d, k, true) << (19 + 2 * k);
  return Le3(~v);
}

Bytes Xil(const Bytes& d, u32 offset = 0) {
  Bytes e(3);
  Compute512_Xil(d.data(), e.data(), offset);
  return e;
}
Bytes Mpc(const Bytes& d, u32 offset = 0) {
  Bytes e(3);
  Compute512_MPC8313(d.data(), e.data(), offset);
  return e;
}

TEST(FlashBbtEcc, HammingWorkedValuesAndReference) {
  Bytes one(512, 0x00);
  one[0] = 0x01;
  Bytes abc(512, 0xFF);
  abc[0] = 'a', abc[1] = 'b', abc[2] = 'c';
  const struct {
    Bytes data, xil, mpc;
  } kCases[] = {
      {Bytes(512, 0xFF), {0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF}},
      {Bytes(512, 0x00), {0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF}},
      {one, {0xFF, 0x0F, 0x00}, {0xAA, 0xAA, 0xAA}},
      {abc, {0xF4, 0x4F, 0xFF}, {0xFC, 0xFF, 0xC3}},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Xil(c.data), c.xil);
    EXPECT_EQ(Mpc(c.data), c.mpc);
  }
  // Random sectors, each at an offset inside a page, against the definitions.
  std::mt19937 rng(29);
  for (int n = 0; n < 40; ++n) {
    Bytes page(2112);
    for (u8& b : page) b = static_cast<u8>(rng());
    if (n % 4 == 0) page[1000] ^= 0x10;  // odd and even weights alike
    const u32 off = 512 * static_cast<u32>(n % 4);
    EXPECT_EQ(Xil(page, off), XilReference(page.data() + off)) << n;
    EXPECT_EQ(Mpc(page, off), MpcReference(page.data() + off)) << n;
  }
}

TEST(FlashBbtEcc, Imx25SectorCodeHasZeroSyndromes) {
  Bytes main_hdr(528, 0xFF), mirror_hdr(528, 0xFF);
  const u8 m[7] = {0x42, 0x62, 0x74, 0x30, 0x01, 0xFF, 0xFF};
  const u8 r[7] = {0x31, 0x74, 0x62, 0x42, 0x01, 0xFF, 0xFF};
  std::copy(m, m + 7, main_hdr.begin() + 512);
  std::copy(r, r + 7, mirror_hdr.begin() + 512);
  const struct {
    Bytes sector, code;
  } kCases[] = {
      {main_hdr, {0xC8, 0x7C, 0xA1, 0xAC, 0xF5, 0xD9, 0x62, 0xB7, 0xEB}},
      {mirror_hdr, {0xC8, 0x2B, 0x8B, 0xC6, 0x30, 0x9A, 0xEB, 0x9B, 0x35}},
      {Bytes(528, 0xFF), Bytes(9, 0xFF)},
  };
  for (const auto& c : kCases) {
    Bytes e(9);
    ComputeNFC_ECC_IMX25(c.sector.data(), e.data(), 0);
    EXPECT_EQ(e, c.code);
  }
  // The code covers bytes 0 .. 518 of the sector at its offset, whatever byte 519 holds.
  std::mt19937 rng(25);
  for (int n = 0; n < 20; ++n) {
    Bytes page(1056);
    for (u8& b : page) b = static_cast<u8>(rng());
    const u32 off = 528 * static_cast<u32>(n % 2);
    Bytes e(9);
    ComputeNFC_ECC_IMX25(page.data(), e.data(), off);
    Bytes message(page.begin() + off, page.begin() + off + 520);
    message[519] = 0xFF;  // the last symbol's upper six bits are zero
    EXPECT_TRUE(rs9_ref::Valid(message.data(), e.data())) << n;
    page[off + 519] ^= 0x5A;
    Bytes again(9);
    ComputeNFC_ECC_IMX25(page.data(), again.data(), off);
    EXPECT_EQ(again, e);
  }
}

}  // namespace
