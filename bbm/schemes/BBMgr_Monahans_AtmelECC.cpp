#include "bbm/schemes/BBMgr_Monahans_AtmelECC.h"

#include "bbm/ecc/atmel_ecc.h"

namespace {

void AtmelCodes(const u8* data, u32, u8* out, u32) { ECC_Monahans_2_3BByte(data, out); }

// Spare bytes 40 + 6k; on a 16-bit bus either as bus words (pairs exchanged) or byte for byte.
constexpr bbm::kit::SpareItem kSwapped[] = {
    bbm::kit::Code("relocation table ECC", AtmelCodes, 6, bbm::kit::Main(0), 512,
                   bbm::kit::Spare(40), bbm::kit::kPerSector, 512, 6, true)};
constexpr bbm::kit::SpareItem kStraight[] = {
    bbm::kit::Code("relocation table ECC", AtmelCodes, 6, bbm::kit::Main(0), 512,
                   bbm::kit::Spare(40), bbm::kit::kPerSector, 512, 6, false)};
constexpr bbm::kit::SpareLayout kSwappedLayout{kSwapped};
constexpr bbm::kit::SpareLayout kStraightLayout{kStraight};

}  // namespace

BBMgr_Monahans_AtmelECC::~BBMgr_Monahans_AtmelECC() {
  ReleaseTables();
  LM_Phapi::fc_printf("BBMgr_Monahans_AtmelECC: dtor\n");
}

u32 BBMgr_Monahans_AtmelECC::Initialize() {
  BeginInitialize("BBMgr_Monahans_AtmelECC");
  m_reserved_blocks = 16;
  ReadReserveCount("MON: Number of Reserved blocks");
  if (ReadSpareAreaOption()) kSwappedLayout.Check(*this, kSchemeFile);
  m_ecc_byte_swap = 0;
  u32 value = 0;
  if (m_api_p->ParamValueGet("ECC Byte Swap Enable", &value) && value != 0) m_ecc_byte_swap = 1;
  ReadReserveOptions();
  ReserveAndAllocate();
  return 0;
}

void BBMgr_Monahans_AtmelECC::TableEcc(u8* page) {
  const bbm::kit::PageGeometry g = bbm::kit::PageGeometryOf(*this);
  if (!m_update_ecc || (g.wordSize != 1 && g.wordSize != 2)) return;
  (m_ecc_byte_swap ? kStraightLayout : kSwappedLayout).Apply(page, g);
}

BBM_SCHEME(BBMgr_Monahans_AtmelECC, "Monahans with AtmelECC", 201, "BBMgr_Monahans_AtmelECC");
