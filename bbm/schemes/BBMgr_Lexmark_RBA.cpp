#include "bbm/schemes/BBMgr_Lexmark_RBA.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "bbm/ecc/lexmark_ecc.h"
#include "bbm/kit/bad_list.h"
#include "bbm/kit/field_fit.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"

namespace {

constexpr u32 kNoBlock = 0xFFFFFFFFu;
constexpr u32 kEntriesAt = 176;    // first entry in the header image
constexpr u32 kEntryMax = 0xFFFF;  // an entry's blocks are 16 bits wide
// The header fields the table's page 0 carries: (offset, bytes).
constexpr std::pair<u32, u32> kHeaderFields[] = {{68, 12}, {104, 8}, {132, 4}};

}  // namespace

BBMgrLexmarkRBA::BBMgrLexmarkRBA(BBM_CTOR_PARAMS)
    : BadBlockMgr(BBM_CTOR_ARGS), m_RbaBlocks(m_blk_bad_max), m_RbaNext(m_dev_blocks) {
  LM_Phapi::fc_printf("BBMgrLexmarkRBA: ctor\n");
}

BBM_SCHEME_DTOR(BBMgrLexmarkRBA)

void BBMgrLexmarkRBA::StoreField(u8* at, u32 x, u32 mode) {
  const u8 b[4] = {static_cast<u8>(x), static_cast<u8>(x >> 8), static_cast<u8>(x >> 16),
                   static_cast<u8>(x >> 24)};
  const u8 order2[4] = {0, 1, 2, 3}, order1[4] = {2, 3, 0, 1}, order0[4] = {3, 2, 1, 0};
  const u8* order = mode == 2 ? order2 : mode == 1 ? order1 : order0;
  for (u32 i = 0; i < 4; ++i) at[i] = b[order[i]];
}

u32 BBMgrLexmarkRBA::LoadField(const u8* at, u32 mode) {
  u8 b[4];
  const u8 order2[4] = {0, 1, 2, 3}, order1[4] = {2, 3, 0, 1}, order0[4] = {3, 2, 1, 0};
  const u8* order = mode == 2 ? order2 : mode == 1 ? order1 : order0;
  for (u32 i = 0; i < 4; ++i) b[order[i]] = at[i];
  return u32{b[0]} | u32{b[1]} << 8 | u32{b[2]} << 16 | u32{b[3]} << 24;
}

u32 BBMgrLexmarkRBA::NumBlocksProgGet() {
  return std::min(m_img_blocks, m_dev_blocks - m_RbaBlocks);
}

u32 BBMgrLexmarkRBA::EntryLimit() const {
  const u32 image = (m_page_sz_bytes - kEntriesAt) / 4;
  const u32 page = (m_mainarea_sz_bytes - EntryStart()) / 4;
  return std::min({image, page, kEntriesRead});
}

u32 BBMgrLexmarkRBA::Initialize() {
  BadBlockMgr::Initialize();
  const auto required = [&](const char* name, u32* value) {
    if (!m_api_p->ParamValueGet(name, value))
      Raise(553, __LINE__, kSchemeFile,
            (std::string("Missed Special Feature '") + name + "'").c_str());
  };
  required("Lex: Manufactory ID", &m_manufacturerId);
  required("Lex: Device ID", &m_deviceId);
  required("Lex: Number of Reserved blocks", &m_RbaBlocks);
  if (m_RbaBlocks > m_dev_blocks)
    Raise(553, __LINE__, kSchemeFile,
          "the value of 'Lex: Number of Reserved blocks' is over range!");

  m_api_p->ParamValueGet("Lex: Next Block of Reserved Area", &m_RbaNext);
  m_api_p->ParamValueGet("Lex: Data Swap Mode", &m_dataSwapMode);
  m_api_p->ParamValueGet("Max Error Bits Per Block", &m_maxErrorBitsPerBlock);
  m_api_p->LogWrite(hostif::Format("Only #%d error-bits allowed at maximum per block\n",
                                   static_cast<int>(m_maxErrorBitsPerBlock))
                        .c_str());
  m_api_p->ParamValueGet("No Error Bits Area: Start Block", &m_noErrorBitsStart);
  m_api_p->ParamValueGet("No Error Bits Area: Num Blocks", &m_noErrorBitsCount);
  m_api_p->LogWrite(hostif::Format("#%d Block(s) from #%d DO NOT allow error-bits\n",
                                   static_cast<int>(m_noErrorBitsCount),
                                   static_cast<int>(m_noErrorBitsStart))
                        .c_str());
  // The replacements (the m_RbaBlocks blocks below m_RbaNext) must lie inside the device and
  // above every programmed image block, or they would overwrite image data.
  if (m_RbaNext > m_dev_blocks || u64{m_RbaNext} < u64{NumBlocksProgGet()} + m_RbaBlocks)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("Lex: Next Block of Reserved Area = %u puts the %u replacement blocks "
                         "outside blocks %u to %u",
                         m_RbaNext, m_RbaBlocks, NumBlocksProgGet(), m_dev_blocks - 1)
              .c_str());

  if (m_mainarea_sz_bytes == 512)
    m_tableOffset = 15360;
  else if (m_mainarea_sz_bytes == 2048)
    m_tableOffset = 130048;
  else
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("The replacement table has no page on pages of %u data bytes (512 or "
                         "2048)",
                         m_mainarea_sz_bytes)
              .c_str());
  if (m_pages_per_block <= TablePage())
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("The replacement table page %u lies past the %u pages of a block",
                         TablePage(), m_pages_per_block)
              .c_str());
  // The header's block and device sizes are 32-bit fields, the entries' blocks 16-bit ones: a
  // device whose size they cannot hold has no table, nor has one whose first replacement (the
  // block below "Lex: Next Block of Reserved Area", taken by every socket that lists a block)
  // lies past them.
  if (u64{m_dev_blocks} * m_page_size * m_pages_per_block > 0xFFFFFFFFu)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("The replacement table cannot give the size of a device of %u blocks "
                         "of %u pages",
                         m_dev_blocks, m_pages_per_block)
              .c_str());
  if (m_RbaBlocks > 0 && m_RbaNext - 1 > kEntryMax)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("Lex: Next Block of Reserved Area = %u puts replacement blocks past "
                         "block %u, which the table's 16-bit entries cannot name",
                         m_RbaNext, kEntryMax)
              .c_str());
  if (m_spare_sz_bytes < (m_mainarea_sz_bytes == 512 ? 16u : 48u))
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("The table codes do not fit a spare area of %u bytes", m_spare_sz_bytes)
              .c_str());

  for (u32 b = m_dev_blocks - m_RbaBlocks; b < m_dev_blocks; ++b) m_api_p->BlockSelect(1, b, 0);
  m_api_p->BlockSelectDone();

  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_replacement[s].Alloc(m_api_p, std::max<u32>(m_RbaBlocks, 1)) ||
        !m_rbaHeaderBuf[s].Alloc(m_api_p, m_page_sz_bytes))
      Raise(553, __LINE__, kSchemeFile, "No Enough memory allocated\n");
    if (m_pageBuf[s].empty() && !m_pageBuf[s].Alloc(m_api_p, m_page_sz_bytes))
      Raise(553, __LINE__, kSchemeFile, "No Enough memory allocated\n");
    m_rbaHeaderBuf[s].FillBytes(0xFF);
    m_entries[s] = 0;
    m_mapped[s] = false;
  }
  if (m_BadBlockInfo_p.empty() && !m_BadBlockInfo_p.Alloc(m_api_p, m_dev_blocks))
    ExcErrorMsg(32, __LINE__, kSchemeFile, "assert failed: m_BadBlockInfo_p");
  m_BadBlockInfo_p.FillBytes(0);
  return 0;
}

bool BBMgrLexmarkRBA::BB_InitialHandleBBMark() {
  for (u32& f : m_tableFound) f = kNoBlock;
  m_BadBlockInfo_p.FillBytes(0);
  return true;
}

int BBMgrLexmarkRBA::BB_TableQueryPage(int index, int& block, int& page) {
  if (index != 0) return 0;
  block = 0;
  page = static_cast<int>(TablePage());
  return 1;
}

bool BBMgrLexmarkRBA::BB_TableAnalyzeResult(int index, u16** pages) {
  if (index != 0) return false;
  const u32 active = ActiveDUTMaskGet();
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!(active & (1u << s)) || !pages[s]) continue;
    // The page as plain bytes in bus order, in the page buffer; the entries found go to the
    // header image (reading and writing one buffer would read entries already overwritten).
    u8* page = m_pageBuf[s].get();
    std::memset(page, 0xFF, m_page_sz_bytes);
    BBTable_Flexmemcpy(page, reinterpret_cast<u8*>(pages[s]), m_page_size + m_spare_size, 0);
    BBMgr_SwapEndian(page, 0, nullptr, 0);
    // A fully erased page is a device without a table: its bad blocks come from the marks.
    if (std::all_of(page, page + m_page_sz_bytes, [](u8 b) { return b == 0xFF; })) continue;
    m_rbaHeaderBuf[s].FillBytes(0xFF);
    for (u32 j = 0; j < kEntriesRead; ++j) {
      const u8* e = page + EntryStart() + 4 * j;
      // Each entry in the byte order it was written: the bad block in the upper half.
      const u32 block = LoadField(e, m_dataSwapMode) >> 16;
      if (block == 0xFFFF || block >= m_dev_blocks) continue;
      std::memcpy(m_rbaHeaderBuf[s].get() + kEntriesAt + 4 * j, e, 4);
      m_BadBlockInfo_p[block] = static_cast<u8>(m_BadBlockInfo_p[block] | (1u << s));
    }
    m_tableFound[s] = 0;
  }
  return true;
}

bool BBMgrLexmarkRBA::BB_GetBadBlockInfo(u8* info) {
  if (!info) return false;
  const u32 active = ActiveDUTMaskGet();
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
    if ((active & (1u << s)) && m_tableFound[s] == kNoBlock) return false;
  std::memcpy(info, m_BadBlockInfo_p.get(), m_dev_blocks);
  return true;
}

u32 BBMgrLexmarkRBA::ErrorBitsAllowedPerSector(int block) {
  const s64 start = static_cast<s32>(m_noErrorBitsStart);
  const s64 count = static_cast<s32>(m_noErrorBitsCount);
  if (start <= block && block < start + count) return 0;
  return ErrorBitsAllowedPerPage(block);
}

bool BBMgrLexmarkRBA::FailSocket(u32 s, const std::string& text) {
  m_api_p->LogWrite(text.c_str());
  return bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1);
}

bool BBMgrLexmarkRBA::BadBlocksReadNotify() {
  bool r = BadBlockMgr::BadBlocksReadNotify();
  if (r) return r;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, s);
    const u32 n = list.size();
    m_entries[s] = 0;
    m_mapped[s] = false;
    if (n > m_RbaBlocks) {
      if (FailSocket(s,
                     hostif::Format("Found too many bad blocks: %d, on DUT%d, max allowed is "
                                    "%d \n",
                                    static_cast<int>(n), static_cast<int>(SocketNumChange(s + 1)),
                                    static_cast<int>(m_RbaBlocks))))
        r = true;
      continue;
    }
    if (n > EntryLimit()) {
      if (FailSocket(s, hostif::Format("The replacement table holds %u blocks; DUT%d lists %u \n",
                                       EntryLimit(), SocketNumChange(s + 1), n)))
        r = true;
      continue;
    }
    for (u32 j = 0; j < n; ++j) {
      u32 below = 0;
      for (const BadBlkTable& e : list) below += e.blockNum <= list[j].blockNum;
      m_replacement[s][j] = m_RbaNext - below;
    }
    // The entries hold their blocks in 16 bits (Initialize keeps the replacements below
    // 65536), and the read-back takes a bad block of 0xFFFF for an erased slot: a socket
    // listing a block past 65534 fails, and its listed blocks get no place.
    bool unfit = false;
    if (bbm::kit::FailUnfitList(*this, s, kEntryMax - 1, 16, unfit)) r = true;
    if (unfit) continue;
    u8* h = m_rbaHeaderBuf[s].get();
    std::memset(h, 0xFF, m_page_sz_bytes);
    const u32 mode = m_dataSwapMode;
    StoreField(h + 68, m_manufacturerId + 256 * m_deviceId, mode);
    StoreField(h + 72, m_page_size * m_pages_per_block, mode);
    StoreField(h + 76, m_dev_blocks * m_page_size * m_pages_per_block, mode);
    StoreField(h + 104, m_blk_bad_max, mode);
    StoreField(h + 108, m_tableOffset, mode);
    StoreField(h + 132, m_mainarea_sz_bytes, mode);
    for (u32 j = 0; j < n; ++j)
      StoreField(h + kEntriesAt + 4 * j, 65536 * list[j].blockNum + m_replacement[s][j], mode);
    m_entries[s] = n;
    m_mapped[s] = true;
  }
  return r;
}

void BBMgrLexmarkRBA::BlockNumTranslate(u32 blk, u32* phys, u32 first) {
  (void)first;
  u32 unmapped = 0;  // sockets failed at the scan: their list got no replacements
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, s);
    u32 b = blk;
    // A chain is at most one step per listed block (it descends through the reserved area).
    for (u32 k = 0, steps = 0; k < list.size() && steps <= list.size();) {
      if (list[k].blockNum != b) {
        ++k;
        continue;
      }
      if (!m_mapped[s]) {
        b = kNoBlock;
        unmapped |= 1u << s;
        break;
      }
      b = m_replacement[s][k];
      k = 0;
      ++steps;
    }
    phys[s] = b;
  }
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
    if (!(unmapped & (1u << s)) && phys[s] >= m_dev_blocks)
      Raise(40, __LINE__, kSchemeFile, nullptr);
}

void BBMgrLexmarkRBA::WriteCode(u8* page, u32 from, u32 spareAt) const {
  u8 input[512];
  for (u32 i = 0; i < 512; i += 4)
    for (u32 k = 0; k < 4; ++k) input[i + k] = page[from + i + 3 - k];
  u32 w = 0;
  u8 crc = 0;
  GenerateECCandCRC_512(input, &w, &crc);
  u8* spare = page + m_mainarea_sz_bytes + spareAt;
  spare[0] = 0x00;
  for (u32 i = 0; i < 3; ++i) spare[1 + i] = crc;
  for (u32 i = 0; i < 3; ++i) store_le32(spare + 4 + 4 * i, w);
}

int BBMgrLexmarkRBA::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                 ImagePageInfo& info) {
  if (blk >= NumBlocksProgGet() || page >= m_pages_per_block)
    Raise(40, __LINE__, kSchemeFile, nullptr);
  mode = common;
  const int result = BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  if (blk != 0 || (page != 0 && page != TablePage())) return result;
  const u8* image = data[0];
  mode = per_socket;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (m_pageBuf[s].empty() && !m_pageBuf[s].Alloc(m_api_p, m_page_sz_bytes))
      Raise(553, __LINE__, kSchemeFile, "No Enough memory allocated\n");
    u8* out = m_pageBuf[s].get();
    if (image)
      std::memcpy(out, image, m_page_sz_bytes);
    else
      std::memset(out, 0xFF, m_page_sz_bytes);
    const u8* h = m_rbaHeaderBuf[s].get();
    if (page == 0) {
      for (auto [at, bytes] : kHeaderFields) std::memcpy(out + at, h + at, bytes);
      WriteCode(out, 0, 0);
    } else {
      // The read-back takes every entry slot it covers that is not erased: the slots past the
      // listed blocks are erased here, or image bytes left in them would read back as bad blocks.
      std::memset(out + EntryStart(), 0xFF, 4 * kEntriesRead);
      std::memcpy(out + EntryStart(), h + kEntriesAt, 4 * m_entries[s]);
      WriteCode(out, EntryStart(), m_mainarea_sz_bytes == 512 ? 0 : 32);
    }
    data[s] = out;
  }
  return result;
}

BBM_SCHEME(BBMgrLexmarkRBA, "Lexmark RBA style", 222, "BBMgr_Lexmark_RBA");
