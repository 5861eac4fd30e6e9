#include "bbm/schemes/BBMgr_GBBM2_UPCB.h"

#include "hostif/format.h"

BBM_SCHEME_DTOR(BBMgr_GBBM2_UPCB)

u32 BBMgr_GBBM2_UPCB::NumBlocksReadGet() { return m_UBAImageBlks + 3; }

void BBMgr_GBBM2_UPCB::ReadVariantParams() {
  u32 location = 0;
  SFValueGetPrivate("LPCB location in image file", &location, __LINE__, kSchemeFile);
  switch (location) {
    case 0:
      m_api_p->LogWrite("m_LPCB_Location=0, Next block after UPCB#2");
      break;
    case 1:
      m_api_p->LogWrite("m_LPCB_Location=1, Last block of device image");
      break;
    case 2:
      m_api_p->LogWrite("m_LPCB_Location=2, Last block of device image (DLL handle)");
      location = 0;
      break;
    default:
      m_api_p->LogWrite(
          hostif::Format("Error: m_LPCB_Location = %d is larger than 2", static_cast<int>(location))
              .c_str());
      location = 0;
      break;
  }
  m_LPCB_Location = location;
  AllocPage(m_extraPage);
}

u8* BBMgr_GBBM2_UPCB::LpcbImage(ImagePageInfo& info) {
  if (m_LPCB_Location != 1) return Gbbm2Layout::LpcbImage(info);
  DATA_MODE_E mode = common;
  u8* data[MAX_SOCKET_NUM] = {};
  PageDataGetExtra(m_dev_blocks - 1, 0, mode, data, info);
  return data[0];
}

int BBMgr_GBBM2_UPCB::PageDataGetExtra(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                       ImagePageInfo& info) {
  mode = common;
  const u64 offset = (u64{blk} * m_pages_per_block + page) * m_page_sz_bytes;
  if (offset >= u64{m_img_blocks} * m_pages_per_block * m_page_sz_bytes || page > m_pages_per_block)
    Raise(40, __LINE__, kSchemeFile);
  // From the window when it holds the whole page (both ends checked), else from the host.
  u8* p = nullptr;
  const u64 window = info.ImageOffset();
  if (info.data && info.dataEnd >= info.data && offset >= window &&
      offset - window + m_page_sz_bytes - 1 <= static_cast<u64>(info.dataEnd - info.data)) {
    p = info.data + (offset - window);
  } else {
    p = m_extraPage.get();
    if (m_api_p->ImageBufGet(offset, &p, m_page_sz_bytes) < m_page_sz_bytes || !p)
      Raise(40, __LINE__, kSchemeFile);
  }
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = p;
  return 0;
}

int BBMgr_GBBM2_UPCB::PageDataGetRead(u32 blk, u32 page, u8*& data, ImagePageInfo& info) {
  if (m_LPCB_Location != 1 || blk != m_UBAImageBlks + 2)
    return BadBlockMgr::PageDataGetRead(blk, page, data, info);
  DATA_MODE_E mode = common;
  u8* d[MAX_SOCKET_NUM] = {};
  PageDataGetExtra(m_dev_blocks - 1, page, mode, d, info);
  data = d[0];
  return 0;
}

BBM_SCHEME(BBMgr_GBBM2_UPCB, "Samsung GBBM2_UPCB", 28, "BBMgr_GBBM2_UPCB");
