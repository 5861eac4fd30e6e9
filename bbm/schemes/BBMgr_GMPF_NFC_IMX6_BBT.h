// BBMgr_GMPF_NFC_IMX6_BBT ("Generic MPF NFC IMX6 BBT"): the i.MX6 boot layout of "Skip DBBT MPF
// BCH8 iMX6" with a checksummed DBBT page. Its DBBT page carries the checksum of bytes 14..521,
// the bad-block count and floor(4n / 2048) + 1; the list page is always encoded; both go to
// page "iMX DBBT Starting Page #" (default 256) and that page + 4 of every block below the
// firmware start, the FCB blocks included; the FCB is verified in every FCB block. The
// partitions have no attribute parameter. Everything else is the shared body of
// bbm/kit/imx_dbbt.h (state in m_imx); its once-only log and verified-FCB state live per object.
#pragma once

#include "bbm/kit/imx_dbbt.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_GMPF_NFC_IMX6_BBT
    : public bbm::kit::ImxDbbtLayout<BBMgr_GMPF_NFC_IMX6_BBT, BBMgr_Qualcomm> {
 public:
  using ImxDbbtLayout::ImxDbbtLayout;
  BBM_SCHEME_MEMBERS;
  static constexpr bbm::kit::ImxDbbtFormat kImxFormat{
      .pages = bbm::kit::ImxDbbtFormat::Pages::kImx6,
      .attributes = false,
      .name = "BBMgr_GMPF_NFC_IMX6_BBT",
      .banner = "BBMgr_IMX6/iMX28_BBT built on %s %s - FW Blk:%d FCB:%x DBBT:%x %x %d %d dbg:%d",
      .ctorLine = "GMPF_NFC_IMX6_BBT: ctor\n",
      .dtorLine = "IMX6 dtor %x",
      .pageTexts = {.tableQueryLevel = 3, .tableEntryLevel = 2}};
  ~BBMgr_GMPF_NFC_IMX6_BBT() override;
};
