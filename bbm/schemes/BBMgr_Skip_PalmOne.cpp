#include "bbm/schemes/BBMgr_Skip_PalmOne.h"

#include <algorithm>

#include "bbm/ecc/crc32_msb.h"
#include "bbm/kit/bad_list.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"

namespace {
constexpr u32 kMagicHead = 0xCEFAADBAu;
constexpr u32 kMagicTail = 0xAFDEFECAu;
constexpr u32 kTableBlock = 0;
constexpr u32 kTablePage = 15;
constexpr u32 kHeadBytes = 8;  // magic and count
constexpr u32 kTailBytes = 4;  // magic
constexpr u32 kEntryBytes = 4;
constexpr u32 kEarlyBlocks = 4;      // blocks 0 to 3
constexpr u32 kEarlyBadAllowed = 2;  // of them
}  // namespace

BBM_SCHEME_DTOR(BBMgr_Skip_PalmOne)

u32 BBMgr_Skip_PalmOne::TableCapacity() const {
  return m_page_size >= kHeadBytes + kTailBytes
             ? (m_page_size - kHeadBytes - kTailBytes) / kEntryBytes
             : 0;
}

u32 BBMgr_Skip_PalmOne::CrcOffset() const { return m_page_size + (m_page_size == 2048 ? 1 : 0); }

u32 BBMgr_Skip_PalmOne::Initialize() {
  m_tbl_magic_head = kMagicHead;
  m_tbl_magic_tail = kMagicTail;
  // The page as the algorithm programs it (on a 16-bit bus twice main + spare words in bytes);
  // the table and the CRC sit at their byte offsets, the rest is 0xFF.
  const u32 page_bytes = m_page_sz_bytes;
  if (TableCapacity() == 0 || u64{CrcOffset()} + 4 > page_bytes)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("Bad block table page does not fit a page of %u main and %u spare bytes",
                         m_page_size, m_spare_size)
              .c_str());
  // Room for every block a socket's list can hold.
  const u32 entries = std::max(m_dev_blocks / 2, m_blk_bad_max + 1);
  for (u32 d = 0; d < kMaxSockets; ++d) {
    m_tbl_count[d] = 0;
    const bool ok = (!m_tbl_page_p[d].empty() || m_tbl_page_p[d].Alloc(m_api_p, page_bytes)) &&
                    (!m_tbl_p[d].empty() || m_tbl_p[d].Alloc(m_api_p, entries)) &&
                    (!m_tbl_hi_p[d].empty() || m_tbl_hi_p[d].Alloc(m_api_p, 2 * entries)) &&
                    (!m_tbl_lo_p[d].empty() || m_tbl_lo_p[d].Alloc(m_api_p, 2 * entries));
    if (!ok) Raise(553, __LINE__, kSchemeFile, "Allocation of bad block table failed.");
    m_tbl_page_p[d].FillBytes(0xFF);
    m_tbl_p[d].FillBytes(0xFF);
  }
  m_bb_mark_offset = m_page_size == 2048 ? 0 : 5;
  return BadBlockMgr::Initialize();
}

bool BBMgr_Skip_PalmOne::BadBlocksReadNotify() {
  const bool base = BadBlockMgr::BadBlocksReadNotify();
  const bool stop = MapBlocks();
  return base || stop;
}

bool BBMgr_Skip_PalmOne::MapBlocks() {
  bool stop = false;
  for (u32 d = 0; d < kMaxSockets; ++d) {
    const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, d);
    const u32 n = std::min(list.size(), m_tbl_p[d].size());
    u32 early = 0;
    for (u32 k = 0; k < n; ++k) {
      const u32 b = list[k].blockNum;
      if (b < kEarlyBlocks && ++early > kEarlyBadAllowed) {
        m_api_p->LogWrite(
            hostif::Format("Too many early bad blocks on Skt%d", static_cast<int>(d)).c_str());
        if (bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, d, 0, 1)) stop = true;
      }
      m_tbl_lo_p[d][k] = static_cast<u8>(b & 0xFF);
      m_tbl_hi_p[d][k] = static_cast<u8>((b >> 8) & 0xFF);
    }
    for (u32 k = 0; k < n; ++k) m_tbl_p[d][k] = u32{m_tbl_hi_p[d][k]} << 8 | m_tbl_lo_p[d][k];
    m_tbl_count[d] = n;
    // A table longer than the page would lose bad blocks: the socket cannot carry its table.
    if (n > TableCapacity()) {
      m_api_p->LogWrite(hostif::Format("Too many bad blocks for the bad block table on Skt%d",
                                       static_cast<int>(d))
                            .c_str());
      if (bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, d, 0, 1)) stop = true;
    }
  }
  return stop;
}

void BBMgr_Skip_PalmOne::ComposeTablePage(u32 d) {
  u8* p = m_tbl_page_p[d].get();
  m_tbl_page_p[d].FillBytes(0xFF);
  const u32 n = std::min(m_tbl_count[d], TableCapacity());
  store_be32(p, m_tbl_magic_head);
  store_le32(p + 4, n);
  for (u32 k = 0; k < n; ++k) store_le32(p + kHeadBytes + kEntryBytes * k, m_tbl_p[d][k]);
  store_be32(p + kHeadBytes + kEntryBytes * n, m_tbl_magic_tail);
  store_le32(p + CrcOffset(), ecc::Crc32MsbNoAugment(p, m_page_size));
}

int BBMgr_Skip_PalmOne::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                    ImagePageInfo& info) {
  if (blk != kTableBlock || page != kTablePage)
    return BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  mode = per_socket;
  for (u32 d = 0; d < kMaxSockets; ++d) {
    ComposeTablePage(d);
    data[d] = m_tbl_page_p[d].get();
  }
  return 0;
}

BBM_SCHEME(BBMgr_Skip_PalmOne, "Skip PalmOne", 39, "BBMgr_Skip_PalmOne");
