#include "bbm/schemes/BBMgr_Skip_BBT_with_7ByteECC.h"

#include <algorithm>
#include <cstring>

#include "bbm/ecc/bch_parity.h"
#include "bbm/kit/bad_list.h"
#include "bbm/kit/bus_words.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"
#include "hw/lm_phapi.h"

namespace {

constexpr u32 kMaxParityData = 520;
constexpr u32 kParity = 520;         // parity of bytes 0 .. 519
constexpr u32 kSecondParity = 1041;  // parity of bytes 528 .. 1039
constexpr u32 kSecondCovered = 512;
constexpr u8 kBootMarker = 0xC9;

void Put16(u8* p, u32 v) {
  p[0] = static_cast<u8>(v);
  p[1] = static_cast<u8>(v >> 8);
}

}  // namespace

BBMgr_SkipWithBBT7ByteECC::BBMgr_SkipWithBBT7ByteECC(BBM_CTOR_PARAMS) : BBMgr_Skip(BBM_CTOR_ARGS) {
  LM_Phapi::fc_printf("BBMgr_SkipWithBBT7ByteECC: Ctor\n");
}

BBMgr_SkipWithBBT7ByteECC::~BBMgr_SkipWithBBT7ByteECC() {
  LM_Phapi::fc_printf("BBMgr_SkipWithBBT7ByteECC: dtor\n");
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    m_page_buf[s].reset();
    m_bbt_read_page[s].reset();
  }
  m_bb_flags.reset();
}

int BBMgr_SkipWithBBT7ByteECC::ecc_caculator(const u8* data, u32 length, u8* parity) {
  if (length > kMaxParityData) return -1;
  BchParityMsbLeft(13, 4, data, length, parity);
  return 0;
}

u32 BBMgr_SkipWithBBT7ByteECC::Initialize() {
  BadBlockMgr::Initialize();
  if (m_dev_word_size != 1) Raise(553, __LINE__, kSchemeFile, "Current only support 8 bit device.");
  if (m_page_size != 2048 || m_spare_size != 64)
    Raise(553, __LINE__, kSchemeFile, "Current only support 2048+64 8bit.");
  // The boot pages point at logical block 1 as a page number of 64-page blocks.
  if (m_pages_per_block != 64)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("%u pages per block: the boot pages address blocks of 64 pages",
                         m_pages_per_block)
              .c_str());
  if (!m_bb_flags.Alloc(m_api_p, m_dev_blocks))
    Raise(553, __LINE__, kSchemeFile, "Malloc is not successful.");
  m_bb_flags.FillBytes(0);
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if ((m_page_buf[s].empty() && !m_page_buf[s].Alloc(m_api_p, m_page_sz_bytes)) ||
        (m_bbt_read_page[s].empty() && !m_bbt_read_page[s].Alloc(m_api_p, m_page_sz_bytes)))
      Raise(553, __LINE__, kSchemeFile, "Malloc is not successful.\n");
    m_page_buf[s].FillBytes(0xFF);
    m_bbt_read_page[s].FillBytes(0xFF);
  }
  return 0;
}

void BBMgr_SkipWithBBT7ByteECC::BlockNumTranslate(u32 logical, u32* phys) {
  BlockNumTranslate_Skip(logical, phys, 0);
}

u32 BBMgr_SkipWithBBT7ByteECC::NumBlocksProgGet() {
  const u32 active = ActiveSockets();
  u32 most = 0;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
    if (active & (1u << s)) most = std::max(most, m_bb_count[s]);
  return std::min(m_img_blocks, m_dev_blocks - std::min(most, m_dev_blocks));
}

bool BBMgr_SkipWithBBT7ByteECC::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return true;
  // The whole device is laid out; the blocks past a socket's good ones have no place, so an
  // image reaching them is refused here rather than cut short.
  UserDataSizeCheck(u64{NumBlocksProgGet()} * m_pages_per_block * m_page_sz_bytes);
  bool stop = false;
  const u32 active = ActiveSockets();
  u32 table[MAX_SOCKET_NUM];
  const u32 past = bbm::kit::SkipTranslate(*this, 3, table, 0);
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!(active & (1u << s))) continue;
    const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, s);
    const u32 listed = list.size() - (list.size() && list[0].blockNum == 0 ? 1 : 0);
    const char* why = nullptr;
    // Logical block 3 lies past the 8-bit block numbers of the boot page (or the device).
    if (table[s] > 255 || (past & (1u << s)))
      why = "Bad block table block beyond block 255 on DUT%d \n";
    else if (listed > kTableEntries)
      why = "Too many bad blocks for the bad block table on DUT%d \n";
    if (!why) continue;
    m_api_p->LogWrite(hostif::Format(why, static_cast<int>(SocketNumChange(s + 1))).c_str());
    if (bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1)) stop = true;
  }
  return stop;
}

int BBMgr_SkipWithBBT7ByteECC::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                           ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  mode = common;
  int patched = 0;
  if (blk <= 1)
    patched = CreateBootPage(blk, page, data);
  else if (blk <= 3)
    patched = CreateBBTablePage(blk, page, data);
  if (patched) mode = per_socket;
  return 0;
}

int BBMgr_SkipWithBBT7ByteECC::CreateBootPage(u32 block, u32 page, u8** data) {
  (void)block;
  u32 p1[MAX_SOCKET_NUM], p2[MAX_SOCKET_NUM], p3[MAX_SOCKET_NUM];
  BlockNumTranslate(1, p1);
  BlockNumTranslate(2, p2);
  BlockNumTranslate(3, p3);
  const u8* image = data[0];
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    u8* buf = m_page_buf[s].get();
    std::memcpy(buf, image, m_page_sz_bytes);
    if (page < 8) {
      const u32 at = p1[s] * 64;
      buf[514] = static_cast<u8>(at);
      buf[515] = static_cast<u8>(at >> 8);
      buf[516] = static_cast<u8>(at >> 16);
    }
    buf[517] = static_cast<u8>(p2[s]);
    buf[518] = static_cast<u8>(p3[s]);
    data[s] = const_cast<u8*>(image);
    if (std::memcmp(buf + 514, image + 514, 5) == 0) continue;
    u8* ecc = m_boot_page_ecc[page < 64 ? page : 63];
    ecc_caculator(buf, kParity, ecc);
    std::memcpy(buf + kParity, ecc, 7);
    data[s] = buf;
  }
  return 1;
}

int BBMgr_SkipWithBBT7ByteECC::CreateBBTablePage(u32 block, u32 page, u8** data) {
  if (page != 0) return 0;
  u32 other[MAX_SOCKET_NUM];
  BlockNumTranslate(block == 2 ? 3 : 2, other);
  const u8* image = data[0];
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    u8* buf = m_page_buf[s].get();
    std::memcpy(buf, image, m_page_sz_bytes);
    Put16(buf + 514, other[s]);
    u32 pos = 0;
    u32 written = 0;
    for (const auto& e : bbm::kit::BadList::Of(*this, s)) {
      if (e.blockNum == 0 || e.blockNum >= m_dev_blocks) continue;
      if (pos == kListBytes) pos = kSecondRun;
      // Past bytes 1022-1023 the reader stops (such sockets were failed).
      if (pos >= kSecondRunEnd) break;
      Put16(buf + pos, e.blockNum);
      pos += 2;
      ++written;
    }
    data[s] = const_cast<u8*>(image);
    if (std::memcmp(buf + 514, image + 514, 2) != 0 || written > 0) {
      ecc_caculator(buf, kParity, buf + kParity);
      data[s] = buf;
    }
    if (pos > kListBytes) {
      ecc_caculator(buf + kSecondRun, kSecondCovered, buf + kSecondParity);
      data[s] = buf;
    }
  }
  return 1;
}

int BBMgr_SkipWithBBT7ByteECC::BB_TableQueryPage(int index, int& block, int& page) {
  if (index < 0 || index > 4) return 0;
  block = index == 0 ? 0 : m_bbt_read_block[index - 1];
  page = 0;
  return 1;
}

bool BBMgr_SkipWithBBT7ByteECC::BB_TableAnalyzeResult(int index, u16** pages) {
  if (index < 0 || index > 4) return false;
  if (index == 0) {
    // A new read-back: the blocks listed by an earlier one are forgotten.
    m_bb_flags.FillBytes(0);
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
      m_bbt_read_block[s] = 2;
      if (bbm::kit::BusByte(pages[s], 512) == kBootMarker)
        m_bbt_read_block[s] = bbm::kit::BusByte(pages[s], 517);
    }
    return true;
  }
  const u32 s = static_cast<u32>(index - 1);
  if (m_bbt_read_page[s].empty()) return false;  // before Initialize
  std::memcpy(m_bbt_read_page[s].get(), pages[s], m_bbt_read_page[s].bytes());
  if (index == 4) return BBT_PageAnalyzeResult();
  return true;
}

bool BBMgr_SkipWithBBT7ByteECC::BBT_PageAnalyzeResult() {
  std::memset(m_bbt_found, 0, sizeof m_bbt_found);
  m_bbt_mask = 0;
  const u32 active = ActiveSockets();
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!(active & (1u << s))) continue;
    const u16* page = m_bbt_read_page[s].get();
    if (bbm::kit::BusByte(page, 512) != 0xBB || bbm::kit::BusByte(page, 513) != 0xFF) continue;
    m_bbt_found[s] = 1;
    m_bbt_mask |= static_cast<u8>(1u << s);
    // The list as the writer lays it: bytes 0 .. 511, then from byte 528 up to 1023.
    for (u32 pos = 0; pos < kSecondRunEnd; pos += 2) {
      if (pos == kListBytes) pos = kSecondRun;
      const u32 b = bbm::kit::BusByte(page, pos) | u32{bbm::kit::BusByte(page, pos + 1)} << 8;
      if (b == 0xFFFF || b >= m_dev_blocks) break;
      m_bb_flags[b] |= static_cast<u8>(1u << s);
    }
  }
  return true;
}

bool BBMgr_SkipWithBBT7ByteECC::BB_GetBadBlockInfo(u8* info) {
  if (m_bbt_mask == 0) return false;
  if (ActiveSockets() == m_bbt_mask) {
    std::memcpy(info, m_bb_flags.get(), m_dev_blocks);
    return true;
  }
  constexpr const char* kMixed = "Can not put new device and programmed device together!\n";
  m_api_p->LogWrite(kMixed);
  Raise(553, __LINE__, kSchemeFile, kMixed);
}

BBM_SCHEME(BBMgr_SkipWithBBT7ByteECC, "Skip BBT With 7ByteECC", 305,
           "BBMgr_Skip_BBT_with_7ByteECC");
