// Sector codes of the "Bbt0"/"1tbB" flash bad-block table pages.
//
// Compute512_Xil and Compute512_MPC8313 are Hamming codes of 512 bytes built from the same
// parities (byte i = 0..511, bit j = 0..7 of a byte, P(i) the parity of byte i):
//   LPe(k), LPo(k), k = 0..8: parity of P(i) over the bytes whose index has bit k clear / set;
//   CPe(k), CPo(k), k = 0..2: parity of the bits j (over all bytes) whose number has bit k
//   clear / set.
// The Xilinx controller packs them as V = CPe(0..2) | LPe(0..8) << 3 | CPo(0..2) << 12 |
// LPo(0..8) << 15, three bytes low byte first, complemented when the 512 bytes hold an even
// number of one bits. The MPC8313 controller keeps the SmartMedia order (LPe(k), LPo(k) in bits
// 2k, 2k + 1 of bytes 0 and 1, LPe(8), LPo(8), CPe(0), CPo(0) .. CPo(2) in byte 2), always
// complemented.
//
// ComputeNFC_ECC_IMX25 is the i.MX25 NAND controller's Reed-Solomon sector code over GF(2^9)
// (x^9 + x^4 + 1, eight parity symbols): the code of bbm/ecc/nfc_rs9.h over the 519 bytes of a
// sector that it covers (512 data bytes and spare bytes 0 to 6), the last symbol holding only
// their last three bits.
//
// Worked values: Xil 512 x FF and 512 x 00 give FF FF FF, byte 0 = 01 FF 0F 00, "abc" and 509 x
// FF give F4 4F FF; MPC8313 the same inputs FF FF FF, AA AA AA, FC FF C3; IMX25 over 512 x FF
// and 42 62 74 30 01 FF FF ("Bbt0") gives C8 7C A1 AC F5 D9 62 B7 EB, an erased sector 9 x FF.
#pragma once

#include "hostif/types.h"

// The three code bytes of page[offset .. offset + 511] into ecc[0..2].
void Compute512_Xil(const u8* page, u8* ecc, u32 offset);
void Compute512_MPC8313(const u8* page, u8* ecc, u32 offset);

// The nine code bytes of the sector that starts at page[offset] (its bytes 0 .. 518 covered)
// into ecc[0..8].
void ComputeNFC_ECC_IMX25(const u8* page, u8* ecc, u32 offset);
