#include "bbm/schemes/BBMgr_Skip_BBT.h"

#include <algorithm>
#include <cstring>

#include "bbm/kit/bad_list.h"
#include "bbm/kit/block_select.h"
#include "hostif/format.h"

u32 BBMgr_Skip_BBT::Initialize() {
  BadBlockMgr::Initialize();
  // Entries are 16-bit block numbers, all of them in block 0.
  if (m_blk_bad_max >= m_dev_blocks)
    Raise(553, __LINE__, kSchemeFile, "Skip BBT: the bad block allowance leaves no block mapped");
  if (m_dev_blocks > 0x10000u)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("Skip BBT: %u blocks do not fit 16-bit table entries", m_dev_blocks)
              .c_str());
  m_mappedBlocks = m_dev_blocks - m_blk_bad_max;
  if (EntriesPerPage() == 0 || LastTablePage() >= m_pages_per_block)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("Skip BBT: a table of %u entries does not fit the %u pages of block 0",
                         m_mappedBlocks, m_pages_per_block)
              .c_str());

  // The whole 32-bit value: an end at or past the device takes no block out (a device of
  // 65536 blocks has its default end 65536, which 16 bits would make block 0).
  m_specialEnd = m_dev_blocks;
  m_api_p->ParamValueGet("Special partition end block", &m_specialEnd);
  bbm::kit::SelectAscending(m_api_p, 1, m_specialEnd, m_dev_blocks, 0);
  m_api_p->BlockSelect(1, 0, 1);
  m_api_p->BlockSelectDone();

  if (!bbm::kit::AllocPageBuffers(m_bbtTable, m_api_p, 2 * m_mappedBlocks + 2, 0xFF) ||
      !bbm::kit::AllocPageBuffers(m_pageBuf, m_api_p, m_page_sz_bytes + 100, 0xFF))
    Raise(553, __LINE__, kSchemeFile, "Allocation of BBT buffers Failed.");
  return 0;
}

bool BBMgr_Skip_BBT::BadBlocksReadNotify() {
  const bool stop = BadBlockMgr::BadBlocksReadNotify();
  BuildTables();
  return stop;
}

int BBMgr_Skip_BBT::mapblock() {
  BuildTables();
  return 1;
}

// Entry n is the skip walk's block for image block n: the (n+1)-th good block, found by one
// merge of the ascending list (the order the scan reports bad blocks in).
void BBMgr_Skip_BBT::BuildTables() {
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    u8* table = m_bbtTable[s].get();
    if (!table || m_bbtTable[s].size() < 2 * m_mappedBlocks) continue;
    const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, s);
    u32 k = 0;
    u32 p = 0;
    for (u32 n = 0; n < m_mappedBlocks; ++n, ++p) {
      while (k < list.size() && list[k].blockNum <= p) {
        if (list[k].blockNum == p) ++p;
        ++k;
      }
      store_be16(table + 2 * n, static_cast<u16>(p));
    }
  }
}

int BBMgr_Skip_BBT::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  mode = common;
  if (blk != 0) return 0;
  mode = per_socket;
  const u32 perPage = EntriesPerPage();
  const u32 last = LastTablePage();
  // Entries on this page: E on the pages before L, the rest (m_mappedBlocks mod E) on L.
  const u32 entries = page < last ? perPage : page == last ? m_mappedBlocks - last * perPage : 0;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    u8* buf = m_pageBuf[s].get();
    data[s] = buf;
    if (!buf) continue;
    std::memset(buf, 0xFF, m_pageBuf[s].size());
    if (entries) std::memcpy(buf, m_bbtTable[s].get() + 2 * page * perPage, 2 * entries);
  }
  return 0;
}

BBM_SCHEME(BBMgr_Skip_BBT, "Skip BBT", 247, "BBMgr_Skip_BBT");
