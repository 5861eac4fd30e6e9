#include "bbm/kit/list_table.h"

#include <cstring>

namespace bbm::kit {

bool BuildListTablePage(u8* page, u32 bufferBytes, u32 tableBytes, const ListTableFormat& f,
                        const BadList& list) {
  if (!page || tableBytes > bufferBytes || !ListCountFits(f, list.size()) ||
      ListTableBytes(f, list.size()) > tableBytes)
    return false;
  std::memset(page, 0xFF, bufferBytes);
  std::memcpy(page, f.signature, 13);
  u32 pos = 13;
  page[pos++] = 0x00;
  page[pos++] = 0xFF;
  page[pos++] = 0xFF;
  const u32 count_plus_one = list.size() + 1;
  page[pos++] = static_cast<u8>(count_plus_one);
  if (f.countBytes == 2) page[pos++] = static_cast<u8>(count_plus_one >> 8);
  page[pos++] = 0x00;
  page[pos++] = 0x00;
  for (const auto& e : list) {
    store_le16(page + pos, static_cast<u16>(e.blockNum));
    pos += 2;
  }
  return true;
}

}  // namespace bbm::kit
