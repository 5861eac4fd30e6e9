// BBMgr_SkipEndFreePages ("Skip End Free Pages"): the plain skip layout, except that in the last
// block that receives image data the pages behind the last page holding data are not programmed
// when all of them are free (main area all 0xFF in the image; the spare area is not looked at).
// The same pages of any later block are withheld too.
//
// The last block is fixed by the first page request for a block that the host has not selected
// or after which no block is selected; the search runs once until the next Initialize.
#pragma once

#include "bbm/schemes/BBMgr_Skip.h"

class BBMgr_SkipEndFreePages : public BBMgr_Skip {
 public:
  static constexpr u32 kNone = 0xFFFFFFFFu;

  using BBMgr_Skip::BBMgr_Skip;
  BBM_SCHEME_MEMBERS;

  u32 Initialize() override;
  // The image page; four null pointers for the withheld pages.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  ~BBMgr_SkipEndFreePages() override;

  // Added slots, after the three-argument BlockNumTranslate.
  // True when the host has `block` not selected, or no later block below m_dev_blocks selected.
  virtual bool IsLastProgBlk(u32 block);
  // The last page of `block` that holds data when only free pages follow it; kNone when the
  // last page holds data or every page is free. `page` is not used; mode and data are scratch.
  virtual u32 GetLastProgPage(u32 block, u32 page, DATA_MODE_E& mode, u8** data,
                              ImagePageInfo& info);
  // Whether the image page's main area is all 0xFF.
  virtual bool IsPageFree(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info);

  u32 m_lastprogblk = kNone;
  u32 m_lastprogpage = kNone;
};
