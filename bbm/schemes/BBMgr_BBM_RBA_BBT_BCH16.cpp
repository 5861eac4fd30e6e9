#include "bbm/schemes/BBMgr_BBM_RBA_BBT_BCH16.h"

#include <algorithm>
#include <cstring>

#include "bbm/ecc/bch16_info.h"
#include "bbm/kit/bad_list.h"
#include "bbm/kit/banner.h"
#include "bbm/kit/map_lookup.h"
#include "bbm/kit/replacement_regions.h"
#include "bbm/kit/skip.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"
#include "hw/lm_phapi.h"

namespace {

using bbm::kit::BadList;
using bbm::kit::BmInfoData;

constexpr u32 kBootBlocks = bbm::kit::kBootRegionBlocks;
constexpr u32 kBootRomGroup = 8;    // the boot ROM looks for its loader in groups of eight
constexpr u32 kFirstTables = 1002;  // the table blocks of a whole-device image
constexpr u32 kNoTableBlocks = 4144;
constexpr u32 kRegionsCollide = 0xDEAD;
constexpr auto kMisc = AlgorithmTypes::DEV_OP_MISC;

}  // namespace

BBMgr_BBM_RBA_BBT_BCH16::BBMgr_BBM_RBA_BBT_BCH16(BBM_CTOR_PARAMS) : BadBlockMgr(BBM_CTOR_ARGS) {
  if (m_dev_blocks != kDevBlocks)
    Raise(553, __LINE__, kSchemeFile, "Obly Support device block = 1024\r\n");
}

BBM_SCHEME_DTOR(BBMgr_BBM_RBA_BBT_BCH16)

u32 BBMgr_BBM_RBA_BBT_BCH16::Initialize() {
  LM_Phapi::fc_printf("Algo Build Date %s Time %s\r\n", bbm::kit::BuildDate(),
                      bbm::kit::BuildTime());
  BadBlockMgr::Initialize();
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    // Maps read "no block" and pages are erased until the first power-up fills them.
    if (m_block_map[s].empty()) {
      if (!m_block_map[s].Alloc(m_api_p, m_dev_blocks))
        Raise(553, __LINE__, kSchemeFile, "No Enough memory allocated\n");
      m_block_map[s].FillBytes(0xFF);
    }
    if (m_bbt_page[s].empty()) {
      if (!m_bbt_page[s].Alloc(m_api_p, m_page_sz_bytes))
        Raise(553, __LINE__, kSchemeFile, "No Enough memory allocated\n");
      m_bbt_page[s].FillBytes(0xFF);
    }
  }
  // The table blocks of a whole-device image are programmed even where it holds no data.
  m_api_p->BlockSelect(1, kFirstTables, 1);
  m_api_p->BlockSelect(1, kFirstTables + 1, 1);
  m_api_p->BlockSelectDone();
  if (m_mainarea_sz_bytes != kPageMain || m_spare_sz_bytes != kPageSpare ||
      m_dev_blocks != kDevBlocks)
    Raise(553, __LINE__, kSchemeFile, "This BBM only (2048+64)*1024, 8bit.");
  return 0;
}

void BBMgr_BBM_RBA_BBT_BCH16::BlockNumTranslate(u32 logical, u32* phys) {
  // Reads count to the image's end, which may lie beyond the maps.
  if (logical >= m_dev_blocks) Raise(40, __LINE__, kSchemeFile);
  bbm::kit::LookUpMaps(m_block_map, logical, phys);
}

u32 BBMgr_BBM_RBA_BBT_BCH16::NumBlocksProgGet() {
  return std::min(m_img_blocks, m_dev_blocks - m_reserve_blocks);
}

u32 BBMgr_BBM_RBA_BBT_BCH16::NumBlocksReadGet() { return m_img_blocks; }

u32 BBMgr_BBM_RBA_BBT_BCH16::ProgramEnd() {
  const u32 p = NumBlocksProgGet();
  return p >= kBootBlocks + 2 ? p - 2 : kBootBlocks;
}

s64 BBMgr_BBM_RBA_BBT_BCH16::PoolBottom(u32 s) {
  // Above the socket's second table block; with no room for the tables (span 0), above P - 3.
  return s64{NumBlocksProgGet()} - 2 + m_bbt_span[s];
}

int BBMgr_BBM_RBA_BBT_BCH16::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                         ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  if (blk >= 1 && blk < kBootBlocks) {
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
      if (blk >= m_block_map[s].size() || m_block_map[s][blk] != 0) continue;
      if (page == 0) LM_Phapi::fc_printf("   Drop Block %d, Skt %d\n", blk, bbm::kit::SktNumber(s));
      mode = per_socket;
      data[s] = nullptr;
    }
  }
  const u32 p = NumBlocksProgGet();
  if (p >= 2 && blk >= p - 2 && blk < p) {
    if (page <= 1) {
      mode = per_socket;
      for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = m_bbt_page[s].get();
    } else {
      mode = common;
      bbm::kit::NoPage(data);
    }
  }
  return 0;
}

bool BBMgr_BBM_RBA_BBT_BCH16::BadBlocksReadNotify() {
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) m_info_next_reserve[s] = m_dev_blocks - 1;
  return CheckCompleteLists() || InitDutBbRecord() || MapBlocks() || MakeBBinfoPage() ||
         CheckBootRomBadBlock();
}

int BBMgr_BBM_RBA_BBT_BCH16::CheckCompleteLists() {
  // A list cut at its capacity would let a bad block be taken for a good one: in a table
  // block, a replacement or the boot-ROM check.
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (m_bb_found[s] <= m_bb_count[s]) continue;
    m_api_p->LogWrite(hostif::Format("Too many bad blocks on Skt%d, need:%d blocks",
                                     SocketNumChange(s + 1), m_bb_found[s])
                          .c_str());
    if (bbm::kit::SocketFailStops(m_api_p, kMisc, s, 0, 1)) return 1;
  }
  return 0;
}

int BBMgr_BBM_RBA_BBT_BCH16::InitDutBbRecord() {
  const u32 p = NumBlocksProgGet();
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    m_bbt_next[s] = p - 2;
    m_next_reserve[s] = m_dev_blocks - 1;
    m_bbt_span[s] = 0;
    // Two good blocks from P - 2 up, below the device's last block.
    u32 tables[2];
    if (p >= 2 &&
        bbm::kit::PlaceTableBlocks(BadList::Of(*this, s), p - 2, m_dev_blocks - 1, tables))
      m_bbt_span[s] = tables[1] - (p - 2) + 1;
    if (m_bbt_span[s] == 0 && m_api_p->SocketStateGet(SocketNumChange(s + 1)) == 1 &&
        bbm::kit::SocketFailStops(m_api_p, kMisc, s, 0, kNoTableBlocks))
      return 1;
  }
  return 0;
}

int BBMgr_BBM_RBA_BBT_BCH16::MapBlocks() {
  const u32 p = NumBlocksProgGet();
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    const BadList list = BadList::Of(*this, s);
    if (m_block_map[s].size() < m_dev_blocks) continue;
    u32* map = m_block_map[s].get();
    for (u32 j = 0; j < m_dev_blocks; ++j) map[j] = j;
    for (const auto& e : list)
      if (e.blockNum < kBootBlocks) map[e.blockNum] = 0;
    // An image of fewer than two blocks holds no table blocks (the socket failed above).
    if (p < 2) continue;
    bbm::kit::ReserveChains pool(list, static_cast<u32>(PoolBottom(s)), m_dev_blocks - 1);
    const auto r = bbm::kit::ReplaceProgramRegion(list, kBootBlocks, ProgramEnd(), pool, map,
                                                  m_dev_blocks, nullptr);
    m_next_reserve[s] = static_cast<u32>(pool.next());
    // The pool came down to the table blocks: the socket stops here, its remaining blocks
    // are never programmed.
    if (r.stop != bbm::kit::ChainStop::kNone) {
      if (bbm::kit::SocketFailStops(m_api_p, kMisc, s, 0, kRegionsCollide)) return 1;
      continue;
    }
    u32 tables[2];
    if (!bbm::kit::PlaceTableBlocks(list, p - 2, pool.next() + 1, tables)) {
      if (bbm::kit::SocketFailStops(m_api_p, kMisc, s, 0, kRegionsCollide)) return 1;
      continue;
    }
    map[p - 2] = tables[0];
    map[p - 1] = tables[1];
    m_bbt_next[s] = tables[1] + 1;
  }
  return 0;
}

void BBMgr_BBM_RBA_BBT_BCH16::BuildRawPage(const BmInfoData& rec, u8* raw) {
  // The controller's layout puts its 8 bytes at 2048 and the rest of the second chunk after
  // them. That chunk is all 0xFF (the record fills 316 bytes of the first), so the page equals
  // the plain two-chunk page with bytes 2048..2055 replaced.
  static_assert(BmInfoData::kBytes <= bch16_info::kChunkBytes);
  bbm::kit::WriteInfoRawPage(rec, raw, kRawPageBytes);
  std::memcpy(raw + kOwnBytesAt, kOwnBytes, sizeof kOwnBytes);
}

int BBMgr_BBM_RBA_BBT_BCH16::MakeBBinfoPage() {
  const u32 p = NumBlocksProgGet();
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    const BadList list = BadList::Of(*this, s);
    BmInfoData rec;
    rec.swap_count = 0;
    bbm::kit::MarkBadBootBlocks(list, rec);
    bool full = false;
    if (p >= 2) {
      // The chains again, from the top of the pool, this time recorded link by link.
      bbm::kit::ReserveChains pool(list, static_cast<u32>(PoolBottom(s)), m_dev_blocks - 1);
      full = bbm::kit::ReplaceProgramRegion(list, kBootBlocks, ProgramEnd(), pool, nullptr, 0, &rec)
                 .stop == bbm::kit::ChainStop::kRecordFull;
      m_info_next_reserve[s] = static_cast<u32>(pool.next());
    }
    // Built whole, then copied into the socket's page (as long as Initialize made it).
    u8 raw[kRawPageBytes];
    BuildRawPage(rec, raw);
    if (!m_bbt_page[s].empty()) {
      m_bbt_page[s].FillBytes(0xFF);
      std::memcpy(m_bbt_page[s].get(), raw, std::min(m_bbt_page[s].bytes(), kRawPageBytes));
    }
    // The record holds twenty links; a device that needs more cannot boot from its table.
    if (full && bbm::kit::SocketFailStops(m_api_p, kMisc, s, 0, 1)) return 1;
  }
  return 0;
}

int BBMgr_BBM_RBA_BBT_BCH16::CheckBootRomBadBlock() {
  u32 mask = 0;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
    if (bbm::kit::BootRegionBadRun(BadList::Of(*this, s), kBootRomGroup, true)) mask |= 1u << s;
  return mask && !m_api_p->SocketFail(kMisc, mask, 0, 1) ? 1 : 0;
}

BBM_SCHEME(BBMgr_BBM_RBA_BBT_BCH16, "RBA BBT BCH16", 0x15E, "BBMgr_RBA_BBT_BCH16");
