#include "bbm/schemes/BBMgr_Datalight_v41.h"

#include <cstdlib>

#include "hostif/format.h"

BBMgrDatalight_v41::BBMgrDatalight_v41(BBM_CTOR_PARAMS) : BBMgrDatalight_v3(BBM_CTOR_ARGS) {
  LM_Phapi::fc_printf("BBMgrDatalight_v41 construct\n");
  m_HwEcc = 0;
  m_HeaderEcc = 1;
}

BBMgrDatalight_v41::~BBMgrDatalight_v41() {
  LM_Phapi::fc_printf("BBMgrDatalight_v41 Destruct()\n");
}

u32 BBMgrDatalight_v41::Initialize() {
  LM_Phapi::fc_printf("BBMgrDatalight_v41 Initialize()\n");
  BBMgrDatalight_v3::Initialize();
  const s64 last_code = s64{m_spare_sz_bytes} - 3;  // the last spare offset a code may take
  m_Ecc1StoreFrom = 12;
  m_Ecc2StoreFrom = 8;
  u32 value = 0;
  if (m_api_p->ParamValueGet("ECC1 store from", &value) && s64{value} <= last_code)
    m_Ecc1StoreFrom = static_cast<u16>(value);
  if (m_api_p->ParamValueGet("ECC2 store from", &value) && s64{value} <= last_code)
    m_Ecc2StoreFrom = static_cast<u16>(value);
  m_BlockStatusPos = static_cast<u16>(m_Ecc2StoreFrom - 1);
  if (m_api_p->ParamValueGet("Hardware ECC", &value) && value == 1) {
    m_HwEcc = 1;
    m_BlockStatusPos = 3;
  }
  if (m_api_p->ParamValueGet("Block Status Position", &value))
    m_BlockStatusPos = static_cast<u16>(value);
  if (m_HwEcc)
    m_api_p->LogWrite("HW ECC will be used for the header.");
  else
    m_api_p->LogWrite(hostif::Format("Two copies of ECC result stored from #%d and #%d of spare "
                                     "area, 0 based.",
                                     m_Ecc1StoreFrom, m_Ecc2StoreFrom)
                          .c_str());
  if (m_BlockStatusPos < m_spare_sz_bytes)
    m_api_p->LogWrite(hostif::Format("Block Status is stored at #%dth byte of spare area, 0 "
                                     "based. will be updated",
                                     m_BlockStatusPos)
                          .c_str());
  if (m_api_p->ParamValueGet("FlashFX: Header ECC", &value) && value == 0) m_HeaderEcc = 0;
  return 0;
}

bool BBMgrDatalight_v41::BadBlocksReadNotify() { return BBMgrDatalight_v3::BadBlocksReadNotify(); }

int BBMgrDatalight_v41::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                    ImagePageInfo& info) {
  BBMgrDatalight_v3::PageDataGet(blk, page, mode, data, info);
  if (blk < m_dataBlocks || page != 0) return 0;
  const u32 copy = blk - m_dataBlocks;
  if (copy >= 2) ExcErrorMsg(32, __LINE__, kSchemeFile, "assert failed: bmp_copy<2 && bmp_copy>=0");
  mode = per_socket;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    data[s] = m_bmpPage[s][copy].get();
    if (m_HeaderEcc) MarkHeaderPage(data[s]);
  }
  return 0;
}

void BBMgrDatalight_v41::MarkHeaderPage(u8* page) {
  u8* spare = page + m_mainarea_sz_bytes;
  if (m_BlockStatusPos < m_spare_sz_bytes) spare[m_BlockStatusPos] = 0x0F;
  if (m_HwEcc) return;
  BBMgr_SwapEndian(page, 0, nullptr, 0);
  const s64 last_code = s64{m_spare_sz_bytes} - 3;
  const s64 distance = std::abs(s64{m_Ecc1StoreFrom} - s64{m_Ecc2StoreFrom});
  for (u32 k = 0; k < m_mainarea_sz_bytes / 512; ++k) {
    const u32 e = DclEccGenerate(page + 512 * k, 512);
    if (3 * s64{k} + 3 > distance) break;
    const u8 code[3] = {static_cast<u8>(e >> 14), static_cast<u8>(e >> 6),
                        static_cast<u8>((e & 0x3Fu) << 2 | 0x03u)};
    for (const s64 at : {s64{m_Ecc1StoreFrom} + 3 * k, s64{m_Ecc2StoreFrom} + 3 * k})
      if (at <= last_code)
        for (u32 i = 0; i < 3; ++i) spare[at + i] = code[i];
  }
  BBMgr_SwapEndian(page, 0, nullptr, 0);
}

BBM_SCHEME(BBMgrDatalight_v41, "Datalight FlashFX Pro 4.1", 210, "BBMgr_Datalight_v41");
