// The table-block layout of the Techsonic-style schemes: the skip translation of BBMgr_Skip with
// the first good block of every device holding a table page (written to every page of that
// block) and the image from good-block rank 1, or, with a block offset K > 0, no table and the
// image from good-block rank K + 1.
#pragma once

#include <memory>
#include <string>

#include "bbm/kit/list_table.h"

namespace bbm::kit {

using TablePages = std::unique_ptr<u8[]>[BadBlockMgr::MAX_SOCKET_NUM];

// Blocks left for the image: m_dev_blocks - K - m_blk_bad_max (32-bit unsigned).
inline u32 TableLayoutAvailable(const BadBlockMgr& m, u32 k) {
  return m.m_dev_blocks - k - m.m_blk_bad_max;
}

// The good-block rank logical block `logical` goes to, with N blocks in all: the table block
// N - 1 (when K = 0) goes to rank 0, every other block to logical + K + 1.
inline u64 TableLayoutRank(u32 logical, u32 k, u32 n) {
  if (k == 0 && logical == n - 1) return 0;
  return u64{logical} + k + 1;
}

// Bytes of one table page buffer: m_dev_word_size x (m_page_size + m_spare_size).
inline u32 TablePageBytes(const BadBlockMgr& m) {
  return static_cast<u32>(m.m_dev_word_size) * (m.m_page_size + m.m_spare_size);
}

// Allocates every page that is still empty, filled with 0xFF.
void AllocTablePages(const BadBlockMgr& m, TablePages& pages);

// Builds each socket's table page from its list; the table takes m_page_size + m_spare_size
// bytes and the rest of a (16-bit bus) buffer is 0xFF. Returns the first socket whose table does
// not fit (nothing is written for it or after it), or -1.
int BuildTablePages(const BadBlockMgr& m, TablePages& pages, const ListTableFormat& f);

// The error text for a table that does not fit its page on socket `socket`.
std::string TableOverflowText(int socket);

// With K = 0 and `blk` the table block N - 1: mode per_socket, data[s] = socket s's page, true.
// Otherwise false and nothing is touched.
bool TablePageData(TablePages& pages, u32 k, u32 n, u32 blk, BadBlockMgr::DATA_MODE_E& mode,
                   u8** data);

}  // namespace bbm::kit
