#include "bbm/schemes/BBMgr_HUMAXUBI.h"

#include <cstring>

#include "bbm/ecc/bch_general.h"
#include "bbm/kit/image_read.h"
#include "bbm/kit/spare_layout.h"

BBM_SCHEME_DTOR(BBMgr_HUMAXUBI)

u32 BBMgr_HUMAXUBI::Initialize() {
  LM_Phapi::fc_printf("BBMgr_HUMAXUBI::Initialize\n");
  const u32 main = m_mainarea_sz_bytes;
  if (main == 0 || main % 512 != 0 || m_spare_sz_bytes < 16 * (main / 512))
    Raise(553, __LINE__, kSchemeFile, "Page Size is not supported");
  InitializeLayout({});
  const u64 block_bytes = u64{m_pages_per_block} * m_page_sz_bytes;
  for (u32 i = 0; i < m_ubi.used(); ++i) {
    if (!m_ubi.IsUbi(i)) continue;
    u8 seq[4];
    if (!bbm::kit::ReadImage(*this, m_ubi.DataOffset(i, block_bytes) + 24, seq, 4))
      Raise(553, __LINE__, kSchemeFile, "ImageBufGet failed");
    const auto [page, fresh] = HeaderPage(i, m_page_sz_bytes);
    if (!fresh) continue;
    bbm::kit::WriteUbiEcHeader(page, seq, true);
    CalculateSpareData(page, page + main);
    if (m_dev_word_size == 2) bbm::kit::SwapPairs(page, m_page_sz_bytes);
  }
  LM_Phapi::fc_printf("UBI Loading complite\n");
  return 0;
}

void BBMgr_HUMAXUBI::CalculateSpareData(const u8* main, u8* spare) const {
  u8 msg[521];
  std::memset(msg + 512, 0xFF, 9);
  for (u32 s = 0; s < m_mainarea_sz_bytes / 512; ++s) {
    std::memcpy(msg, main + 512 * s, 512);
    BCH_ECC_General(msg, spare + 16 * s + 9, 4, nullptr);
  }
}

BBM_SCHEME(BBMgr_HUMAXUBI, "HUMAX UBI Style", 250, "BBMgr_HUMAX_UBI");
