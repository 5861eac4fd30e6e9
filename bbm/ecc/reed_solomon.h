// Reed-Solomon codes over GF(2^m), encoded systematically by the shift register of the NAND
// flash controllers, and the sector code of those controllers that the bad-block tables carry.
//
// The field is built from a primitive polynomial (its bit m set); the generator is
// g(x) = (x + alpha^fcr)(x + alpha^(fcr+1)) ... (x + alpha^(fcr + nroots - 1)). Encoding the
// symbols d_0 .. d_(n-1) leaves the parity register bb[0..nroots-1] such that
// d_0 x^(n+nroots-1) + ... + d_(n-1) x^nroots + bb[nroots-1] x^(nroots-1) + ... + bb[0] is a
// multiple of g(x): it vanishes at each root.
#pragma once

#include <vector>

#include "hostif/types.h"

namespace ecc {

class ReedSolomon {
 public:
  // GF(2^m) for m from 2 to 16 by `poly`, `nroots` parity symbols (at least 1), roots from
  // alpha^fcr.
  ReedSolomon(u32 m, u32 poly, u32 nroots, u32 fcr = 1);

  u32 SymbolBits() const { return m_; }
  u32 Roots() const { return nroots_; }
  // 2^m - 1: the order of alpha.
  u32 Order() const { return order_; }
  // alpha^i for any i (taken mod the order).
  u16 Exp(u64 i) const { return exp_[i % order_]; }
  // The exponent of x (x not 0), 0 .. order - 1.
  u32 Log(u16 x) const { return log_[x]; }
  u16 Multiply(u16 a, u16 b) const;
  // g_0 .. g_(nroots-1) of the monic generator (g_nroots = 1 is not stored).
  const std::vector<u16>& Generator() const { return gen_; }

  // Runs the register over `n` symbols (each below 2^m) from zero; parity[j] = bb[j].
  void Encode(const u16* symbols, u32 n, u16* parity) const;

 private:
  u32 m_, order_, nroots_;
  std::vector<u16> exp_, log_, gen_;
};

// The NAND flash controller's sector code: Reed-Solomon over GF(2^9) with x^9 + x^4 + 1, eight
// parity symbols (four correctable), roots alpha^1 .. alpha^8.
const ReedSolomon& NfcRs9();

// The NFC code of `bytes` data bytes: each byte complemented, the bits taken least significant
// first (byte 0 bit 0 is bit 0) as 9-bit symbols, the last symbol holding the bits that are
// left; the register bb[7], bb[6], ..., bb[0] (bb[7] in bits 0-8) packed into 9 bytes least
// significant bit first, each complemented. An erased sector (all 0xFF) gets 9 bytes of 0xFF.
void NfcRsParity(const u8* data, u32 bytes, u8* parity9);

}  // namespace ecc
