#include "bbm/schemes/BBMgr_SamMS.h"

#include <algorithm>
#include <cstring>

#include "bbm/ecc/ecc_gen.h"
#include "bbm/kit/bad_list.h"
#include "bbm/kit/skip.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"

namespace {
constexpr u32 kEccAt = 8;  // make_ecc_512 at spare bytes 8-10 of a table page
}  // namespace

BBMgr_SamMS::BBMgr_SamMS(BBM_CTOR_PARAMS)
    : BadBlockMgr(BBM_CTOR_ARGS), m_spare_bytes(m_spare_size * static_cast<u32>(m_dev_word_size)) {}

BBM_SCHEME_DTOR(BBMgr_SamMS)

// The table holds 16-bit block numbers, lies in pages 1 and up of one block, and codes the 512
// bytes before each spare area: a geometry where it does not fit is refused before anything is
// written.
void BBMgr_SamMS::CheckTableGeometry() const {
  const u64 table = u64{m_page_sz_bytes} * (m_pages_per_block ? m_pages_per_block - 1 : 0);
  bool fits = m_dev_blocks >= 1 && m_dev_blocks <= 0x10000 && m_page_size >= 256 &&
              table <= 0xFFFFFFFFu && u64{m_blk_bad_max} + 2 <= m_dev_blocks;
  if (fits) {
    u64 end = EntryOffset(m_dev_blocks - 1) + 2;
    const u64 full_pages = (u64{m_dev_blocks} + 1) / m_page_size;
    // A full page's spare copy and code stay inside its spare words.
    const u64 spare_used = std::max<u64>(m_spare_bytes, kEccAt + 3);
    if (full_pages > 0)
      end = std::max(end, SpareOffset(static_cast<u32>(full_pages - 1)) + spare_used);
    fits = end <= table && (full_pages == 0 || 2 * u64{m_spare_size} >= spare_used);
  }
  if (!fits)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("The bad block fix-up table of %u blocks does not fit a block of %u "
                         "pages of %u bytes",
                         m_dev_blocks, m_pages_per_block, m_page_sz_bytes)
              .c_str());
}

void BBMgr_SamMS::RequireReady() const {
  bool ready = m_table_bytes != 0 && !m_next_page_p.empty();
  for (const SmFix& f : m_smfix) ready = ready && !f.table_p.empty();
  if (!ready) Raise(32, __LINE__, kSchemeFile, "not intialized");
}

u32 BBMgr_SamMS::Initialize() {
  CheckTableGeometry();
  if ((m_hdr_page_p.empty() && !m_hdr_page_p.Alloc(m_api_p, m_page_sz_bytes)) ||
      (m_next_page_p.empty() && !m_next_page_p.Alloc(m_api_p, m_page_sz_bytes)) ||
      (m_hdr_spare_p.empty() && !m_hdr_spare_p.Alloc(m_api_p, m_spare_bytes)))
    Raise(553, __LINE__, kSchemeFile, "Allocation of the header page buffers failed.");

  u8* header = m_hdr_page_p.get();
  const u32 got = m_api_p->ImageBufGet(0, &header, m_page_sz_bytes);
  if (got < m_page_sz_bytes || header != m_hdr_page_p.get())
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("Image page 0: ImageBufGet delivered %u of %u bytes", got, m_page_sz_bytes)
              .c_str());
  std::memcpy(m_hdr_spare_p.get(), header + m_page_size * static_cast<u32>(m_dev_word_size),
              m_spare_bytes);

  m_table_bytes = m_page_sz_bytes * (m_pages_per_block - 1);
  for (SmFix& f : m_smfix) {
    if (f.table_p.empty() && !f.table_p.Alloc(m_api_p, m_table_bytes))
      Raise(553, __LINE__, kSchemeFile, "Allocation of the bad block fix-up tables failed.");
    f.table_p.FillBytes(0xFF);
  }
  return BadBlockMgr::Initialize();
}

u32 BBMgr_SamMS::NumBlocksProgGet() { return std::min(m_img_blocks, m_dev_blocks - m_blk_bad_max); }

u32 BBMgr_SamMS::NumBlocksReadGet() { return NumBlocksProgGet(); }

void BBMgr_SamMS::BlockNumTranslate(u32 logical, u32* phys) {
  const bool table = logical == m_dev_blocks - m_blk_bad_max - 1;
  if (!table && logical >= m_dev_blocks) Raise(40, __LINE__, kSchemeFile);
  RequireReady();
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (table) {
      phys[s] = m_smfix[s].tableBlock;
      continue;
    }
    const u16 e = load_le16(GetPointerToBlockInBBFI(m_smfix[s].table_p.get(), logical));
    phys[s] = e == 0xFFFF ? logical : e;
  }
}

int BBMgr_SamMS::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  mode = common;
  RequireReady();
  if (blk == m_dev_blocks - m_blk_bad_max - 1) {
    // The table block: the header page, then the socket's table pages.
    if (page != 0 && page - 1 >= m_pages_per_block - 1)
      Raise(553, __LINE__, kSchemeFile, "Bad pBFFI");
    mode = per_socket;
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
      data[s] = page == 0 ? m_hdr_page_p.get()
                          : m_smfix[s].table_p.get() + u64{m_page_sz_bytes} * (page - 1);
    return 0;
  }
  if (page < m_pages_per_block - 1)
    return BadBlockMgr::PageDataGet(blk, page + 1, mode, data, info);
  if (blk != info.firstBlock + info.blockCount - 1)
    return BadBlockMgr::PageDataGet(blk + 1, 0, mode, data, info);

  // The last page of the call's last block: the next image page from the host. Past the image's
  // end there is none and the page stays erased.
  const u64 offset = (u64{blk} + 1) * m_pages_per_block * m_page_sz_bytes;
  if (offset >= u64{m_img_blocks} * m_pages_per_block * m_page_sz_bytes) {
    bbm::kit::NoPage(data);
    return 0;
  }
  u8* next = m_next_page_p.get();
  const u32 got = m_api_p->ImageBufGet(offset, &next, m_page_sz_bytes);
  if (got < m_page_sz_bytes || next != m_next_page_p.get())
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("Image page %llu: ImageBufGet delivered %u of %u bytes",
                         static_cast<unsigned long long>(offset / m_page_sz_bytes), got,
                         m_page_sz_bytes)
              .c_str());
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = next;
  return 0;
}

bool BBMgr_SamMS::FailSocket(u32 s) {
  m_api_p->LogWrite(hostif::Format("Number of bad blocks exceeds maximum on dut%d",
                                   static_cast<int>(SocketNumChange(s + 1)))
                        .c_str());
  return bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1);
}

bool BBMgr_SamMS::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return true;
  RequireReady();
  bool stop = false;
  const u32 floor = m_dev_blocks - m_blk_bad_max - 2;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    SmFix& f = m_smfix[s];
    const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, s);
    u8* table = f.table_p.get();
    f.tableBlock = 0;
    f.fixCount = 0;
    std::memset(table, 0xFF, m_table_bytes);

    // The table block: the topmost good block, passing over bad ones down to `floor`.
    u32 t = m_dev_blocks - 1;
    while (t > floor && list.Contains(t)) {
      ++f.fixCount;
      --t;
    }
    f.tableBlock = t;
    if (f.fixCount >= m_blk_bad_max) {
      if (FailSocket(s)) stop = true;
      continue;
    }

    // Replacements from below the table block downwards (a 16-bit counter).
    u16 r = static_cast<u16>(f.tableBlock - 1);
    u32 next_bad = 0;  // list position of the next listed block
    for (u32 l = 0; l < m_dev_blocks; ++l) {
      while (next_bad < list.size() && list[next_bad].blockNum < l) ++next_bad;
      u16 entry = 0xFFFF;
      if (next_bad < list.size() && list[next_bad].blockNum == l) {
        ++f.fixCount;
        while (list.Contains(r) && f.fixCount <= m_blk_bad_max) {
          ++f.fixCount;
          --r;
        }
        entry = r--;
      }
      store_le16(GetPointerToBlockInBBFI(table, l), entry);
    }
    if (f.fixCount >= m_blk_bad_max && FailSocket(s)) stop = true;
    store_le16(table, static_cast<u16>(f.fixCount));
    // Each full page (its last entry written) gets the header's spare bytes and the code of the
    // 512 bytes before them, once the table, its count included, is complete: the code covers
    // the bytes the page is programmed with.
    const u64 full_pages = (u64{m_dev_blocks} + 1) / m_page_size;
    for (u64 j = 0; j < full_pages; ++j) {
      u8* spare = table + SpareOffset(static_cast<u32>(j));
      std::memcpy(spare, m_hdr_spare_p.get(), m_spare_bytes);
      make_ecc_512(spare - 512);
      std::memcpy(spare + kEccAt, ecc_gen, 3);
    }
  }
  return stop;
}

BBM_SCHEME(BBMgr_SamMS, "Samsung Windows CE style", 16, "BBMgr_SamMS");
