// BBMgr_MPF_MECC ("MPF MECC", 234): sixteen "QMP Partition" windows over a whole-device image,
// each skipping its bad blocks, on devices that keep a two-bit bad-block table in page 0 of one
// of their last four blocks (bbm/kit/imx_table_scheme.h). With "BBT Enabled" 0 the last
// partition holds the table: image block D - 1 (the table, "Bbt0") goes to the partition's
// highest good block and image block D - 2 (its mirror, "1tbB") to the next good block below
// it, and only the partition's top Length blocks are programmed; the page is two 528-byte
// sectors with their nine-byte Reed-Solomon codes. With 1 every partition is an ordinary one.
// The scan reads the tables the devices carry (table style) and hands their bad blocks over.
#pragma once

#include "bbm/kit/imx_table_scheme.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_MPF_MECC : public bbm::kit::ImxTableScheme<BBMgr_MPF_MECC, BBMgr_Qualcomm> {
 public:
  static constexpr const char* kPreProgText = "PreProgram (BB-table) Block # %d ";
  // The table's two sectors, the blocks they hold.
  static constexpr u32 kSectors = 2;
  static constexpr u32 kTableBlocks = 4 * 512 * kSectors;  // 4096

  using ImxTableScheme::ImxTableScheme;
  BBM_SCHEME_MEMBERS;

  u32 Initialize() override;
  // The table or mirror page of each active socket for page 0 of image blocks D - 1 and D - 2
  // (with "BBT Enabled" 0), else the image page.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  // The base checks, the maps, the partition tables and mapped blocks. True when either asked
  // to stop, or a socket failure of the table read was answered "stop".
  bool BadBlocksReadNotify() override;
  bool BB_TableAnalyzeResult(int index, u16** pages) override;
  ~BBMgr_MPF_MECC() override;

  // Rebuilds the maps; true when the host asked to stop after a socket failure.
  bool MapBlocks();
  // The four-byte Hamming code of the 512 bytes at data + offset (bbm/ecc/ecc_v1.h).
  void ComputeECC_V1(u8* data, u8* code, int offset);
  void SwapEndianBuff(u8* buf, u32 count);

  u32 m_bbtEnabled = 0;  // "BBT Enabled": 0 or 1
  u32 m_debugLevel = 1;  // "Debug Messages in Eventlog"

 private:
  // Partitions below this index are skip-mapped.
  u32 Walked() const {
    const s32 n = m_maxPartitions + static_cast<s32>(m_bbtEnabled) - 1;
    return n > 0 ? static_cast<u32>(n) : 0;
  }
  // Socket s's table partition: its shortage, then the table and mirror blocks. True when the
  // host asked to stop.
  bool PlaceTables(u32 s, bbm::kit::BlockMap& map);
  // Builds socket s's table page for image block `blk` in its buffer.
  void BuildTablePage(u32 s, u32 blk);
  void LogCode(const char* format, const u8* code);
};
