// BBMgr_Skip_BBT_MPF_HD62ECC_HCC ("Skip BBT MPF HD62ECC HCC"): the sixteen-partition layout of
// "Skip SG BBT MPF BCH8" with the two-block table in its spare-signature form (page 0 of image
// blocks D - 1 and D - 2: the bitmap in the main area, "Bbt0" or "1tbB" at spare bytes 12..15 and
// 0x01 at 16, no code), and every block of the device programmed: page 0 of a block with image
// data gets the JFFS2 clean marker 85 19 03 20 08 00 00 00 at spare bytes 12..19, and the blocks
// without data (the reserve behind each partition's data, the blocks behind the last partition)
// get a page 0 holding only the marker. A socket fails with more than two bad blocks among its
// last four. A later power-up reads the table back (page 0 of the top four blocks, signature at
// the main area plus "Spare area size in data file").
//
// Map value 0 names no block (for any image block but 0): the reserve blocks that fall on
// listed bad blocks or past their partition, bad blocks behind the last partition, the blocks
// D - 3 and D - 4 where a table went and no image data lies. A socket fails where a table meets
// a block with image data. No page of such a block is programmed on that socket.
#pragma once

#include "bbm/kit/bbt_two_block_scheme.h"
#include "bbm/schemes/BBMgr_Skip.h"

class BBMgr_Skip_BBT_MPF_HD62ECC_HCC
    : public bbm::kit::BbtTwoBlockScheme<BBMgr_Skip_BBT_MPF_HD62ECC_HCC, BBMgr_Skip, 16> {
 public:
  static constexpr u32 kWorkSpace = 2097152;
  static constexpr u32 kMarkerAt = 12;  // spare byte of the clean marker
  static constexpr u8 kCleanMarker[8] = {0x85, 0x19, 0x03, 0x20, 0x08, 0x00, 0x00, 0x00};

  using BbtTwoBlockScheme::BbtTwoBlockScheme;
  BBM_SCHEME_MEMBERS;

  u32 Initialize() override;
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  // The base's; no table found; the work space's table blocks erased.
  void NewDevicesNotify() override;
  // The base checks, the maps, the blocks without data, the table blocks and their pages. True
  // when a socket failed in the base checks or the host asked to stop.
  bool BadBlocksReadNotify() override;
  // Page 0 of blocks D - 1 .. D - 4.
  int BB_TableQueryPage(int index, int& block, int& page) override;
  // The signature at m_bbt_sig_pos, then the bitmap of the same page.
  bool BB_TableAnalyzeResult(int index, u16** pages) override;
  int BB_TableGetNumPages() override { return 8; }
  ~BBMgr_Skip_BBT_MPF_HD62ECC_HCC() override;

  u32 m_bbt_sig_pos = 0;                    // byte of a read page where the signature lies
  bbm::kit::HostArray<u8> m_blk_prog_flag;  // per block: the partitions give it image data

 private:
  u8* MarkerPage() const { return m_workspace + 8 * m_blk_sz_bytes; }
  // The blocks without image data of socket s, behind each partition's data and behind the
  // last partition.
  void MapBlocksWithoutData(u32 s);

  bbm::kit::HostArray<u8> m_page_copy;  // page 0 of a data block with the marker
};
