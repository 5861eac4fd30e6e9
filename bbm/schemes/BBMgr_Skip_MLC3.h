// BBMgr_Skip_MLC3 ("Skip bad blocks MLC3"): the skip layout of the MLC variants (image block n
// in the (n+1)-th good block of each socket), with no pages of block 0 held back; instead, while
// the host programs, an image page that is blank (all 0xFF) is programmed on no socket, so MLC
// pages blank in the image stay erased.
#pragma once

#include "bbm/kit/blank_page.h"
#include "bbm/kit/skip.h"
#include "bbm/scheme_registration.h"

class BBMgr_Skip_MLC3 : public bbm::kit::SkipRules<BBMgr_Skip_MLC3> {
 public:
  BBMgr_Skip_MLC3(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;

  // The image page (mode common); none during a program job when the page is blank.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  ~BBMgr_Skip_MLC3() override;

  bbm::kit::BlankPageRule m_blank_page_p;  // one blank page, the whole page's bytes
};
