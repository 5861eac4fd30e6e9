// BBMgr_UBIFSMPF ("UBIFS Multiple Partition Style"): the HUMAX UBI layout whose appended blank
// blocks get, at page 0, partition i's erase-counter header page taken whole from image page
// i + 1 of block 0; the partitions' data passes unchanged. A blank range that runs past the last
// logical block is cut there, and logical block 0 stands for one more blank block.
#pragma once

#include "bbm/kit/ubi_scheme.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_UBIFSMPF : public bbm::kit::UbiLayout<BBMgr_UBIFSMPF, BBMgr_Qualcomm> {
 public:
  using UbiLayout::UbiLayout;
  BBM_SCHEME_MEMBERS;

  // The image table, program flags (a cut range selects block 0), maps and the header pages.
  u32 Initialize() override;
  // Page 0 of each blank block (and of block 0 when it stands for one) is the header page on
  // each socket the map gives a block; their later pages are not programmed.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  ~BBMgr_UBIFSMPF() override;

  // The family's passes; after a cut, logical block 0 takes the block the first blank block
  // past the image would have had, on sockets without bad blocks.
  bool MapBlocks();

  // The UBI partition whose blank range was cut at m_img_blocks (kMaxPartitions: none).
  u32 CutPartition() const;

  u8 m_blank_in_blk0 = 0;  // 1: a blank range was cut at m_img_blocks
};
