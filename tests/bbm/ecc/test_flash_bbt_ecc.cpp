// The sector codes of the flash table pages: the controllers' worked values, the two Hamming
// codes against a reference that takes every parity bit by bit from its definition, and the
// i.MX25 Reed-Solomon code by zero syndromes at alpha^1 .. alpha^8.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "bbm/ecc/flash_bbt_ecc.h"
#include "flash_bbt_reference.h"
#include "rs9_reference.h"

namespace {

using Bytes = std::vector<u8>;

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
    EXPECT_EQ(Xil(page, off), flashbbt_ref::Xil(page.data() + off)) << n;
    EXPECT_EQ(Mpc(page, off), flashbbt_ref::Mpc(page.data() + off)) << n;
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
