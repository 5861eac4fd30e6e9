// BBMgr_ICERA_4bitECC ("BBM ICERA 4bit ECC", 240): the ICERA boot layout (bbm/kit/icera_boot.h)
// whose header and bitmap pages carry a 4-bit-correcting BCH code per 528-byte chunk (the last
// chunk 520 bytes) at spare offsets 16i + 8 .. 16i + 15 (bbm/ecc/bch52.h). The header also
// names the last block of boot-code copy 3, and the scan first fails a socket with more bad
// blocks than the allowance.
#pragma once

#include "bbm/kit/icera_boot.h"

class BBMgr_ICERA_4bitECC : public bbm::kit::IceraBootLayout<BBMgr_ICERA_4bitECC> {
 public:
  static constexpr const char* kClassName = "BBMgr_ICERA_4bitECC";
  static constexpr bool kTotalCheck = true;
  static constexpr u32 kCopyFields = 5;

  using IceraBootLayout::IceraBootLayout;
  BBM_SCHEME_MEMBERS;
  ~BBMgr_ICERA_4bitECC() override;

  // The page code of every chunk, in place (the page in the programmer's order); returns 0.
  int Calculate4bitECC(u8* page);
  // The 52-bit parity of one chunk of `length` bytes given as 32-bit words (bit 0 of a word its
  // first bit): parity[0] the low 32 bits, parity[1] the high 20.
  void CalculateParity(u32* words, int length, u32* parity);

  // The layout's hooks: the page code and its check.
  void CheckPageCode();
  void PageCode(u8* view);
  bool PageCodeOk(u8* view, int index, u32 s);
};
