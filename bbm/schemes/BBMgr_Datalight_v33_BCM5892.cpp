#include "bbm/schemes/BBMgr_Datalight_v33_BCM5892.h"

#include <cstring>

#include "bbm/ecc/bcm5892_ecc.h"
#include "hostif/format.h"

namespace {

constexpr u8 kTag512[] = {0x42, 0x64, 0xD9, 0x12, 0x0F};
constexpr u8 kTag2048[] = {0x0F, 0x42, 0x64, 0xD9, 0x12};

// The tag area: the spare bytes the tag area's code covers, and the codes' default offset.
u32 TagArea(u32 main) { return main == 512 ? 8 : 32; }

}  // namespace

BBMgrDatalight_v33_BCM5892::BBMgrDatalight_v33_BCM5892(BBM_CTOR_PARAMS)
    : BBMgrDatalight_v33(BBM_CTOR_ARGS) {
  LM_Phapi::fc_printf("BBMgrDatalight_v33_BCM5892 construct\n");
}

BBMgrDatalight_v33_BCM5892::~BBMgrDatalight_v33_BCM5892() {
  LM_Phapi::fc_printf("BBMgrDatalight_v33_BCM5892 Destruct()\n");
}

u32 BBMgrDatalight_v33_BCM5892::Initialize() {
  LM_Phapi::fc_printf("BBMgrDatalight_v33_BCM5892 Initialize()\n");
  BBMgrDatalight_v33::Initialize();
  const u32 main = m_mainarea_sz_bytes;
  const u32 codes = (main >> 9) * 3;
  m_EccStoreFrom = static_cast<u16>(TagArea(main));
  // The tag, the codes and the tag area's code must fit the spare area (other page sizes are
  // refused when a header page is built).
  if ((main == 512 || main == 2048) && u64{m_EccStoreFrom} + codes + 2 > m_spare_sz_bytes)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("Header page codes do not fit a page of %u main and %u spare bytes", main,
                         m_spare_sz_bytes)
              .c_str());
  u32 value = 0;
  if (m_api_p->ParamValueGet("ECC store from", &value)) {
    // The data codes and the two bytes of the tag area's code behind them must fit.
    const s64 max = s64{m_spare_sz_bytes} - codes - 2;
    if (s64{value} <= max)
      m_EccStoreFrom = static_cast<u16>(value);
    else
      m_api_p->LogWrite(hostif::Format("WARNNING! The value %d of [ECC store from] is invalid, "
                                       "max #%d allowed\n",
                                       static_cast<int>(value), static_cast<int>(max))
                            .c_str());
  }
  m_api_p->LogWrite(hostif::Format("ECC result store from #%d byte of spare area, 0 based.\n",
                                   static_cast<int>(m_EccStoreFrom))
                        .c_str());
  return 0;
}

bool BBMgrDatalight_v33_BCM5892::BadBlocksReadNotify() {
  return BBMgrDatalight_v33::BadBlocksReadNotify();
}

int BBMgrDatalight_v33_BCM5892::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                            ImagePageInfo& info) {
  BBMgrDatalight_v33::PageDataGet(blk, page, mode, data, info);
  if (!IsHeaderPage(blk, page)) return 0;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) TagHeaderPage(data[s]);
  return 0;
}

void BBMgrDatalight_v33_BCM5892::TagHeaderPage(u8* page) {
  const u32 main = m_mainarea_sz_bytes;
  if (main != 512 && main != 2048)
    Raise(553, __LINE__, kSchemeFile, "Page size note supported yet!\n");
  BBMgr_SwapEndian(page, 0, nullptr, 0);
  u8* spare = page + main;
  if (main == 512)
    std::memcpy(spare, kTag512, sizeof kTag512);
  else
    std::memcpy(spare + 1, kTag2048, sizeof kTag2048);
  u8* at = spare + m_EccStoreFrom;
  for (u32 k = 0; k < main / 512; ++k) {
    const u32 r = NANDCalcSwEcc(page + 512 * k, 512);
    *at++ = static_cast<u8>(~r);
    *at++ = static_cast<u8>(~(r >> 8));
    *at++ = static_cast<u8>(~(r >> 16));
  }
  // The tag area's code: its bytes as they now stand, followed by 0xFF up to 512 bytes.
  u8 tag_area[512];
  std::memset(tag_area, 0xFF, sizeof tag_area);
  std::memcpy(tag_area, spare, TagArea(main));
  const u32 r = ~NANDCalcSwEcc(tag_area, sizeof tag_area);
  at[0] = static_cast<u8>(r);
  at[1] = static_cast<u8>(((r >> 12) & 0x0F) | ((r >> 16) & 0x0F) << 4);
  BBMgr_SwapEndian(page, 0, nullptr, 0);
}

BBM_SCHEME(BBMgrDatalight_v33_BCM5892, "FlashFX Pro 3.3 with BCM5892", 208,
           "BBMgr_Datalight_v33_BCM5892");
