#include "bbm/schemes/BBMgr_Datalight_v3_MVECC.h"

#include <memory>

#include "bbm/ecc/monahans_ecc.h"

namespace {

// The map page's codes: one per 512 main bytes at spare 40 + 6m.
constexpr bbm::kit::SpareItem kMapEcc[] = {bbm::kit::Code(
    "map page ECC",
    [](const u8* d, u32, u8* out, u32 ws) { ::ECC_Monahans_6BYTE(d, out, static_cast<u8>(ws)); }, 6,
    bbm::kit::Main(0), 512, bbm::kit::Spare(40), bbm::kit::kPerSector, 512, 6, true)};
constexpr bbm::kit::SpareLayout kMapEccLayout{kMapEcc};

u32 Replaces(u32 block, u32) { return block + bbm::kit::kFfxReplaces; }

}  // namespace

BBM_SCHEME_DTOR(BBMgrDatalight_v3MVECC)

void BBMgrDatalight_v3MVECC::ECC_Monahans_6BYTE(const u8* data, u8* code, u8 wordSize) {
  ::ECC_Monahans_6BYTE(data, code, wordSize);
}

u32 BBMgrDatalight_v3MVECC::Initialize() {
  Datalight3Rules::Initialize();
  kMapEccLayout.Check(*this, MapPageGeometry(), kSchemeFile);
  return 0;
}

int BBMgrDatalight_v3MVECC::BMPBufferGenerate() {
  const u32 entries = bbm::kit::FfxMapEntries(m_mainarea_sz_bytes);
  const auto table = std::make_unique<u32[]>(entries);
  bbm::kit::FfxEntries e(table.get(), entries);
  const bbm::kit::FfxHeader header = DeviceHeader();
  int result = 0;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (BuildDownwardMap(s, header, e, 0, Replaces)) result = 1;
    for (u32 j = 0; j < 2; ++j) kMapEccLayout.Apply(m_bmpPage[s][j].get(), MapPageGeometry());
  }
  return result;
}

BBM_SCHEME(BBMgrDatalight_v3MVECC, "FlashFX Pro 3.0 with MarvelECC", 142,
           "BBMgr_Datalight_v3_MVECC");
