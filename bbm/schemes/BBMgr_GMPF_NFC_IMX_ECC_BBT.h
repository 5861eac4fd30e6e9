// BBMgr_GMPF_NFC_IMX_ECC_BBT ("Generic MPF NFC_IMX_ECC & BBT", 173): up to 16 partitions
// ("QMP Partition <n> Start/End/Length", blocks) over a whole-device image. Every partition
// below the last skips its socket's bad blocks inside its window; the last partition holds the
// bad-block table: image block D - 1 goes to its highest good block, and its page 0 becomes each
// socket's table page for the i.MX NAND flash controller (T = main words / 4):
//
//   0 .. T - 1      two bits per block (11 good, 00 bad), 4 T blocks
//   T .. T + 5      "Bbt0", version 01, FF
//   T + 6 .. T + 8  make_ecc_512byte of bytes 0 .. 511, low byte first
//   T + 9 .. T + 10 make_ecc_3byte of bytes T .. T + 2, low byte first
//   the rest        from the image page, which must begin with the pattern
//
// On a 16-bit bus the bytes of every pair are exchanged before the codes are computed and
// stored. The table block is pre-programmed; a later power-up in the table style reads the first
// pages of the last four blocks and takes each socket's table for its bad blocks.
#pragma once

#include "bbm/kit/imx_table_scheme.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_GMPF_NFC_IMX_ECC_BBT
    : public bbm::kit::ImxTableScheme<BBMgr_GMPF_NFC_IMX_ECC_BBT, BBMgr_Qualcomm> {
 public:
  static constexpr const char* kPreProgText = "GMPF_NFC_IMX_ECC- PreProgram (BB-table) Block # %d ";

  using ImxTableScheme::ImxTableScheme;
  BBM_SCHEME_MEMBERS;

  u32 Initialize() override;
  // The table page per socket for page 0 of image block D - 1, else the image page.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  // The base checks, the maps, the debug tables. True when either asked to stop, or a socket
  // failure of the table read was answered "stop".
  bool BadBlocksReadNotify() override;
  bool BB_TableAnalyzeResult(int index, u16** pages) override;
  ~BBMgr_GMPF_NFC_IMX_ECC_BBT() override;

  // Rebuilds the maps; true when the host asked to stop after a socket failure.
  bool MapBlocks();

  u32 m_algDebug = 0;  // "Debug Messages in Eventlog", read again at each use

 private:
  u32 TableBytes() const { return m_page_size / 4; }
  void ReadDebug() {
    u32 v = 0;
    if (m_api_p->ParamValueGet("Debug Messages in Eventlog", &v)) m_algDebug = v;
  }
};
