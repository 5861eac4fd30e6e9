#include "bbm/schemes/BBMgr_Skip_BBL.h"

#include <cstring>

#include "bbm/kit/bad_list.h"
#include "bbm/kit/field_fit.h"

BBMgr_Skip_BBL::BBMgr_Skip_BBL(BBM_CTOR_PARAMS) : SkipRules(BBM_CTOR_ARGS) {
  LM_Phapi::fc_printf("BBMgr_Skip_BBL: ctor\n");
}

BBM_SCHEME_DTOR(BBMgr_Skip_BBL)

u32 BBMgr_Skip_BBL::Initialize() {
  BadBlockMgr::Initialize();
  if (u64{2} * m_blk_bad_max > m_page_size)
    Raise(553, __LINE__, kSchemeFile, "Too many Bad Block Number locations needed!!");
  for (auto& page : m_bb_number_page) {
    if (!page.empty()) continue;
    if (!page.Alloc(m_api_p, m_page_sz_bytes))
      Raise(553, __LINE__, kSchemeFile, "Allocation of Bad Block Number page Failed.");
    page.FillBytes(0xFF);
  }
  return 0;
}

bool BBMgr_Skip_BBL::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return true;
  bool stop = false;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    const u32 n = m_bb_count[s];
    bool unfit = false;
    if (n > bbm::kit::FieldMax(8)) {
      if (bbm::kit::SocketInJob(s) && bbm::kit::FailUnfitCount(m_api_p, s, n, 8)) stop = true;
    } else if (bbm::kit::FailUnfitList(*this, s, bbm::kit::FieldMax(16), 16, unfit)) {
      stop = true;
    }
  }
  return stop;
}

int BBMgr_Skip_BBL::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                ImagePageInfo& info) {
  // The base's checks: the page inside the image and its window, blk and page in range.
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  mode = common;
  if (blk != 0 || page > 1) return 0;
  mode = per_socket;
  const u8* image = data[0];
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (page == 0) {
      auto& copy = m_bb_struct_page[s];
      if (copy.empty()) {
        if (!copy.Alloc(m_api_p, m_page_sz_bytes))
          Raise(553, __LINE__, kSchemeFile, "Allocation of Bad struct page Failed.");
        std::memcpy(copy.get(), image, m_page_sz_bytes);
      }
      if (kCountAt < m_page_sz_bytes) copy[kCountAt] = static_cast<u8>(m_bb_count[s]);
      data[s] = copy.get();
    } else {
      auto& list = m_bb_number_page[s];
      list.FillBytes(0xFF);
      u32 at = 0;
      // The list holds at most m_blk_bad_max + 1 entries; Initialize made room for that in the
      // main area, and nothing is written past the page. (A socket whose count or blocks do not
      // fit failed at the scan and is not programmed.)
      for (const auto& e : bbm::kit::BadList::Of(*this, s)) {
        if (at + 2 > m_page_sz_bytes) break;
        store_be16(list.get() + at, static_cast<u16>(e.blockNum));
        at += 2;
      }
      data[s] = list.get();
    }
  }
  return 0;
}

BBM_SCHEME(BBMgr_Skip_BBL, "Skip with BB list", 0x65, "BBMgr_Skip_BBList");
