#include "bbm/schemes/BBMgr_Skip_ECC_BL.h"

#include <algorithm>

#include "bbm/ecc/atmel_ecc.h"

u32 BBMgr_Skip_ECC_BL::Initialize() {
  InitializePartitions();
  if (!m_width_checked) {
    m_width_checked = true;
    if (m_dev_word_size != 1 && m_dev_word_size != 2)
      Raise(553, __LINE__, kSchemeFile, "device data width specified niether 16 nor 8!?");
  }
  // The first page's eight chunks and their 32 spare bytes.
  if (m_dev_word_size != 1 || m_page_size < 2048 || m_spare_size < 32)
    Raise(553, __LINE__, kSchemeFile, "Page Size is not supported");
  for (u32 s = 0; s < kMaxSockets; ++s) {
    if (m_bl_table[s].empty()) m_bl_table[s].assign(kTableBytes, 0xFF);
    if (m_bl_page[s].empty()) m_bl_page[s].assign(m_page_sz_bytes + 100, 0xFF);
  }
  return 0;
}

int BBMgr_Skip_ECC_BL::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data,
                                   ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  mode = common;
  if (block != 0 || page != 0 || m_bl_page[0].empty()) return 0;
  const u8* image = data[0];
  const u32 main = m_page_size * m_dev_word_size;
  mode = per_socket;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    u8* p = m_bl_page[s].data();
    std::fill(p, p + m_page_sz_bytes, 0xFF);
    if (image) std::copy(image, image + main, p);
    std::copy(m_bl_table[s].begin(), m_bl_table[s].begin() + 32, p + 8);
    u8* spare = p + main;
    for (u32 j = 0; j < 8; ++j) {
      u8 code[3];
      Compute256(p + 256 * j, code);
      spare[4 * j] = code[1];
      spare[4 * j + 1] = code[0];
      spare[4 * j + 2] = code[2];
    }
    data[s] = p;
  }
  return 0;
}

bool BBMgr_Skip_ECC_BL::BadBlocksReadNotify() {
  const bool result = QmpTemplate::BadBlocksReadNotify();
  for (u32 s = 0; s < kMaxSockets; ++s) {
    u32 phys[kMaxSockets];
    for (u32 i = 0; i + 1 < kTableBytes && !m_bl_table[s].empty(); ++i) {
      m_block_map_p.Translate(i + 1, phys);
      m_bl_table[s][i] = static_cast<u8>(phys[s]);
    }
  }
  return result;
}

BBM_SCHEME(BBMgr_Skip_ECC_BL, "Skip ECC BL", 261, "BBMgr_Skip_ECC_BL");
