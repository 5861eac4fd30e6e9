// BBMgr_Skip_DBBT_MPF_BCH8_iMX6 ("Skip DBBT MPF BCH8 iMX6"): NAND images of i.MX6 systems with
// up to sixteen partitions, booted by the i.MX boot ROM. Per socket: the first partition (and
// the second when DBBT pages are made) block for block, bad blocks included; the later ones
// skipping the socket's bad blocks inside their window. The image's FCB page in block 0 is
// verified; with "iMX DBBT Create?" each socket gets its DBBT page and bad-block list page at
// pages 0 and 4 of every block between the FCB copies and "iMX FW Starting Block #"; with
// "ChipID-Programming" the chip-ID page goes to page 0 of "ChipID-Sector". Devices that hold
// such tables are read back through them (table style). Pages in the BCH-8 layout.
//
// The body is bbm/kit/imx_dbbt.h (shared with the checksummed variant); the state is m_imx.
#pragma once

#include "bbm/kit/imx_dbbt.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_Skip_DBBT_MPF_BCH8_iMX6
    : public bbm::kit::ImxDbbtLayout<BBMgr_Skip_DBBT_MPF_BCH8_iMX6, BBMgr_Qualcomm> {
 public:
  using ImxDbbtLayout::ImxDbbtLayout;
  BBM_SCHEME_MEMBERS;
  static constexpr bbm::kit::ImxDbbtFormat kImxFormat{
      .pages = bbm::kit::ImxDbbtFormat::Pages::kImx28,
      .attributes = true,
      .name = "BBMgr_Skip_DBBT_MPF_BCH8_iMX6",
      .banner = "BBMgr_IMX28_BBT built on %s %s - FW Blk:%d FCB:%x DBBT:%x %x %d %d dbg:%d",
      .dtorLine = "IMX28 dtor %x"};
  ~BBMgr_Skip_DBBT_MPF_BCH8_iMX6() override;
};
