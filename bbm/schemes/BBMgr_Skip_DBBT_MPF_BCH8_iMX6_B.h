// BBMgr_Skip_DBBT_MPF_BCH8_iMX6_B ("Skip DBBT MPF BCH16 iMX6 B", a BCH-8 scheme despite the
// name): the twin of "Skip DBBT MPF BCH16 iMX6" for 2048 + 64-byte pages. Its pages go through
// the BCH-8 raw layout on the shared i.MX codec (the reference scheme's positions and code,
// plus two 0xFF bytes after the last parity); its trace and firmware parameters are spelled
// with spaces, its mark parameters and texts with tabs.
//
// The body is bbm/kit/imx_dbbt.h; the state is m_imx.
#pragma once

#include "bbm/kit/imx_tab_texts.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_Skip_DBBT_MPF_BCH8_iMX6_B
    : public bbm::kit::ImxDbbtLayout<BBMgr_Skip_DBBT_MPF_BCH8_iMX6_B, BBMgr_Qualcomm> {
 public:
  using ImxDbbtLayout::ImxDbbtLayout;
  BBM_SCHEME_MEMBERS;
  static constexpr bbm::kit::ImxDbbtFormat kImxFormat{
      .pages = bbm::kit::ImxDbbtFormat::Pages::kImx28,
      .raw = &kImxRawBch8,
      .attributes = false,
      .checks = bbm::kit::ImxPartitionTable::Checks::kAfterAll,
      .name = "BBMgr_Skip_DBBT_MPF_BCH8_iMX6_B",
      .banner = bbm::kit::kImxTabBanner,
      .dtorLine = "IMX6 dtor %x",
      .params = bbm::kit::kImxTabMarkParams,
      .texts = bbm::kit::kImxTabSchemeTexts,
      .pageTexts = bbm::kit::kImxTabPageTexts,
      .partitionTexts = bbm::kit::kImxTabPartitionTexts};
  ~BBMgr_Skip_DBBT_MPF_BCH8_iMX6_B() override;
};
