#include "bbm/schemes/BBMgr_Skip_MLC3.h"

BBMgr_Skip_MLC3::BBMgr_Skip_MLC3(BBM_CTOR_PARAMS)
    : SkipRules(BBM_CTOR_ARGS), m_blank_page_p(m_page_sz_bytes) {}

BBM_SCHEME_DTOR(BBMgr_Skip_MLC3)

int BBMgr_Skip_MLC3::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                 ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  mode = common;
  m_blank_page_p.Apply(m_api_p, blk, page, data);
  return 0;
}

BBM_SCHEME(BBMgr_Skip_MLC3, "Skip bad blocks MLC3", 139, "BBMgr_Skip_MLC3");
