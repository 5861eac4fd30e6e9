// BBMgr_MBBS_MPF_BCH4 ("Multi bad block scheme multi partition style", 249): the multi
// bad-block partition layout for 2048-byte pages with two rules (kit/mbbs.h): the partitions up
// to "ALG_MBBS: BBS 0 partition" keep their good blocks in place, walked in groups of "MBBS
// BCH4: Blocks Group for U-Boot" blocks that each need a good block; the later ones skip their
// bad blocks. The device keeps a two-bit bad-block table in page 0 of the highest good block of
// the "BB-Table reserved block number" blocks from "BB-Table location" down (image block D - 1,
// "Bbt0") and a mirror in the next good one (image block D - 2, "1tbB"), each 512-byte chunk
// with a 4-bit BCH code. The scan reads the tables back (table style): a table found on a
// device is written back with its version raised by one, a device without one gets a new table
// of the bad blocks found.
#pragma once

#include "bbm/kit/host_mem.h"
#include "bbm/kit/mbbs.h"
#include "bbm/kit/partition_scheme.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_MBBS_MPF_BCH4
    : public bbm::kit::PartitionMapLayout<BBMgr_MBBS_MPF_BCH4, BBMgr_Qualcomm> {
 public:
  static constexpr u32 kPartitions = bbm::kit::MbbsLayout::kPartitions;
  static constexpr const char* m_sTableMagic[2] = {"Bbt0", "1tbB"};
  static constexpr u8 m_saBBMark[4] = {0xFC, 0xF3, 0xCF, 0x3F};
  // The table page: two bits per block in the data area; spare bytes 8k .. 8k + 7 the code of
  // chunk k, 56-59 the signature, 60 the version.
  static constexpr u32 kChunk = 512;
  static constexpr u32 kCode = 8;
  static constexpr u32 kSignature = 56;
  static constexpr u32 kVersion = 60;
  static constexpr u32 kPhysBytes = 4 * (kChunk + kCode) + 32;  // 2112

  BBMgr_MBBS_MPF_BCH4(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;

  u32 Initialize() override;
  // The image page; the table pages for page 0 of image blocks D - 1 and D - 2 (nothing for
  // their other pages), and nothing for a block a socket's map leaves out.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  // The base checks, the must-be-good blocks, then the maps and the tables. True when the host
  // asked to stop.
  bool BadBlocksReadNotify() override;
  bool BBMDisturbBlankCheck() override { return true; }
  int BB_QueryStyle() override { return BBMARK_TABLE; }
  bool BB_InitialHandleBBMark() override;
  int BB_TableQueryPage(int index, int& block, int& page) override;
  bool BB_TableAnalyzeResult(int index, u16** pages) override;
  int BB_TableGetNumPages() override { return static_cast<int>(m_bbtReservedBlocks); }
  bool BB_GetBadBlockInfo(u8* info) override;
  ~BBMgr_MBBS_MPF_BCH4() override;

  // Each socket's map: the groups, the skipped partitions, then the two table blocks. True
  // when the host asked to stop.
  bool MapBlocks();
  bool MapBlocks_Branch1(int s, u32 first, u32 last);
  bool MapBlocks_Branch2(int s, u32 first);
  bool MapBlocks_BBT(int s, u32 count);
  void CreateBBT();
  void ConvertLogicPageToPhysicalPage(u8* physical, const u8* logical);
  void ConvertPhysicalPageToLogicPage(u8* logical, const u8* physical);
  bool IsPartitionUsed(u32 n) const { return n < kPartitions && m_layout.parts[n].used(); }

  bbm::kit::MbbsLayout m_layout;  // m_partStart .. m_partGap; m_bbsLastPart is last[0]
  bbm::kit::PerSocket<bbm::kit::HostArray<u8>> m_badFlags;
  bbm::kit::HostArray<u8> m_goodRequired;
  u32 m_bbtLocation;
  u32 m_bbtReservedBlocks = 4;
  u32 m_uBootGroup = 3;
  u32 m_bbtInitVersion = 0;
  u8 m_bbtResetVersion = 0;
  bbm::kit::PerSocket<bbm::kit::HostArray<u8>> m_pBbtPage;
  bbm::kit::PerSocket<bbm::kit::HostArray<u8>> m_pPhysPage;
  u8 m_BBTExist = 0;
};
