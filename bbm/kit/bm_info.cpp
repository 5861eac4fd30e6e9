#include "bbm/kit/bm_info.h"

#include <cstring>

namespace bbm::kit {

namespace {

u8* Le32(u8* p, u32 v) {
  store_le32(p, v);
  return p + 4;
}

}  // namespace

void BmInfoData::Write(u8* out) const {
  u8* p = Le32(out, magic);
  for (u32 v : reserved) p = Le32(p, v);
  p = Le32(p, swap_count);
  for (u32 v : reserved2) p = Le32(p, v);
  for (const Swap& s : swap) p = Le32(Le32(p, s.bad_addr), s.new_addr);
  for (u32 v : boot_mark) p = Le32(p, v);
}

void BmInfoData::WritePage(u8* page) const {
  std::memset(page, 0xFF, kPageBytes);
  Write(page);
}

}  // namespace bbm::kit
