#include "bbm/schemes/BBMgr_ICERA.h"

#include "bbm/ecc/icera_ecc.h"
#include "bbm/kit/spare_layout.h"
#include "hw/lm_phapi.h"

namespace {

constexpr u32 kFragmentBytes = 528;
constexpr u32 kFragmentEccOffset = 8;  // from the spare area's start
constexpr u32 kFragmentEccStride = 16;

// The code of each 528-byte fragment of the whole page, low byte first at spare 8 + 16j,
// computed with its own two bytes 0.
constexpr bbm::kit::SpareItem kFragments[] = {bbm::kit::ZeroingOwnBytes(bbm::kit::Code(
    "fragment ECC",
    [](const u8* d, u32 len, u8* out, u32) {
      store_le16(out, static_cast<u16>(::mphalnand_ECCCalculate(d, len)));
    },
    2, bbm::kit::Page(0), kFragmentBytes, bbm::kit::Spare(kFragmentEccOffset), bbm::kit::kPerSector,
    kFragmentBytes, kFragmentEccStride))};
constexpr bbm::kit::SpareLayout kFragmentLayout{kFragments};

int AsInt(u32 v) { return static_cast<int>(v); }

}  // namespace

BBM_SCHEME_DTOR(BBMgr_ICERA)

u32 BBMgr_ICERA::mphalnand_ECCCalculate(u8* buf, u32 len) {
  return ::mphalnand_ECCCalculate(buf, len);
}

void BBMgr_ICERA::CheckPageCode() {
  if (m_page_sz_bytes >= kFragmentBytes) kFragmentLayout.Check(*this, kSchemeFile);
}

void BBMgr_ICERA::PageCode(u8* view) {
  kFragmentLayout.Apply(view, bbm::kit::PageGeometryOf(*this));
}

bool BBMgr_ICERA::PageCodeOk(u8* buf, int index, u32 s) {
  const u32 fragments = m_page_sz_bytes / kFragmentBytes;
  for (u32 j = 0; j < fragments; ++j) {
    u8* ecc = buf + m_mainarea_sz_bytes + kFragmentEccOffset + kFragmentEccStride * j;
    const u16 stored = load_le16(ecc);
    store_le16(ecc, 0);
    const u32 real = ::mphalnand_ECCCalculate(buf + kFragmentBytes * j, kFragmentBytes);
    store_le16(ecc, stored);
    if (real == stored) continue;
    LM_Phapi::fc_printf("BBMgr_ICERA::BB_TableAnalyzeResult pageindex = #%d\n", index);
    LM_Phapi::fc_printf(
        "dut#%d ecc mismatch while  fragment = 0x%X, ecclocation = #%d offset = #%d\n", AsInt(s), j,
        AsInt(m_mainarea_sz_bytes + kFragmentEccOffset + kFragmentEccStride * j),
        AsInt(kFragmentBytes * j));
    LM_Phapi::fc_printf("ecc = 0x%X, realecc = 0x%X\n", real, u32{stored});
    return false;
  }
  return true;
}

BBM_SCHEME(BBMgr_ICERA, "BBM ICERA", 152, "BBMgr_ICERA");
