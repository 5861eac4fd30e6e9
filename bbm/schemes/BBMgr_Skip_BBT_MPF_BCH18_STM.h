// BBMgr_Skip_BBT_MPF_BCH18_STM ("Skip BBT MPF BCH18 STM"): the sixteen-partition skip layout of
// "Skip SG BBT MPF BCH8", plus the two-block table in its header-page form: image block D - 1
// goes to each device's highest good block and carries the primary table ("Bbt0"), D - 2 to the
// second highest with the mirror ("1tbB"). Each table block holds the bitmap in page 0 and the
// header "STM NAND Tools (0.6.0)" in its last page, both in the BCH-18 two-sector layout; its
// other pages are 0xFF. A socket fails when partition 1 (the boot loader's) has no run of six
// good blocks, or when more than two of its last four blocks are bad. A later power-up reads the
// table back (page pairs of the top four blocks).
#pragma once

#include "bbm/ecc/bch18_sector.h"
#include "bbm/kit/bbt_two_block_scheme.h"
#include "bbm/schemes/BBMgr_Skip.h"

class BBMgr_Skip_BBT_MPF_BCH18_STM
    : public bbm::kit::BbtTwoBlockScheme<BBMgr_Skip_BBT_MPF_BCH18_STM, BBMgr_Skip, 16> {
 public:
  static constexpr u32 kWorkSpace = 1114112;  // eight blocks of 64 pages of 2176 bytes
  static constexpr const char* kTool = "STM NAND Tools (0.6.0)";

  BBMgr_Skip_BBT_MPF_BCH18_STM(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;

  u32 Initialize() override;
  // The table blocks' pages per socket (mode 1); every other block's the image's.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  // The base's; no table found; the table blocks erased.
  void NewDevicesNotify() override;
  // The base checks, the maps with the boot-loader and top-block checks, the table blocks'
  // places and pages. True when a socket failed in the base checks or the host asked to stop.
  bool BadBlocksReadNotify() override;
  // Pages (D - 1 - i / 2, last page) for even i, (D - 1 - i / 2, 0) for odd i, i < 8.
  int BB_TableQueryPage(int index, int& block, int& page) override;
  // A signature on the header page, then the bitmap page of the same or a later block.
  bool BB_TableAnalyzeResult(int index, u16** pages) override;
  int BB_TableGetNumPages() override { return 8; }
  ~BBMgr_Skip_BBT_MPF_BCH18_STM() override;

  // Socket s's partition 1 holds six good blocks in a row (or no bad block).
  bool BootPartitionHasSixGood(u32 s) const;

 private:
  void BuildTablePages();

  Bch18Sector m_bch;
};
