// BBMgr_GMPF_Xilinx_ECC_BBT ("Generic MPF NFC BBT ECC", 289): the QMP flash-table scheme of the
// Xilinx NAND controller (bbm/kit/qmp_bbt_ecc.h) on 2048 + 64-byte pages: table bytes 0 ..
// 2047, the signature and version at 2056 .. 2060, the Compute512_Xil code of each 512-byte
// unit n at 2100 + 3 n.
#pragma once

#include "bbm/ecc/flash_bbt_ecc.h"
#include "bbm/kit/qmp_bbt_ecc.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_GMPF_Xilinx_ECC_BBT
    : public bbm::kit::QmpBbtEcc<BBMgr_GMPF_Xilinx_ECC_BBT, BBMgr_Qualcomm> {
 public:
  static constexpr bbm::kit::BbtEccFormat kFormat{.name = "BBMgr_GMPF_Xilinx_ECC_BBT",
                                                  .layout = {.header = 2056},
                                                  .maxBlocks = 8192,
                                                  .minPage = 2112,
                                                  .maxPage = 0xFFFFFFFFu,
                                                  .code = Compute512_Xil,
                                                  .codeAt = 2100,
                                                  .hostMaySwap = false};

  using QmpBbtEcc::QmpBbtEcc;
  BBM_SCHEME_MEMBERS;
};
