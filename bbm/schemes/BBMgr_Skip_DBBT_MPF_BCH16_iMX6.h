// BBMgr_Skip_DBBT_MPF_BCH16_iMX6 ("Skip DBBT MPF BCH16 iMX6"): the i.MX6 boot layout of "Skip
// DBBT MPF BCH8 iMX6" for 4096 + 224-byte pages, whose DBBT, list and chip-ID pages go through
// the BCH-16 raw layout on the shared i.MX codec (10 metadata bytes, 26 parity bytes per
// 512-byte chunk, six zero bytes after the last). All sixteen partitions are read before they
// are checked, no partition attributes are read, and its names and texts carry tabs
// ("Debug Messages\tin Eventlog", "iMX FW\tStarting Block #", the mark parameters).
//
// The body is bbm/kit/imx_dbbt.h; the state is m_imx.
#pragma once

#include "bbm/kit/imx_tab_texts.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_Skip_DBBT_MPF_BCH16_iMX6
    : public bbm::kit::ImxDbbtLayout<BBMgr_Skip_DBBT_MPF_BCH16_iMX6, BBMgr_Qualcomm> {
 public:
  using ImxDbbtLayout::ImxDbbtLayout;
  BBM_SCHEME_MEMBERS;
  static constexpr bbm::kit::ImxDbbtFormat kImxFormat{
      .pages = bbm::kit::ImxDbbtFormat::Pages::kImx28,
      .raw = &kImxRawBch16,
      .attributes = false,
      .checks = bbm::kit::ImxPartitionTable::Checks::kAfterAll,
      .name = "BBMgr_Skip_DBBT_MPF_BCH16_iMX6",
      .banner = bbm::kit::kImxTabBanner,
      .dtorLine = "IMX6 dtor %x",
      .params = bbm::kit::kImxTabParams,
      .texts = bbm::kit::kImxTabSchemeTexts,
      .pageTexts = bbm::kit::kImxTabPageTexts,
      .partitionTexts = bbm::kit::kImxTabPartitionTexts};
  ~BBMgr_Skip_DBBT_MPF_BCH16_iMX6() override;
};
