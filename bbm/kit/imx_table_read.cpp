#include "bbm/kit/imx_table_read.h"

#include <cstring>

#include "bbm/kit/raise.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"
#include "hw/lm_phapi.h"

namespace bbm::kit {

void ImxFlexmemcpy(BadBlockMgr& m, u8* dst, const u8* src, u32 n, u8 width, const char* error,
                   const char* file) {
  if (width == 0) width = static_cast<u8>(m.m_dev_word_size * 8);
  if (n == 0) n = m.m_page_size + m.m_spare_size;
  if (width == 16) {
    std::memcpy(dst, src, 2 * u64{n});
  } else if (width == 8) {
    for (u32 i = 0; i < n; ++i) dst[i] = src[2 * u64{i} + 1];
  } else {
    RaiseFor(m, 553, __LINE__, file, error);
  }
}

bool ImxReadTablePage(BadBlockMgr& m, ImxTableSearch& search, PageBuffers& pageData,
                      const ImxTableRead& how, int index, u16** pages) {
  return ImxReadTablePage(m, pageData, how, index, pages,
                          [&](const std::array<const u8*, kMaxSockets>& bytes) {
                            search.Analyze(m, how.texts, how.trace, how.layout, index, bytes);
                          });
}

bool ImxReadTablePage(
    BadBlockMgr& m, PageBuffers& pageData, const ImxTableRead& how, int index, u16** pages,
    const std::function<void(const std::array<const u8*, kMaxSockets>& bytes)>& analyze) {
  const ImxTexts& t = how.texts;
  FlashProgAPI* api = m.m_api_p;
  if (how.trace >= 1 && index == 0)
    api->LogWrite(hostif::Format(t.searchFirst, index, kImxTablePages, m.m_page_size).c_str());
  if (how.trace >= 3 && index < 10)
    api->LogWrite(hostif::Format(t.searchSecond, index, m.m_dev_blocks, m.m_page_size).c_str());
  if (index >= kImxTablePages || !pages || pageData[0].empty()) return false;
  const u32 active = ::ActiveDUTMaskGet();
  std::array<const u8*, kMaxSockets> bytes{};
  const u32 at = how.layout.meta + 4;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    if (!((active >> s) & 1u) || !pages[s] || pageData[s].empty()) continue;
    u8* p = pageData[s].get();
    ImxFlexmemcpy(m, p, reinterpret_cast<const u8*>(pages[s]), 0, 0, how.flexmemcpyError, how.file);
    m.BBMgr_SwapEndian(p, 0, nullptr, 0);
    if (how.trace >= 2)
      api->LogWrite(hostif::Format(t.pageRead, SktNumber(s), index, m.m_page_size, active, s, at,
                                   p[at], p[at + 1], p[at + 2], p[at + 3])
                        .c_str());
    bytes[s] = p;
  }
  analyze(bytes);
  return true;
}

}  // namespace bbm::kit
