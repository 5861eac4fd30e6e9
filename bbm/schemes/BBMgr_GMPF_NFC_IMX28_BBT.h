// BBMgr_GMPF_NFC_IMX28_BBT ("Generic MPF NFC IMX28 BBT"): NAND images of i.MX28 systems booted
// by the boot ROM, with up to sixteen "QMP Partition" windows. Per socket the first partition
// (and the second when DBBT pages are made) keeps its blocks in place, bad blocks included, the
// later ones skip the socket's bad blocks inside their window; the first two partitions fail a
// socket only when no good block is left in them. The image's FCB in block 0 page 0 is checked
// (checksum, then the 5-bit parity of each byte); with "iMX DBBT Create?" every socket gets a
// DBBT page (the image's, with its checksum, bad-block count and list-page count) and a list
// page at pages 0 and 4 of each block between the FCB copies and "iMX FW Starting Block #"; with
// "ChipID-Programming" the chip-ID page goes to page 0 of "ChipID-Sector". The pages the scheme
// writes are in the boot ROM's BCH-8 chunk layout (bbm/ecc/bch_imx28.h, bbm/kit/imx_boot.h).
//
// A later power-up in the table style reads 25 pages of blocks 4 to 10: a page with "DBBT" at
// bytes 14 .. 17 is a socket's header and announces its count at byte 18; a later page whose
// byte 4 holds that count is its list, 16-bit block numbers at bytes 8 + 4 i. A socket whose
// header announces bad blocks and whose list is not found, or whose list names a block past
// the device, counts as without table.
//
// The body is bbm/kit/imx_dbbt.h; the state is m_imx.
#pragma once

#include "bbm/kit/imx_dbbt.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_GMPF_NFC_IMX28_BBT
    : public bbm::kit::ImxDbbtLayout<BBMgr_GMPF_NFC_IMX28_BBT, BBMgr_Qualcomm> {
 public:
  using ImxDbbtLayout::ImxDbbtLayout;
  BBM_SCHEME_MEMBERS;
  static constexpr bbm::kit::ImxDbbtFormat kImxFormat{
      .pages = bbm::kit::ImxDbbtFormat::Pages::kImx28,
      .checksummed = true,
      .signatureText = true,
      .noGoodEntries = 2,
      .attributes = false,
      .name = "BBMgr_GMPF_NFC_IMX28_BBT",
      .banner = "BBMgr_IMX28_BBT built on %s %s - FW Blk:%d FCB:%x DBBT:%x %x %d %d dbg:%d",
      .dtorLine = "IMX28 dtor %x",
      .texts = {.chipIdBlk = nullptr},
      .pageTexts = {.tableQueryLevel = 3}};

  // The body's Initialize, then the read-back's block flags.
  u32 Initialize() override;
  bool BB_InitialHandleBBMark() override;
  bool BB_TableAnalyzeResult(int index, u16** pages) override;
  bool BB_GetBadBlockInfo(u8* info) override;
  bool BadBlocksReadNotify() override;
  ~BBMgr_GMPF_NFC_IMX28_BBT() override;

  // The read-back's state: DBBT headers seen (-1 none), and per socket the count its header
  // announced, whether a header and its list were found, and the blocks its list names.
  s32 m_dbbt_hdr_count = -1;
  std::array<u32, kMaxSockets> m_dbbt_bb_count{};
  std::array<bool, kMaxSockets> m_header_seen{};
  std::array<bool, kMaxSockets> m_list_found{};
  bbm::kit::HostArray<u8> m_bb_flags;

 private:
  void Analyze(u32 s, int index, const u8* page);
  bool m_stop = false;  // a socket failure of the read-back was answered "stop"
};
