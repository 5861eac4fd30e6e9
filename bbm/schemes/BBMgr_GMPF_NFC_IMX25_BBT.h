// BBMgr_GMPF_NFC_IMX25_BBT ("Generic MPF NFC IMX25 BBT"): up to sixteen "QMP Partition"
// windows over a whole-device image, each below the last used one laid into its good blocks;
// the last used entry is the table area, ending on the device's last block (553 otherwise). Its
// four top image blocks D - 1 .. D - 4 are placed from the device's top down past the socket's
// bad blocks, and page 0 of image blocks D - 1 (main, "Bbt0") and D - 2 (mirror, "1tbB")
// becomes each active socket's flash bad-block table in the i.MX25 controller's 528-byte
// sectors:
//
//   0 .. 511      two bits per block for blocks 0 .. 2047 (11 good, 00 bad)
//   512 .. 518    signature, version 01, FF FF
//   519 .. 527    Reed-Solomon code of bytes 0 .. 518
//   528 .. 1039   blocks 2048 .. 4095; 1047 .. 1055 their code when the device has them
//
// The other pages of the two table blocks are 0xFF. A later power-up in the table style reads
// page 0 of the last four blocks and takes each socket's main table for its bad blocks; a fresh
// socket among programmed ones fails. Devices of more than 4096 blocks, and pages that cannot
// hold the sectors the table needs, are refused at Initialize.
#pragma once

#include "bbm/kit/flash_bbt.h"
#include "bbm/kit/qmp_core.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_GMPF_NFC_IMX25_BBT
    : public bbm::kit::QmpCore<BBMgr_GMPF_NFC_IMX25_BBT,
                               bbm::kit::FlashBbtScan<BBMgr_GMPF_NFC_IMX25_BBT, BBMgr_Qualcomm>> {
 public:
  static constexpr u32 kSectorBytes = 528;
  static constexpr u32 kTableBlocks = 4096;  // two sectors of 512 table bytes
  static constexpr bbm::kit::FlashBbtLayout kLayout{.header = 512, .gapFrom = 512, .gap = 16};

  using QmpCore::QmpCore;
  BBM_SCHEME_MEMBERS;

  u32 Initialize() override;
  // Page 0 of image blocks D - 2 and D - 1: each active socket's table page (mode per_socket);
  // their other pages 0xFF; the image elsewhere.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  // The framework's checks, then the maps. True when a socket failure was answered "stop".
  bool BadBlocksReadNotify() override;
  u32 GetNumBlocksPreProg() override { return 0; }
  u32 GetPreProgBlock(u32 index, u32* phys) override;
  // Each active socket's main copy ("Bbt0"; a mirror alone is not taken).
  bool BB_TableAnalyzeResult(int index, u16** pages) override;

  // Rebuilds the maps; true when the host asked to stop after a socket failure.
  bool MapBlocks();

  std::array<u32, kMaxSockets> m_last_bad{};  // per socket: listed bad blocks in the table area

 private:
  void BuildTablePage(u32 s, bool mirror);
  bool MapTableArea(u32 s, bbm::kit::BlockMap& map);
  bool TooManyBad(u32 s);
};
