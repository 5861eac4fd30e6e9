/*
 * Keeps one bad-block table page per socket and hands these out as page data when k is 0 and blk
 * is n - 1. AllocTablePages comes first, since BuildTablePages fills the buffers it creates.
 * FailUncountedSockets fails the sockets whose list is too long for the count field, and
 * BuildTablePages passes those over.
 */
#include "bbm/kit/table_block.h"

#include <cstring>

#include "bbm/kit/field_fit.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"

namespace bbm::kit {

void AllocTablePages(const BadBlockMgr& m, TablePages& pages) {
  const u32 bytes = TablePageBytes(m);
  for (auto& p : pages) {
    // A page from an earlier call is kept with its contents, not filled with 0xFF again.
    if (p) continue;
    p = std::make_unique<u8[]>(bytes);
    std::memset(p.get(), 0xFF, bytes);
  }
}

bool ListTableFits(const ListTableFormat& f, const BadList& list) {
  return ListCountFits(f, list.size()) && !FirstBlockAbove(list, FieldMax(16));
}

bool FailUncountedSockets(const BadBlockMgr& m, const ListTableFormat& f) {
  bool stop = false;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    const BadList list = BadList::Of(m, s);
    if (!ListCountFits(f, list.size())) {
      m.m_api_p->LogWrite(
          hostif::Format("Too many bad blocks for the count of the bad block table on Skt%d",
                         static_cast<int>(SktNumber(s)))
              .c_str());
      if (SocketFailStops(m.m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1)) stop = true;
      // Skips the block number test, so this socket is not failed a second time.
      continue;
    }
    bool unfit = false;
    if (FailUnfitList(m, s, FieldMax(16), 16, unfit)) stop = true;
  }
  return stop;
}

int BuildTablePages(const BadBlockMgr& m, TablePages& pages, const ListTableFormat& f) {
  const u32 bytes = TablePageBytes(m);
  const u32 table_bytes = m.m_page_size + m.m_spare_size;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    // A socket passed over here keeps its page as it was, still 0xFF after a fresh
    // AllocTablePages.
    if (!ListTableFits(f, BadList::Of(m, s))) continue;
    if (!BuildListTablePage(pages[s].get(), bytes, table_bytes, f, BadList::Of(m, s)))
      return static_cast<int>(s);
  }
  return -1;
}

// Takes the index BuildTablePages returns, so -1 must be ruled out first; socket 0 reads Skt4.
std::string TableOverflowText(int socket) {
  return hostif::Format("Too many bad blocks for the bad block table page on Skt%d",
                        static_cast<int>(SktNumber(static_cast<u32>(socket))));
}

bool TablePageData(TablePages& pages, u32 k, u32 n, u32 blk, BadBlockMgr::DATA_MODE_E& mode,
                   u8** data) {
  // On false, mode and data stay as the caller set them.
  if (k != 0 || blk != n - 1) return false;
  mode = BadBlockMgr::per_socket;
  for (u32 s = 0; s < kMaxSockets; ++s) data[s] = pages[s].get();
  return true;
}

}  // namespace bbm::kit
