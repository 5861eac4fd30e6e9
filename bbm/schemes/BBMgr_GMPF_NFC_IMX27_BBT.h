// BBMgr_GMPF_NFC_IMX27_BBT ("Generic MPF IMX27 BBT"): up to sixteen "QMP Partition" windows over
// a whole-device image, each laid into its good blocks; the last four device blocks are a table
// area of their own, which no partition may reach. Image block D - 1 (main table, "Bbt0") goes
// to the first good block of D - 1 .. D - 4 counted down, image block D - 2 (mirror, "1tbB") to
// the second; both are programmed in a pass of their own (pre-programmed blocks). Page 0 of each
// is the socket's table in the i.MX27 controller's layout (h = main words / 4):
//
//   0 .. h - 1        two bits per block (11 good, 00 bad), 4 h blocks
//   h .. h + 5        signature, version 01, FF
//   h + 6 .. h + 8    make_ecc_512byte of bytes 0 .. 511, low byte first
//   h + 9 .. h + 10   make_ecc_3byte of bytes h .. h + 2, low byte first
//
// Their other pages are not programmed. A later power-up in the table style reads page 0 of the
// last four blocks and takes each socket's main or mirror table for its bad blocks. The debug
// level ("Debug Messages in Eventlog", read again at each use) adds lines and decides whether a
// table block that its own table marks bad is erased and programmed.
#pragma once

#include "bbm/kit/flash_bbt.h"
#include "bbm/kit/qmp_core.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_GMPF_NFC_IMX27_BBT
    : public bbm::kit::QmpCore<BBMgr_GMPF_NFC_IMX27_BBT,
                               bbm::kit::FlashBbtScan<BBMgr_GMPF_NFC_IMX27_BBT, BBMgr_Qualcomm>> {
 public:
  using QmpCore::QmpCore;
  BBM_SCHEME_MEMBERS;

  u32 Initialize() override;
  // Page 0 of image blocks D - 2 and D - 1: every socket's table page (mode per_socket); their
  // other pages none; the image elsewhere.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  // The framework's checks, the maps, the partition tables at a nonzero debug level. True when
  // a socket failure was answered "stop".
  bool BadBlocksReadNotify() override;
  u32 GetNumBlocksPreProg() override { return 2; }
  // Index 0: the main table's block D - 1; 1: the mirror's D - 2.
  u32 GetPreProgBlock(u32 index, u32* phys) override;
  // True while an active socket has shown no table yet.
  bool BB_TableAnalyzeResult(int index, u16** pages) override;

  // Rebuilds the maps; true when the host asked to stop after a socket failure.
  bool MapBlocks();

  u32 max_partitions = 0;  // 1 + the last used entry, kept from the last Initialize with one
  u32 alg_debug = 0;       // "Debug Messages in Eventlog"

 private:
  u32 TableBytes() const { return m_page_size / 4; }
  void ReadDebug();
  bool MapTableBlocks(u32 s, bbm::kit::BlockMap& map);
};
