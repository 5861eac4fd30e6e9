#include "bbm/schemes/BBMgr_BootRom.h"

#include "bbm/ecc/bch_bootrom.h"

BBMgr_BootRom::BBMgr_BootRom(BBM_CTOR_PARAMS) : RelocationRules(BBM_CTOR_ARGS) {
  m_reserved_blocks = 2 * m_dev_blocks / 100;
  m_reserved_start = m_dev_blocks - m_reserved_blocks;
}

BBMgr_BootRom::~BBMgr_BootRom() {
  ReleaseTables();
  LM_Phapi::fc_printf("BBMgr_BootRom: dtor\n");
}

u32 BBMgr_BootRom::Initialize() {
  BeginInitialize("BBMgr_BootRom");
  ReadReserveCount("RBA area: Number of blocks");
  u32 value = 0;
  if (m_api_p->ParamValueGet("Reserved block direction", &value)) m_top_down = value == 1 ? 1 : 0;
  constexpr const char* kStart = "RBA area: Start block";
  const bool moved = m_api_p->ParamValueGet(kStart, &value);
  if (moved) {
    m_reserved_start = value;
    if (u64{value} + m_reserved_blocks < m_dev_blocks) m_reserved_next = value + m_reserved_blocks;
  }
  // The replacements come from the area's top m_reserved_blocks blocks, or from its first ones
  // upward.
  const char* name = moved ? kStart : "Reserved block direction";
  if (m_top_down)
    CheckReservedArea(s64{m_reserved_next} - m_reserved_blocks, m_reserved_next, name);
  else
    CheckReservedArea(m_reserved_start, u64{m_reserved_start} + m_reserved_blocks, name);
  bbm::kit::CheckBootRomParity(*this, kSchemeFile);
  ReserveAndAllocate();
  return 0;
}

u32 BBMgr_BootRom::RelocationOf(const bbm::kit::BadList& list, u32 k) {
  return m_top_down ? bbm::kit::RelocateDown(list, k, m_reserved_next)
                    : bbm::kit::RelocateUp(list, k, m_reserved_start);
}

void BBMgr_BootRom::BeforeSocketTable(u32 s) {
  LM_Phapi::fc_printf("m_usBadBlkFound[skt] %d", static_cast<int>(m_bb_found[s]));
}

void BBMgr_BootRom::TableEcc(u8* page) {
  if (!m_ecc_enable) return;
  u8 parity[BCH::kParityBytes];
  CalBootRomEcc(page, parity);
  bbm::kit::StoreBootRomParity(page, bbm::kit::PageGeometryOf(*this), parity);
}

void BBMgr_BootRom::TableWordSizeUnsupported() {
  Raise(553, __LINE__, kSchemeFile, "Not Supportted A\n");
}

BBM_SCHEME(BBMgr_BootRom, "Boot Rom", 225, "BBMgr_BootRom");
