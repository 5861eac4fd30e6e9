#include "bbm/schemes/BBMgr_MTK_WSP.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "bbm/ecc/wsp_parity.h"
#include "bbm/kit/bad_list.h"
#include "bbm/kit/block_select.h"
#include "bbm/kit/socket_fail.h"
#include "bbm/kit/spare_layout.h"
#include "hostif/format.h"
#include "hw/lm_phapi.h"

namespace {

int AsInt(u64 v) { return static_cast<int>(static_cast<u32>(v)); }

constexpr u32 kParityBytes = 2048;  // data bytes the parity covers
constexpr u32 kParitySpare = 64;    // spare bytes it reaches
constexpr u32 kParityAt[8] = {8, 12, 24, 28, 40, 44, 56, 60};

}  // namespace

BBMgr_MTK_WSP::BBMgr_MTK_WSP(BBM_CTOR_PARAMS) : BadBlockMgr(BBM_CTOR_ARGS) {
  LM_Phapi::fc_printf("BBMgr_MTK_WSP::ctor\n");
}

BBMgr_MTK_WSP::~BBMgr_MTK_WSP() {
  LM_Phapi::fc_printf("BBMgr_MTK_WSP: dtor\n");
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    m_bbtBuf[s].reset();
    m_bitMaskBuf[s].reset();
    m_pageBuf[s].reset();
  }
}

u32 BBMgr_MTK_WSP::TablePages() const {
  const u32 h = m_mainarea_sz_bytes / 2;
  return h ? static_cast<u32>((u64{m_usBBTSize} + h - 1) / h) : 0;
}

u32 BBMgr_MTK_WSP::Initialize() {
  SFValueGetPrivate("Bad Block Table Size", &m_usBBTSize, __LINE__, kSchemeFile);
  SFValueGetPrivate("Bit Mask Table Size", &m_usBitMaskSize, __LINE__, kSchemeFile);
  LM_Phapi::fc_printf("m_usBBTSize = %d\n", AsInt(m_usBBTSize));
  LM_Phapi::fc_printf("m_usBitMaskSize = %d\n", AsInt(m_usBitMaskSize));
  if (m_img_blocks > m_dev_blocks)
    Raise(553, __LINE__, kSchemeFile, "Image blks exceed device blks");
  if (m_dev_blocks == 0) Raise(553, __LINE__, kSchemeFile, "UBA area exceeds device size.");
  if (u64{m_usBBTSize} + 2 == m_dev_blocks)
    Raise(553, __LINE__, kSchemeFile, "UBA start block is in RBA area.");
  // The reserved area and the two templates must leave user blocks in the device and the image.
  if (u64{m_usBBTSize} + 2 >= m_dev_blocks || u64{m_usBBTSize} + 2 >= m_img_blocks)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("Bad Block Table Size = %u leaves no user blocks in a device of %u "
                         "blocks and an image of %u",
                         m_usBBTSize, m_dev_blocks, m_img_blocks)
              .c_str());
  m_RbaBlocks = m_usBBTSize + 2;
  m_RbaStart = m_dev_blocks - m_RbaBlocks;
  m_blk_bad_max = m_usBBTSize;
  BadBlockMgr::Initialize();

  m_pageBytes = static_cast<u32>(m_dev_word_size) * (m_page_size + m_spare_size);
  // The table's pages 4 .. 3 + u must lie in the block; the parity of a large page covers 2048
  // data bytes and reaches spare byte 63.
  if (u64{4} + TablePages() > m_pages_per_block)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("Bad Block Table Size = %u needs %u table pages from page 4, a block "
                         "has %u pages",
                         m_usBBTSize, TablePages(), m_pages_per_block)
              .c_str());
  if (m_page_size > 512 && (m_mainarea_sz_bytes < kParityBytes || m_spare_sz_bytes < kParitySpare))
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("WSP table parity needs 2048 data and 64 spare bytes, the page has %u "
                         "and %u",
                         m_mainarea_sz_bytes, m_spare_sz_bytes)
              .c_str());
  if (!bbm::kit::AllocPageBuffers(m_bbtBuf, m_api_p, std::max(m_usBBTSize, 1u), 0xFF) ||
      !bbm::kit::AllocPageBuffers(m_bitMaskBuf, m_api_p, std::max(m_usBitMaskSize, 1u), 0xFF) ||
      !bbm::kit::AllocPageBuffers(m_pageBuf, m_api_p, m_pageBytes, 0xFF))
    Raise(553, __LINE__, kSchemeFile, "WSP: no memory for the table buffers");
  m_UserBlocks = m_img_blocks - m_RbaBlocks;

  bbm::kit::SelectAscending(m_api_p, 1, m_RbaStart, m_dev_blocks - 2, 0);
  m_api_p->BlockSelect(1, m_dev_blocks - 2, 1);
  m_api_p->BlockSelect(1, m_dev_blocks - 1, 1);
  m_api_p->BlockSelectDone();
  return 0;
}

u32 BBMgr_MTK_WSP::NumWordsProgPerPageGet(u32 blk, u32 page) {
  (void)page;
  return m_prog_spare || blk >= m_UserBlocks ? m_page_size + m_spare_size : m_page_size;
}

u32 BBMgr_MTK_WSP::NumWordsReadPerPageGet(u32 blk, u32 page) {
  (void)blk;
  (void)page;
  return m_prog_spare == 1 ? m_page_size + m_spare_size : m_page_size;
}

bool BBMgr_MTK_WSP::BadBlocksReadNotify() {
  bool r = BadBlockMgr::BadBlocksReadNotify();
  if (!r) r = CalculateReplacementBlks();
  return r;
}

bool BBMgr_MTK_WSP::CalculateReplacementBlks() {
  bool result = false;
  const auto fail = [&](u32 s, const std::string& text) {
    m_api_p->LogWrite(text.c_str());
    if (bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1)) result = true;
  };
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    const int d = AsInt(s + 1);
    BadBlkTable* entries = m_bb_table_p[s];
    const u32 count = m_bb_count[s];
    const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, s);
    // A socket refused below keeps no place for its replaced or table blocks.
    m_tableBlock[s][0] = m_tableBlock[s][1] = 0xFFFFFFFFu;
    for (u32 i = 0; i < count; ++i) entries[i].replBlock = 0xFFFFFFFFu;
    if (m_blk_bad_max < count) {
      fail(s, hostif::Format("Reserved block array too small, need:%d blocks on DUT%d \n",
                             AsInt(count), d));
      continue;
    }
    // The tables hold m_usBBTSize / 2 entries and 8 x m_usBitMaskSize blocks; page 3 holds a
    // page of bit mask.
    u32 user = 0;
    u32 beyond = 0xFFFFFFFFu;
    for (const auto& e : list) {
      if (e.blockNum >= m_RbaStart) continue;
      ++user;
      if (e.blockNum / 8 >= m_usBitMaskSize && beyond == 0xFFFFFFFFu) beyond = e.blockNum;
    }
    if (user > m_usBBTSize / 2) {
      fail(s, hostif::Format("Bad block Table holds %d entries, %d bad blocks on DUT%d \n",
                             AsInt(m_usBBTSize / 2), AsInt(user), d));
      continue;
    }
    if (beyond != 0xFFFFFFFFu) {
      fail(s, hostif::Format("Bit Mask Table of %d bytes does not cover bad block %d on DUT%d \n",
                             AsInt(m_usBitMaskSize), AsInt(beyond), d));
      continue;
    }
    if (m_usBitMaskSize > m_pageBytes) {
      fail(s, hostif::Format("Bit Mask Table of %d bytes does not fit a page of %d bytes on "
                             "DUT%d \n",
                             AsInt(m_usBitMaskSize), AsInt(m_pageBytes), d));
      continue;
    }
    u8* mask = m_bitMaskBuf[s].get();
    m_bitMaskBuf[s].FillBytes(0xFF);
    u32 t = m_dev_blocks - 1;
    while (t > 0 && list.Contains(t)) --t;
    m_tableBlock[s][0] = t;
    t = t > 0 ? t - 1 : 0;
    while (t > 0 && list.Contains(t)) --t;
    m_tableBlock[s][1] = t;

    u32 c = m_RbaStart;
    for (u32 i = 0; i < count; ++i) {
      const u32 b = entries[i].blockNum;
      if (b >= m_RbaStart) {
        entries[i].replBlock = b;
        continue;
      }
      while (list.Contains(c)) ++c;
      entries[i].replBlock = c;
      mask[b / 8] = static_cast<u8>(mask[b / 8] & ~(1u << (b % 8)));
      ++c;
    }
    m_nextReplacement[s] = c;
    if (c - 1 < m_tableBlock[s][1]) {
      u8* bbt = m_bbtBuf[s].get();
      m_bbtBuf[s].FillBytes(0xFF);
      u32 k = 0;
      for (const auto& e : list) {
        if (e.blockNum >= m_RbaStart) continue;
        bbt[k++] = static_cast<u8>(e.blockNum);
        bbt[k++] = static_cast<u8>(e.blockNum >> 8);
      }
    } else {
      fail(s,
           hostif::Format("Bad block Table overflow : %d bad blocks on DUT%d \n", AsInt(count), d));
    }
  }
  return result;
}

void BBMgr_MTK_WSP::BlockNumTranslate(u32 blk, u32* phys) {
  if (blk >= m_dev_blocks) Raise(40, __LINE__, kSchemeFile);
  if (blk < m_UserBlocks) {
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
      phys[s] = blk;
      if (const BadBlkTable* e = bbm::kit::BadList::Of(*this, s).Find(blk)) phys[s] = e->replBlock;
    }
    return;
  }
  // The reserved area between the user blocks and the templates is never programmed; it has
  // no place, so every path passes over it.
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
    phys[s] = IsTableBlock(blk) ? m_tableBlock[s][m_dev_blocks - 1 - blk] : 0xFFFFFFFFu;
}

void BBMgr_MTK_WSP::UpdateECCLargeBlk(const u8* page, u8* spare) {
  for (u32 j = 0; j < 8; ++j)
    bbm::ecc::WspChunkParity(page + bbm::ecc::kWspChunkBytes * j, spare + kParityAt[j]);
}

void BBMgr_MTK_WSP::TablePage(u32 s, u32 page, u8* buf) const {
  if (page == 0) {
    store_le16(buf + 12, static_cast<u16>(m_nextReplacement[s]));
  } else if (page == 3) {
    std::memcpy(buf, m_bitMaskBuf[s].get(), std::min(m_usBitMaskSize, m_pageBytes));
  } else {
    const u32 h = m_mainarea_sz_bytes / 2;
    const u32 k = page - 4;
    const u32 n = std::min(h, m_usBBTSize - k * h);
    std::memcpy(buf, m_bbtBuf[s].get() + k * h, n);
  }
  if (m_page_size > 512) UpdateECCLargeBlk(buf, buf + m_mainarea_sz_bytes);
}

int BBMgr_MTK_WSP::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                               ImagePageInfo& info) {
  if (blk >= m_dev_blocks || page >= m_pages_per_block ||
      (blk >= m_UserBlocks && !IsTableBlock(blk)))
    Raise(40, __LINE__, kSchemeFile);
  if (blk < m_UserBlocks) {
    mode = common;
    return BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  }
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  mode = common;
  if (page != 0 && page != 3 && (page < 4 || page - 4 >= TablePages())) return 0;
  if (page == 3)
    LM_Phapi::fc_printf("Make BitMaskTable : blk = %d, page = %d\n", AsInt(blk), AsInt(page));
  if (page >= 4)
    LM_Phapi::fc_printf("Make BadBlkTable : blk = %d, page = %d\n", AsInt(blk), AsInt(page));
  mode = per_socket;
  const u8* image = data[0];
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    u8* buf = m_pageBuf[s].get();
    m_pageBuf[s].FillBytes(0xFF);
    if (image) std::memcpy(buf, image, m_pageBytes);
    if (m_dev_word_size == 2) bbm::kit::SwapPairs(buf, m_pageBytes);
    TablePage(s, page, buf);
    if (m_dev_word_size == 2) bbm::kit::SwapPairs(buf, m_pageBytes);
    data[s] = buf;
  }
  return 0;
}

BBM_SCHEME(BBMgr_MTK_WSP, "WSP NAND Training", 148, "BBMgr_MTK_WSP");
