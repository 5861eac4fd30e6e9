// BBMgr_Skip_DBBT_MPF_iMX6_D3 ("Skip DBBT MPF iMX6 D3"): the i.MX6 DBBT layout for 2048 + 64-byte
// pages whose BCH-8 raw layout carries 12 metadata bytes (every DBBT and list field two bytes
// further on), and whose last partition ends in erased blocks: the image marks the first of
// them with a marker page ("iwlufmbp" at bytes 8..15 of page 0, 0xFF elsewhere), and from that
// block on only page 0 of each block is programmed ("iMX ETFS Partition - Erased Block Start #"
// or "- Scan" name the block instead). The last partition is laid out as far as the device
// goes and never reported short; the DBBT page is the image's with its list-page count, not
// tested; there is no chip-ID page. MapBlocks is virtual so that a derived scheme adds checks.
//
// The body is bbm/kit/imx_dbbt.h; the state is m_imx.
#pragma once

#include "bbm/kit/imx_tab_texts.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

namespace bbm::kit {

// The texts of the 12-byte-metadata schemes: those of the tab-spelled family, with a line for
// every bad block the walk meets and none for a boot block left out.
constexpr ImxSchemeTexts ImxD3Texts() {
  ImxSchemeTexts t = kImxTabSchemeTexts;
  t.badIgnored = nullptr;
  t.bbIgnored = nullptr;
  t.bbFound = "BB found, Skt=%d PartitionStart=%d, i=%d, LogBlk=%d, Map2block=%d PartitionEnd=%d";
  return t;
}

}  // namespace bbm::kit

class BBMgr_Skip_DBBT_MPF_iMX6_D3
    : public bbm::kit::ImxDbbtLayout<BBMgr_Skip_DBBT_MPF_iMX6_D3, BBMgr_Qualcomm> {
 public:
  using ImxDbbtLayout::ImxDbbtLayout;
  BBM_SCHEME_MEMBERS;
  static constexpr bbm::kit::ImxDbbtFormat kImxFormat{
      .pages = bbm::kit::ImxDbbtFormat::Pages::kD3,
      .raw = &kImxRawBch8Meta12,
      .attributes = false,
      .checks = bbm::kit::ImxPartitionTable::Checks::kAfterAll,
      .fwDefault = 16,
      .fcbDefault = 8,
      .dbbtCopiesDefault = 8,
      .name = "BBMgr_Skip_DBBT_MPF_BCH16_iMX6",  // its console lines name the BCH-16 scheme
      .banner = bbm::kit::kImxTabBanner,
      .dtorLine = "IMX6 dtor %x",
      .params = bbm::kit::kImxTabMarkParams,
      .texts = bbm::kit::ImxD3Texts(),
      .pageTexts = bbm::kit::kImxTabPageTexts,
      .partitionTexts = bbm::kit::kImxTabPartitionTexts};
  ~BBMgr_Skip_DBBT_MPF_iMX6_D3() override;

  bool BadBlocksReadNotify() override {
    return m_imx.BadBlocksReadNotify([this] { return MapBlocks(); });
  }
  // The four maps after the scan; true when the host asked to stop.
  virtual bool MapBlocks() { return m_imx.MapBlocks(); }
};
