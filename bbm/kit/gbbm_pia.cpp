#include "bbm/kit/gbbm_pia.h"

#include <bit>

#include "bbm/ecc/ecc_gen.h"

namespace bbm::kit {

void CheckGbbmPiaPage(const BadBlockMgr& m, const char* file) {
  const u32 size = m.m_page_size;
  if (size == 1024 || size == 2048) {
    CheckGbbmLargePage(m, file);
    return;
  }
  if (size != 512) return;  // no spare values: PageDataGet refuses the control pages
  const u32 need = m.m_dev_word_size == 1 ? 16 : 32;
  if (m.m_spare_sz_bytes >= need) return;
  RaiseFor(m, 553, __LINE__, file,
           hostif::Format("A page of %u main and %u spare bytes does not hold the control pages "
                          "(%u spare bytes)",
                          m.m_mainarea_sz_bytes, m.m_spare_sz_bytes, need)
               .c_str());
}

void WriteGbbmPiaSmallSpare(const BadBlockMgr& m, u8* page, u8 kind, const GbbmAreas& a) {
  if (kind == kGbbmPartInfo) return;
  EccGen3(page, false);
  const u8 group[13] = {0xFE, 0xFF, 0xFF, ecc_gen[0], ecc_gen[1], ecc_gen[2], 0x00,
                        0x00, 0xFF, 0xFF, 0xFF,       0xFF,       0xFF};
  u8* spare = page + m.m_mainarea_sz_bytes;
  u32 number = 0;
  if (!GbbmPageNumber(m, kind, a, &number)) {
    std::memcpy(spare, group, sizeof group);
    return;
  }
  spare[0] = static_cast<u8>(number);
  spare[1] = static_cast<u8>(number >> 8);
  spare[2] = static_cast<u8>(number >> 16);
  std::memcpy(spare + 3, group, sizeof group);
}

void GbbmPiaCode(const u8* page, u8* g) {
  EccGen3(page, true);
  std::memcpy(g, ecc_gen, 3);
  u32 ones = 0;
  for (u32 i = 0; i < 512; ++i) ones += static_cast<u32>(std::popcount(page[i]));
  g[3] = ones % 2 ? 0xA0 : 0xF0;
}

}  // namespace bbm::kit
