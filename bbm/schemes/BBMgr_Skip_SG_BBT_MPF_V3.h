// BBMgr_Skip_SG_BBT_MPF_V3 ("Generic MPF256 BCH18 BBT"): the partition layout of "Skip SG BBT
// MPF BCH8" over 256 partitions, with the two-block table in its "image first" form: only pages
// 0 (the bitmap) and 63 (the header "STM NAND Tools (0.6.2)", "Bbt0" or "1tbB") of image blocks
// D - 1 and D - 2 come from the scheme, both in the BCH-18 two-sector layout; their other pages
// are the image's, and a header the image already carries ("Bbt0" at the start of page 63) is
// programmed as it stands. The primary table block is the pre-programmed block. Pages of 2048
// main words only. A later power-up reads the primary table back (pages 63 and 0 of block D - 1).
//
// Per socket the work space holds four pages: A0 the "Bbt0" header, A1 the bitmap, A2 the "1tbB"
// header, A3 a second copy of the bitmap.
#pragma once

#include "bbm/ecc/bch18_sector.h"
#include "bbm/kit/bbt_two_block_scheme.h"
#include "bbm/schemes/BBMgr_Skip.h"

class BBMgr_Skip_SG_BBT_MPF_V3
    : public bbm::kit::BbtTwoBlockScheme<BBMgr_Skip_SG_BBT_MPF_V3, BBMgr_Skip, 256> {
 public:
  static constexpr u32 kWorkSpace = 33792;  // sixteen pages of 2112 bytes
  static constexpr u32 kHeaderPage = 63;
  static constexpr const char* kTool = "STM NAND Tools (0.6.2)";

  // Refuses main areas other than 2048 words (553); the mark offset becomes 48.
  BBMgr_Skip_SG_BBT_MPF_V3(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;

  u32 Initialize() override;
  // The image page; pages 0 and 63 of the table blocks from the socket's table pages (mode 1).
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  // The base's; no table found; the four table pages of each socket prepared.
  void NewDevicesNotify() override;
  // The base checks, the maps, the table blocks' places, the table pages. True when a socket
  // failed in the base checks or the host asked to stop.
  bool BadBlocksReadNotify() override;
  u32 GetNumBlocksPreProg() override { return 1; }
  // Image block D - 1 (the primary table) and its device blocks.
  u32 GetPreProgBlock(u32 index, u32* phys) override;
  // (D - 1, 63), then (D - 1, 0).
  int BB_TableQueryPage(int index, int& block, int& page) override;
  // The "Bbt0" header, then the bitmap of the same block.
  bool BB_TableAnalyzeResult(int index, u16** pages) override;
  int BB_TableGetNumPages() override { return 2; }
  ~BBMgr_Skip_SG_BBT_MPF_V3() override;

  u32 m_bbt_page_count = 0;  // table-block page requests since the last BadBlocksReadNotify
  u32 alg_debug = 0;         // debug level, 1 from Initialize on

 private:
  // Page n (A0 .. A3) of socket s's table pages.
  u8* Area(u32 s, u32 n) const { return m_workspace + (4 * u64{s} + n) * m_page_sz_bytes; }
  void PreparePages();
  // The log line of a table page handed out: the count, block, page and four first bytes.
  void LogPage(const char* format, u32 blk, u32 page, const u8* bytes) const;

  Bch18Sector m_bch;
  bool m_encoded = false;  // the table pages are in the two-sector layout
};
