#include "bbm/schemes/BBMgr_ST_SKIP_BBT.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "bbm/kit/bad_list.h"
#include "bbm/kit/flash_bbt.h"
#include "bbm/kit/map_lookup.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"
#include "hw/lm_phapi.h"

namespace {

constexpr u32 kMainBytes = 2048;
constexpr u32 kSignaturePage = 2 * Bch18Sector::kStride;  // 2112
constexpr u32 kMaxBlocks = 4 * kMainBytes;                // blocks the bitmap page holds
constexpr char kVendor[] = "STMicroelectronics U-Boot (stm24_0120)";

// Exchanges the two bytes of every pair.
void SwapEndianBuff(u8* p, u32 len) {
  for (u32 i = 0; i + 1 < len; i += 2) std::swap(p[i], p[i + 1]);
}

}  // namespace

BBMgr_ST_SKIP_BBT::BBMgr_ST_SKIP_BBT(BBM_CTOR_PARAMS) : BBMgr_Skip(BBM_CTOR_ARGS), m_code(m_api_p) {
  LM_Phapi::fc_printf("BBMgr_ST_SKIP_BBT: ctor\n");
}

BBM_SCHEME_DTOR(BBMgr_ST_SKIP_BBT)

void BBMgr_ST_SKIP_BBT::BuildSignature(std::vector<u8>& page, bool main) {
  page.assign(m_page_sz_bytes, 0xFF);
  std::memcpy(page.data(), main ? bbm::kit::kBbt0Signature : bbm::kit::k1tbBSignature, 4);
  page[4] = bbm::kit::kFlashBbtVersion;
  std::memset(page.data() + 8, 0x10, 8);
  std::memset(page.data() + 16, 0x20, 4);
  std::memcpy(page.data() + 20, kVendor, sizeof kVendor);  // the text and its 0x00 at 58
  // The parity of the signature sector and of an erased sector, with the product's marks in
  // the upper four bits of each field's last byte (which the code leaves 0).
  u8* first = page.data() + Bch18Sector::kSectorBytes;
  u8* second = page.data() + Bch18Sector::kStride + Bch18Sector::kSectorBytes;
  m_code.Parity(page.data(), first);
  m_code.Parity(page.data() + Bch18Sector::kStride, second);
  first[31] = static_cast<u8>(first[31] | (main ? 0x50 : 0x00));
  second[31] = static_cast<u8>(second[31] | 0x30);
  if (m_dev_word_size == 2) SwapEndianBuff(page.data(), m_page_sz_bytes);
}

u32 BBMgr_ST_SKIP_BBT::Initialize() {
  BadBlockMgr::Initialize();
  LM_Phapi::fc_printf("BBMgr_ST_SKIP_BBT: Initialize\n");
  const u32 d = m_dev_blocks;
  // The signature pages are laid out for 2048 + 64-byte pages, the bitmap for 8192 blocks;
  // the two tables' logical blocks D - R and D - R + 1 must be device blocks.
  if (m_mainarea_sz_bytes != kMainBytes || m_page_sz_bytes < kSignaturePage)
    Raise(553, __LINE__, kSchemeFile, "Page Size is not supported");
  if (d > kMaxBlocks)
    Raise(
        553, __LINE__, kSchemeFile,
        hostif::Format("The bad block table page holds %u blocks, the device has %u", kMaxBlocks, d)
            .c_str());
  if (d < 4 || m_blk_bad_max < 2 || m_blk_bad_max > d - 2)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("A reserve of %u blocks leaves no room for the two table blocks on %u",
                         m_blk_bad_max, d)
              .c_str());
  if (!m_code.Init()) Raise(553, __LINE__, kSchemeFile, "Malloc is not successful.");
  if (m_bBBT_main_sig.empty()) {
    LM_Phapi::fc_printf("BBMgr_ST_SKIP_BBT::Initialize->m_bBBT_main_sig\n");
    BuildSignature(m_bBBT_main_sig, true);
  }
  if (m_bBBT_mirror_sig.empty()) {
    LM_Phapi::fc_printf("BBMgr_ST_SKIP_BBT::Initialize->m_bBBT_mirror_sig\n");
    BuildSignature(m_bBBT_mirror_sig, false);
  }
  if (m_bb_flags.empty()) {
    if (!m_bb_flags.Alloc(m_api_p, d))
      Raise(553, __LINE__, kSchemeFile, "Malloc is not successful.");
    m_bb_flags.FillBytes(0);
  }
  for (u32 s = 0; s < kMaxSockets; ++s) {
    if (m_bbt_page[s].empty()) m_bbt_page[s].assign(m_page_sz_bytes, 0xFF);
    if (m_read_page[s].empty() && !m_read_page[s].Alloc(m_api_p, m_page_sz_bytes))
      Raise(553, __LINE__, kSchemeFile, "Malloc is not successful.");
    m_FoundTableInDevice[s] = false;
  }
  m_mirror_block = d - m_blk_bad_max;
  m_main_block = m_mirror_block + 1;
  m_api_p->BlockSelect(1, m_mirror_block, 1);
  m_api_p->BlockSelect(1, m_main_block, 1);
  m_api_p->BlockSelectDone();
  return 0;
}

u32 BBMgr_ST_SKIP_BBT::NumBlocksProgGet() {
  return std::min(m_img_blocks, m_dev_blocks - m_blk_bad_max + 2);
}

void BBMgr_ST_SKIP_BBT::BlockNumTranslate(u32 logical, u32* phys, u32 start) {
  (void)start;
  if (logical == m_main_block) {
    std::copy(std::begin(m_location_main), std::end(m_location_main), phys);
  } else if (logical == m_mirror_block) {
    std::copy(std::begin(m_location_mirror), std::end(m_location_mirror), phys);
  } else {
    for (u32 s = 0; s < kMaxSockets; ++s) {
      const u64 p = bbm::kit::BadList::Of(*this, s).SkipUp(logical, 0);
      phys[s] = p < bbm::kit::kNoBlock ? static_cast<u32>(p) : bbm::kit::kNoBlock;
    }
  }
}

void BBMgr_ST_SKIP_BBT::MakeSpare(u8* page) {
  LM_Phapi::fc_printf("BBMgr_ST_SKIP_BBT::MakeSpare\n");
  LM_Phapi::fc_printf("BBMgr_ST_SKIP_BBT::CalculateECC\n");
  // Two chunks of the 2048-byte main area, then 0xFF up to the page's end.
  m_code.SectorPage(page, kMainBytes / Bch18Sector::kSectorBytes);
  std::memset(page + kSignaturePage, 0xFF, m_page_sz_bytes - kSignaturePage);
}

bool BBMgr_ST_SKIP_BBT::BadBlocksReadNotify() {
  LM_Phapi::fc_printf("BBMgr_ST_SKIP_BBT: BadBlocksReadNotify\n");
  if (const bool failed = BadBlockMgr::BadBlocksReadNotify()) return failed;
  const u32 d = m_dev_blocks;
  bool result = false;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    u32 count = 0;
    for (const auto& e : bbm::kit::BadList::Of(*this, s)) {
      count = e.blockNum + 4 >= d && e.blockNum < d ? count + 1 : 0;
      if (count < 3) continue;
      m_api_p->LogWrite(
          hostif::Format(
              "Can't find the block for bad block table in the last 4 blocks on SKT %d. \n",
              static_cast<int>(SocketNumChange(s + 1)))
              .c_str());
      if (bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1)) result = true;
      break;
    }
  }
  if (result) return result;
  LM_Phapi::fc_printf("BBMgr_ST_SKIP_BBT: BadBlocksReadNotify::MapBlocks\n");
  const bool stop = MapBlocks();
  return stop || m_infoStop;
}

bool BBMgr_ST_SKIP_BBT::MapBlocks() {
  LM_Phapi::fc_printf("BBMgr_ST_SKIP_BBT::MapBlocks\n");
  const u32 d = m_dev_blocks;
  bool stop = false;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, s);
    std::vector<u8>& page = m_bbt_page[s];
    std::fill(page.begin(), page.end(), 0xFF);
    for (const auto& e : list) {
      const u32 b = e.blockNum;
      if (b >= d) continue;  // the scan lists device blocks; the bitmap covers them
      LM_Phapi::fc_printf("MapBlocks::Make BBT::Find bad block #%d on socket %d***\n",
                          static_cast<int>(b), static_cast<int>(SocketNumChange(s + 1)));
      page[b / 4] = static_cast<u8>(page[b / 4] & ~(3u << (2 * (b % 4))));
    }
    MakeSpare(page.data());
    if (m_dev_word_size == 2) SwapEndianBuff(page.data(), m_page_sz_bytes);
    // Main on the highest good block, the mirror on the next good block below it.
    s64 main = d - 1, mirror = d - 2;
    u32 k = list.size();
    while (k > 0 && list[k - 1].blockNum == main) {
      --main;
      --mirror;
      --k;
    }
    while (k > 0 && list[k - 1].blockNum == mirror) {
      --mirror;
      --k;
    }
    m_location_main[s] = main >= 0 ? static_cast<u32>(main) : bbm::kit::kNoBlock;
    m_location_mirror[s] = mirror >= 0 ? static_cast<u32>(mirror) : bbm::kit::kNoBlock;
    LM_Phapi::fc_printf("Find mainBBT == true,m_location_main:%d\n", static_cast<int>(main));
    LM_Phapi::fc_printf("Find mirrorBBT == true,m_location_mirror:%d\n", static_cast<int>(mirror));
    // The image's last block must stay below the mirror table.
    const u32 last = std::min(m_img_blocks, m_mirror_block);
    if (last == 0) continue;
    const u64 top = list.SkipUp(last - 1, 0);
    if (mirror >= 0 && top < static_cast<u64>(mirror)) continue;
    m_api_p->LogWrite(hostif::Format("The BBT blocks of SKT%d meet its data blocks",
                                     static_cast<int>(SocketNumChange(s + 1)))
                          .c_str());
    if (bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1)) stop = true;
  }
  return stop;
}

int BBMgr_ST_SKIP_BBT::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                   ImagePageInfo& info) {
  mode = common;
  // The table blocks' pages come from the scheme alone, also where a table block lies past
  // the image; every other block is the image's.
  if (blk != m_mirror_block && blk != m_main_block) {
    BadBlockMgr::PageDataGet(blk, page, mode, data, info);
    return 0;
  }
  if (page == 0) {
    mode = per_socket;
    for (u32 s = 0; s < kMaxSockets; ++s) data[s] = m_bbt_page[s].data();
  } else if (page == m_pages_per_block - 1) {
    mode = per_socket;
    u8* sig = blk == m_main_block ? m_bBBT_main_sig.data() : m_bBBT_mirror_sig.data();
    for (u32 s = 0; s < kMaxSockets; ++s) data[s] = sig;
  } else {
    mode = common;
    bbm::kit::NoPage(data);
  }
  return 0;
}

u32 BBMgr_ST_SKIP_BBT::GetPreProgBlock(u32 index, u32* phys) {
  (void)index;
  BlockNumTranslate(m_main_block, phys, 0);
  m_api_p->LogWrite(
      hostif::Format("PreProgram (BB-table) Block # %d ", static_cast<int>(m_dev_blocks - 1))
          .c_str());
  return m_main_block;
}

bool BBMgr_ST_SKIP_BBT::BB_InitialHandleBBMark() {
  m_infoStop = false;
  std::fill(std::begin(m_FoundTableInDevice), std::end(m_FoundTableInDevice), false);
  m_bb_flags.FillBytes(0);
  return true;
}

int BBMgr_ST_SKIP_BBT::BB_TableQueryPage(int index, int& block, int& page) {
  if (index < 0 || static_cast<u32>(index) / 2 >= m_dev_blocks) return 0;
  block = static_cast<int>(m_dev_blocks - static_cast<u32>(index) / 2 - 1);
  page = index % 2 == 0 ? 0 : static_cast<int>(m_pages_per_block - 1);
  return 1;
}

bool BBMgr_ST_SKIP_BBT::BB_TableAnalyzeResult(int index, u16** pages) {
  const u32 d = m_dev_blocks;
  if (index == 0) {
    std::fill(std::begin(m_FoundTableInDevice), std::end(m_FoundTableInDevice), false);
    m_bb_flags.FillBytes(0);
  }
  if (!pages || m_bb_flags.empty()) return true;
  const u32 mask = ::ActiveDUTMaskGet() & 0xFF;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    if (!(mask & (1u << s)) || m_FoundTableInDevice[s] || !pages[s] || m_read_page[s].empty())
      continue;
    u8* read = m_read_page[s].get();
    // The page in the byte order it was built in (the pairs exchanged on x16 are put back), a
    // page's bytes, as the buffer holds them.
    bbm::kit::FlashBbtReader::CopyPage(*this, read, pages[s], "Flexmemcpy Error\n", kSchemeFile);
    if (index % 2 == 0) {
      // The bitmap lies in the sector layout: bytes from 1024 on behind the first parity.
      for (u32 j = 0; j < d / 4; ++j) {
        const u8 v = read[j < Bch18Sector::kSectorBytes ? j : j + Bch18Sector::kParityBytes];
        if (v == 0xFF) continue;
        for (u32 k = 0; k < 4; ++k)
          if (((v >> (2 * k)) & 3) == 0) m_bb_flags[4 * j + k] |= static_cast<u8>(1u << s);
      }
    } else {
      if (bbm::kit::FlashBbtHeader(read, m_page_sz_bytes, 0) == bbm::kit::FlashBbtCopy::kMain) {
        m_FoundTableInDevice[s] = true;
      } else {
        for (u32 b = 0; b < d; ++b) m_bb_flags[b] &= static_cast<u8>(~(1u << s));
      }
    }
  }
  return true;
}

bool BBMgr_ST_SKIP_BBT::BB_GetBadBlockInfo(u8* out) {
  LM_Phapi::fc_printf("BBMgr_ST_SKIP_BBT::BB_GetBadBlockInfo\n");
  const u32 mask = ::ActiveDUTMaskGet();
  u32 fresh = 0, again = 0;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    const int dut = static_cast<int>(SocketNumChange(s + 1));
    if (!(mask & (1u << s))) {
      LM_Phapi::fc_printf("Socket %d is not active !\n", dut);
      continue;
    }
    if (m_FoundTableInDevice[s]) {
      LM_Phapi::fc_printf(
          "m_FoundTableInDevice[%d] == true -- Dut#%d has the signature, it's Re-PROGRAM.\n",
          static_cast<int>(s), dut);
      again |= 1u << s;
    } else {
      LM_Phapi::fc_printf(
          "m_FoundTableInDevice[%d] == false -- Dut#%d doesn't have the signature, it's NEW.\n",
          static_cast<int>(s), dut);
      fresh |= 1u << s;
    }
  }
  if (fresh == 0) {
    if (!out || m_bb_flags.empty()) return false;
    std::memcpy(out, m_bb_flags.get(), m_dev_blocks);
    return true;
  }
  if (again != 0) {
    LM_Phapi::fc_printf("The devices are mixed.\n");
    m_api_p->LogWrite(
        hostif::Format("BYTE %d will to disable re-program ones\n", static_cast<int>(again))
            .c_str());
    if (!m_api_p->SocketFail(AlgorithmTypes::DEV_OP_PROGRAM, again, 0, 1)) {
      LM_Phapi::fc_printf("Exception\n ");
      m_infoStop = true;
    }
  }
  return false;
}

BBM_SCHEME(BBMgr_ST_SKIP_BBT, "ST Skip Bad Blocks", 285, "BBMgr_ST_SKIP_BBT");
