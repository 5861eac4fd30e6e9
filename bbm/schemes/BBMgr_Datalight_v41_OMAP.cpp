#include "bbm/schemes/BBMgr_Datalight_v41_OMAP.h"

#include "hostif/format.h"

namespace {

// Spare byte 3 of a header page, written into the page as the bus word order has it.
constexpr u8 kZero[] = {0x00};
constexpr bbm::kit::SpareItem kMarker[] = {
    bbm::kit::Bytes("header ECC marker", bbm::kit::Spare(3), kZero, 1)};
constexpr bbm::kit::SpareLayout kMarkerLayout{kMarker};

}  // namespace

BBMgrDatalight_v41_OMAP::BBMgrDatalight_v41_OMAP(BBM_CTOR_PARAMS)
    : BBMgrDatalight_v3(BBM_CTOR_ARGS) {
  LM_Phapi::fc_printf("BBMgrDatalight_v41_OMAP construct\n");
}

BBMgrDatalight_v41_OMAP::~BBMgrDatalight_v41_OMAP() {
  LM_Phapi::fc_printf("BBMgrDatalight_v41_OMAP Destruct()\n");
}

u32 BBMgrDatalight_v41_OMAP::Initialize() {
  LM_Phapi::fc_printf("BBMgrDatalight_v41_OMAP Initialize()\n");
  BBMgrDatalight_v3::Initialize();
  kMarkerLayout.Check(*this, MapPageGeometry(), kSchemeFile);
  m_OmapEccBlockCnt = 4;
  u32 value = 0;
  if (m_api_p->ParamValueGet("OMAP ECC Block Cnt", &value))
    m_OmapEccBlockCnt = static_cast<s32>(value);
  m_EccStoreFrom = 2;
  if (m_api_p->ParamValueGet("ECC store from", &value)) {
    const s64 limit = s64{m_spare_sz_bytes} - s64{m_mainarea_sz_bytes >> 9} * 3;
    if (s64{value} < limit)
      m_EccStoreFrom = static_cast<u16>(value);
    else
      m_api_p->LogWrite(hostif::Format("WARNNING! The value %d of [ECC store from] is invalid, "
                                       "max #%d allowed\n",
                                       static_cast<int>(value), static_cast<int>(limit - 1))
                            .c_str());
  }
  m_api_p->LogWrite(hostif::Format("OMAP ECC result store from #%d byte of spare area, 0 based.\n",
                                   m_EccStoreFrom)
                        .c_str());
  return 0;
}

bool BBMgrDatalight_v41_OMAP::BadBlocksReadNotify() {
  return BBMgrDatalight_v3::BadBlocksReadNotify();
}

u32 BBMgrDatalight_v41_OMAP::QueryExpOnChipECCState(int block) {
  return block < m_OmapEccBlockCnt ? 0 : 15;
}

int BBMgrDatalight_v41_OMAP::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                         ImagePageInfo& info) {
  BBMgrDatalight_v3::PageDataGet(blk, page, mode, data, info);
  if (blk < m_dataBlocks || page != 0) return 0;
  mode = per_socket;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    u8* p = m_bmpPage[s][blk - m_dataBlocks].get();
    BBMgr_SwapEndian(p, 0, nullptr, 0);
    kMarkerLayout.Apply(p, MapPageGeometry());
    BBMgr_SwapEndian(p, 0, nullptr, 0);
    data[s] = p;
  }
  return 0;
}

BBM_SCHEME(BBMgrDatalight_v41_OMAP, "FlashFX Pro 4.1 with OMAP", 212, "BBMgr_Datalight_v41_OMAP");
