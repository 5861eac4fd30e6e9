// BBMgr_GMPF_NFC_IMX35_BBT ("Generic MPF NFC BBT ECC", 220): the i.MX table scheme for the
// i.MX35 NAND flash controller. The sixteen "QMP Partition" windows, the skip maps and the
// table-style scan are those of the NFC table-page scheme; the table lives in page 0 of image
// blocks D - 1 (main, "Bbt0") and D - 2 (mirror, "1tbB"), each page built whole by the scheme
// in the controller's four 528-byte chunks with their Reed-Solomon codes (bbm/kit/imx_table.h).
//
// "BBT Enabled" 1 leaves the table to the device's own software: no table page is built and
// the last partition is skip-mapped like the others. With 0 the last partition's two top image
// blocks move onto its highest good blocks by a fixed case table, and only its top Length
// blocks are programmed.
//
// A scheme of another family derives from this class: its constructor (the fourteen standard
// values) and its destructor serve a subclass.
#pragma once

#include "bbm/kit/imx_table_scheme.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_GMPF_NFC_IMX35_BBT
    : public bbm::kit::ImxTableScheme<BBMgr_GMPF_NFC_IMX35_BBT, BBMgr_Qualcomm> {
 public:
  static constexpr const char* kPreProgText = "PreProgram (BB-table) Block # %d ";

  using ImxTableScheme::ImxTableScheme;
  BBM_SCHEME_MEMBERS;

  u32 Initialize() override;
  // Each active socket's main or mirror table page for page 0 of image blocks D - 1 and D - 2
  // (with "BBT Enabled" 0), else the image page.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  // The base checks, the maps, the partition tables and mapped blocks. True when either asked
  // to stop, or a socket failure of the table read was answered "stop".
  bool BadBlocksReadNotify() override;
  bool BB_TableAnalyzeResult(int index, u16** pages) override;
  ~BBMgr_GMPF_NFC_IMX35_BBT() override;

  // Rebuilds the maps; true when the host asked to stop after a socket failure.
  bool MapBlocks();

  u32 m_bbtEnabled = 0;  // "BBT Enabled": 0 or 1
  u32 m_debugLevel = 1;  // "Debug Messages in Eventlog", at least 1

 private:
  // Partitions below this index are skip-mapped.
  u32 Walked() const {
    const s32 n = m_maxPartitions + static_cast<s32>(m_bbtEnabled) - 1;
    return n > 0 ? static_cast<u32>(n) : 0;
  }
  // Builds socket s's table page for image block `blk` in its buffer.
  void BuildTablePage(u32 s, u32 blk);
  void LogCode(const char* format, u32 blk, const u8* code);
};
