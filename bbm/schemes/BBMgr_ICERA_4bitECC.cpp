#include "bbm/schemes/BBMgr_ICERA_4bitECC.h"

#include <cstring>
#include <vector>

#include "bbm/ecc/bch52.h"
#include "hostif/format.h"

BBM_SCHEME_DTOR(BBMgr_ICERA_4bitECC)

int BBMgr_ICERA_4bitECC::Calculate4bitECC(u8* page) {
  bbm::ecc::IceraPageEcc4(page, m_page_sz_bytes, m_mainarea_sz_bytes, m_dev_word_size == 2);
  return 0;
}

void BBMgr_ICERA_4bitECC::CalculateParity(u32* words, int length, u32* parity) {
  // The message is the words' bytes from bit 0 up: each word little-endian.
  const u32 len = length > 0 ? static_cast<u32>(length) : 0;
  std::vector<u8> bytes((len + 3) / 4 * 4);
  for (u32 w = 0; w < bytes.size() / 4; ++w) store_le32(&bytes[4 * w], words[w]);
  bbm::ecc::IceraParity4(bytes.data(), len, parity);
}

void BBMgr_ICERA_4bitECC::CheckPageCode() {
  if (m_page_sz_bytes >= bbm::ecc::kIceraChunk &&
      !bbm::ecc::IceraPageEccFits(m_page_sz_bytes, m_mainarea_sz_bytes))
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("The 4-bit ECC of %u chunks does not fit %u spare bytes",
                         m_page_sz_bytes / bbm::ecc::kIceraChunk, m_spare_sz_bytes)
              .c_str());
}

void BBMgr_ICERA_4bitECC::PageCode(u8* view) {
  bbm::ecc::IceraPageEcc4(view, m_page_sz_bytes, m_mainarea_sz_bytes, false);
}

bool BBMgr_ICERA_4bitECC::PageCodeOk(u8* view, int, u32) {
  // The spare area as read against the spare area with the codes computed again.
  const u8* spare = view + m_mainarea_sz_bytes;
  std::vector<u8> read(spare, spare + m_spare_sz_bytes);
  PageCode(view);
  const bool same = std::memcmp(read.data(), spare, m_spare_sz_bytes) == 0;
  std::memcpy(view + m_mainarea_sz_bytes, read.data(), m_spare_sz_bytes);
  return same;
}

BBM_SCHEME(BBMgr_ICERA_4bitECC, "BBM ICERA 4bit ECC", 240, "BBMgr_ICERA_4bitECC");
