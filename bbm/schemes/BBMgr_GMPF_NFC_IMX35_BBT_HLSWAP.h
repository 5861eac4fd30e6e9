// BBMgr_GMPF_NFC_IMX35_BBT_HLSWAP ("Generic MPF NFC BBT ECC HLSWAP"): the i.MX35 NAND flash
// controller's partition and table scheme under a name of its own. Pages, maps, table pages,
// messages and errors are those of BBMgr_GMPF_NFC_IMX35_BBT; nothing here swaps bytes (a swap
// chosen by this name belongs to the host's or the device's setup).
#pragma once

#include "bbm/schemes/BBMgr_GMPF_NFC_IMX35_BBT.h"

class BBMgr_GMPF_NFC_IMX35_BBT_HLSWAP : public BBMgr_GMPF_NFC_IMX35_BBT {
 public:
  using BBMgr_GMPF_NFC_IMX35_BBT::BBMgr_GMPF_NFC_IMX35_BBT;
  BBM_SCHEME_MEMBERS;
  // Runs the base's destructor only (no line of its own).
  ~BBMgr_GMPF_NFC_IMX35_BBT_HLSWAP() override = default;
};
