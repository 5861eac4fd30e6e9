#include "bbm/schemes/BBMgr_Segger_StorageLayer.h"

#include <cstring>
#include <utility>

#include "bbm/ecc/ecc256.h"
#include "hostif/format.h"

namespace {
// Spare offset of unit i's three code bytes.
constexpr u32 kCodeAt[8] = {13, 8, 29, 24, 45, 40, 61, 56};
}  // namespace

BBMgr_Segger_StorageLayer::BBMgr_Segger_StorageLayer(BBM_CTOR_PARAMS) : SeggerSkip(BBM_CTOR_ARGS) {
  LM_Phapi::fc_printf("BBMgr_Segger_StorageLayer: Ctor\n");
}

BBM_SCHEME_DTOR(BBMgr_Segger_StorageLayer)

u32 BBMgr_Segger_StorageLayer::Initialize() {
  BadBlockMgr::Initialize();
  if (m_mainarea_sz_bytes != kPageMain)
    Raise(553, __LINE__, kSchemeFile, "Current only support 2048 bytes devices.");
  // The codes of units 6 and 7 end at spare byte 63.
  if (m_spare_sz_bytes < kSpareUsed)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("Spare area of %u bytes: the ECC-256 layout needs 64 spare bytes",
                         m_spare_sz_bytes)
              .c_str());
  if (m_page_buf.empty()) {
    if (!m_page_buf.Alloc(m_api_p, m_page_sz_bytes))
      Raise(553, __LINE__, kSchemeFile, "Malloc is not successful.\n");
    m_page_buf.FillBytes(0xFF);
  }
  return 0;
}

int BBMgr_Segger_StorageLayer::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                           ImagePageInfo& info) {
  mode = common;
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  mode = common;
  if (blk == 0) CaculateEccAndStore(data);
  return 0;
}

void BBMgr_Segger_StorageLayer::CaculateEccAndStore(u8** data) {
  u8* p = m_page_buf.get();
  std::memcpy(p, data[0], m_page_sz_bytes);
  u8* spare = p + m_mainarea_sz_bytes;
  for (u32 i = 0; i < m_mainarea_sz_bytes / 256; ++i) {
    const u32 x = kCodeAt[i];
    Ecc256Store(spare + x, Ecc256Calc(p + 256 * i));
    const u32 g = x & ~1u;
    std::swap(spare[g], spare[g + 1]);
    std::swap(spare[g + 2], spare[g + 3]);
  }
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = p;
}

BBM_SCHEME(BBMgr_Segger_StorageLayer, "Skip with Segger StorageLayer", 0x136,
           "BBMgr_Segger_StorageLayer");
