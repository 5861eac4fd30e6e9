// BBMgr_GMPF_MPC8313_ECC_BBT ("Generic MPF NFC BBT ECC", 291): the QMP flash-table scheme of
// the MPC8313 NAND controller (bbm/kit/qmp_bbt_ecc.h) on 512 + 16-byte pages: table bytes 0 ..
// 511 (2048 blocks), the Compute512_MPC8313 code at 518 .. 520, the signature and version at
// 523 .. 527. Larger pages, whose further codes would lie over the signature, are refused.
#pragma once

#include "bbm/ecc/flash_bbt_ecc.h"
#include "bbm/kit/qmp_bbt_ecc.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_GMPF_MPC8313_ECC_BBT
    : public bbm::kit::QmpBbtEcc<BBMgr_GMPF_MPC8313_ECC_BBT, BBMgr_Qualcomm> {
 public:
  static constexpr bbm::kit::BbtEccFormat kFormat{.name = "BBMgr_GMPF_MPC8313_ECC_BBT",
                                                  .layout = {.header = 523},
                                                  .maxBlocks = 2048,
                                                  .minPage = 528,
                                                  .maxPage = 1023u,
                                                  .code = Compute512_MPC8313,
                                                  .codeAt = 518,
                                                  .hostMaySwap = false};

  using QmpBbtEcc::QmpBbtEcc;
  BBM_SCHEME_MEMBERS;
};
