#include "bbm/schemes/BBMgr_Monahans_with_BCH_ECC.h"

#include "bbm/ecc/bch_bootrom.h"

BBMgr_Monahans_with_BCH_ECC::~BBMgr_Monahans_with_BCH_ECC() {
  ReleaseTables();
  LM_Phapi::fc_printf("BBMgr_Monahans: dtor\n");
}

u32 BBMgr_Monahans_with_BCH_ECC::Initialize() {
  BeginInitialize("BBMgr_Monahans");
  m_reserved_blocks = 16;
  ReadReserveCount("MON: Number of Reserved blocks");
  if (ReadSpareAreaOption()) bbm::kit::CheckBootRomParity(*this, kSchemeFile);
  ReadReserveOptions();
  ReserveAndAllocate();
  return 0;
}

void BBMgr_Monahans_with_BCH_ECC::TableEcc(u8* page) {
  if (!m_update_ecc) return;
  const bbm::kit::PageGeometry g = bbm::kit::PageGeometryOf(*this);
  u8 parity[BCH::kParityBytes];
  if (g.wordSize == 2) {
    // The boot code reads the page as bus words: the parity covers it with its pairs exchanged.
    bbm::kit::HostArray<u8> copy;
    if (!copy.Alloc(m_api_p, m_page_sz_bytes))
      Raise(553, __LINE__, kSchemeFile, "No Enough memory allocated\n");
    std::memcpy(copy.get(), page, m_page_sz_bytes);
    bbm::kit::SwapPairs(copy.get(), m_page_sz_bytes);
    CalBootRomEcc(copy.get(), parity);
  } else {
    CalBootRomEcc(page, parity);
  }
  bbm::kit::StoreBootRomParity(page, g, parity);
}

BBM_SCHEME(BBMgr_Monahans_with_BCH_ECC, "Monahans with BCH ECC", 248,
           "BBMgr_Monahans_with_BCH_ECC");
