// BBMgr_GMPF_BCH24_45_ECC_BBT ("Generic MPF NFC BBT ECC", 304): the QMP flash-table scheme of
// the BCH24_45 controller (bbm/kit/qmp_bbt_ecc.h) on 2048 + 64-byte pages: table bytes 0 ..
// 2047, the signature and version at spare bytes 11 .. 15 (page bytes 2059 .. 2063), no code;
// on a 16-bit bus the byte pairs are exchanged only when the host does not do it itself.
#pragma once

#include "bbm/ecc/flash_bbt_ecc.h"
#include "bbm/kit/qmp_bbt_ecc.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_GMPF_BCH24_45_ECC_BBT
    : public bbm::kit::QmpBbtEcc<BBMgr_GMPF_BCH24_45_ECC_BBT, BBMgr_Qualcomm> {
 public:
  static constexpr bbm::kit::BbtEccFormat kFormat{.name = "BBMgr_GMPF_BCH24_45_ECC_BBT",
                                                  .layout = {.header = 2059},
                                                  .maxBlocks = 8192,
                                                  .minPage = 2064,
                                                  .maxPage = 0xFFFFFFFFu,
                                                  .code = nullptr,
                                                  .codeAt = bbm::kit::kNoCode,
                                                  .hostMaySwap = true};

  using QmpBbtEcc::QmpBbtEcc;
  BBM_SCHEME_MEMBERS;
};
