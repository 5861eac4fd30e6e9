#include "bbm/schemes/BBMgr_H4XX_UBIFS.h"

#include "bbm/kit/image_read.h"

BBM_SCHEME_DTOR(BBMgr_H4XX_UBIFS)

u32 BBMgr_H4XX_UBIFS::Initialize() {
  LM_Phapi::fc_printf("BBMgr_H4XX_UBIFS::Initialize\n");
  InitializeLayout({});
  for (u32 i = 0; i < m_ubi.used(); ++i) {
    if (!m_ubi.IsUbi(i)) continue;
    u8* page = HeaderPage(i, m_page_sz_bytes).first;
    if (!bbm::kit::ReadImage(*this, u64{kHeaderStride} * (i + 1), page, m_page_sz_bytes))
      Raise(553, __LINE__, kSchemeFile, "ImageBufGet failed");
  }
  return 0;
}

BBM_SCHEME(BBMgr_H4XX_UBIFS, "H4XX UBIFS Style", 260, "BBMgr_H4XX_UBIFS");
