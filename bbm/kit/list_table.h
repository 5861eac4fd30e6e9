// A bad-block list table page: a 13-character signature, 0x00, 0xFF 0xFF, the count of listed
// blocks plus one (one byte, or two bytes little-endian), 0x00 0x00, the
// listed block numbers as 16-bit little-endian values in list order, then 0xFF to the end of
// the table area.
#pragma once

#include "bbm/kit/bad_list.h"

namespace bbm::kit {

struct ListTableFormat {
  const char* signature;  // exactly 13 characters, written without a terminator
  u32 countBytes;         // 1 or 2
};

// Bytes the table of `count` blocks takes.
inline u64 ListTableBytes(const ListTableFormat& f, u32 count) {
  return 13 + 1 + 2 + f.countBytes + 2 + 2 * u64{count};
}

// True when `count` + 1 fits the count field (below 256 in one byte, 65536 in two): a larger
// value would be written cut to its low bits, so the table would give a wrong count.
inline bool ListCountFits(const ListTableFormat& f, u32 count) {
  return u64{count} + 1 < (u64{1} << (8 * f.countBytes));
}

// Writes the table of `list` into the first `tableBytes` bytes of `page` and fills the rest of
// the buffer (up to `bufferBytes`) with 0xFF. False, with nothing written, when the count does
// not fit its field, the table does not fit in `tableBytes` or `tableBytes` exceeds the buffer.
bool BuildListTablePage(u8* page, u32 bufferBytes, u32 tableBytes, const ListTableFormat& f,
                        const BadList& list);

}  // namespace bbm::kit
