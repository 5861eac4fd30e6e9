#include "bbm/schemes/BBMgr_SONY_MPF_BBT2.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "bbm/ecc/sony_rs.h"
#include "bbm/kit/bad_list.h"
#include "bbm/kit/imx_table.h"
#include "bbm/kit/map_lookup.h"
#include "bbm/kit/reserved_top.h"
#include "bbm/kit/skip.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"
#include "hw/lm_phapi.h"

namespace {

constexpr u32 kNone = 0xFFFFFFFFu;
constexpr u32 kBitmapBytes = 512;
constexpr u32 kMarkerAt = 522;  // 01, the four marker bytes, FF FF FF, then their parity
constexpr u32 kMarkerBytes = 8;
constexpr u8 kMain[4] = {0x42, 0x62, 0x74, 0x30};    // "Bbt0"
constexpr u8 kMirror[4] = {0x31, 0x74, 0x62, 0x42};  // "1tbB"
constexpr const char* kRangeText =
    "Can't find the location of Bad Block Marking in Bad Block Table. It would be exceeded the "
    "range.";

}  // namespace

BBMgr_SONY_MPF_BBT2::BBMgr_SONY_MPF_BBT2(BBM_CTOR_PARAMS) : SixteenPartitionLayout(BBM_CTOR_ARGS) {
  LM_Phapi::fc_printf("BBMgr_SONY_MPF_BBT2: ctor\n");
}

BBM_SCHEME_DTOR(BBMgr_SONY_MPF_BBT2)

void BBMgr_SONY_MPF_BBT2::CalculateECC(u8* ecc, const u8* data, u32 len) const {
  sony_rs::CalculateECC(ecc, data, len);
}

u32 BBMgr_SONY_MPF_BBT2::Initialize() {
  BadBlockMgr::Initialize();
  LM_Phapi::fc_printf("BBMgr_SONY_MPF_BBT2: Initialize\n");
  // The page must hold the marker block and every bitmap sector the device needs; a block
  // beyond the three sectors the format has cannot be marked.
  const u32 sectors = (m_dev_blocks + kSectorBlocks - 1) / kSectorBlocks;
  if (m_dev_blocks > kMaxBlocks) Raise(553, __LINE__, kSchemeFile, kRangeText);
  if (m_page_sz_bytes < kSector * (sectors ? sectors : 1))
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("The bad block table needs %u bytes per page; the page has %u",
                         kSector * (sectors ? sectors : 1), m_page_sz_bytes)
              .c_str());
  if (!bbm::kit::AllocPageBuffers(m_bbt_mirror_page, m_api_p, m_page_sz_bytes, 0xFF) ||
      !bbm::kit::AllocPageBuffers(m_bbt_main_page, m_api_p, m_page_sz_bytes, 0xFF))
    Raise(553, __LINE__, kSchemeFile, "Allocation of the bad block table pages failed.");
  // The used partitions first and in ascending order, each window holding its data: the gap
  // selection and the walk take them so. The two top blocks are the tables' on every socket:
  // no partition data may reach them.
  ReadPartitions();
  const u32 tables = m_dev_blocks >= 2 ? m_dev_blocks - 2 : 0;
  bbm::kit::RefuseAnyDataReaching(*this, m_parts, tables, "the bad block tables", kSchemeFile);
  DeselectPartitionGaps();
  m_bbt_mirror_blk = m_dev_blocks - 2;
  m_bbt_main_blk = m_dev_blocks - 1;
  m_api_p->BlockSelect(1, m_bbt_mirror_blk, 1);
  m_api_p->BlockSelect(1, m_bbt_main_blk, 1);
  m_api_p->BlockSelectDone();
  AllocMaps();
  BuildPartitionMarks(0);
  return 0;
}

void BBMgr_SONY_MPF_BBT2::BlockNumTranslate(u32 logical, u32* phys) {
  if (logical == m_bbt_main_blk) {
    for (u32 s = 0; s < kMaxSockets; ++s) phys[s] = m_location_main[s];
  } else if (logical == m_bbt_mirror_blk) {
    for (u32 s = 0; s < kMaxSockets; ++s) phys[s] = m_location_mirror[s];
  } else {
    m_block_map_p.Translate(logical, phys);
  }
}

int BBMgr_SONY_MPF_BBT2::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                     ImagePageInfo& info) {
  mode = common;
  const int r = BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  if (blk != m_bbt_main_blk && blk != m_bbt_mirror_blk) return r;
  // A table block holds its table page alone.
  if (page != 0) {
    bbm::kit::NoPage(data);
    return r;
  }
  mode = per_socket;
  bbm::kit::PageBuffers& pages = blk == m_bbt_main_blk ? m_bbt_main_page : m_bbt_mirror_page;
  for (u32 s = 0; s < kMaxSockets; ++s) data[s] = pages[s].empty() ? nullptr : pages[s].get();
  return r;
}

bool BBMgr_SONY_MPF_BBT2::BadBlocksReadNotify() {
  LM_Phapi::fc_printf("BBMgr_SONY_MPF_BBT2: BadBlocksReadNotify\n");
  if (const bool failed = BadBlockMgr::BadBlocksReadNotify()) return failed;
  return MapBlocks();
}

void BBMgr_SONY_MPF_BBT2::BuildPage(u32 s, u8* page, bool mirror) {
  std::memset(page, 0xFF, m_page_sz_bytes);
  u8* const marker = page + kMarkerAt;
  marker[0] = 0x01;
  std::memcpy(marker + 1, mirror ? kMirror : kMain, 4);
  CalculateECC(marker + kMarkerBytes, marker, kMarkerBytes);
  for (const auto& e : bbm::kit::BadList::Of(*this, s)) {
    const u32 b = e.blockNum;
    if (b >= kMaxBlocks) Raise(553, __LINE__, kSchemeFile, kRangeText);
    const u32 at = kSector * (b / kSectorBlocks) + (b % kSectorBlocks) / 4;
    page[at] = static_cast<u8>(page[at] & bbm::kit::kTwoBitBadMask[b % 4]);
  }
  // Every sector that describes a block of the device gets its parity, the partly used last
  // one too; a device of one sector only when its bitmap shows a bad block (an all-0xFF
  // bitmap's parity is all 0xFF).
  const u32 sectors = (m_dev_blocks + kSectorBlocks - 1) / kSectorBlocks;
  for (u32 k = 0; k < sectors; ++k) {
    u8* const sector = page + kSector * k;
    if (sectors == 1 && std::all_of(sector, sector + kBitmapBytes, [](u8 v) { return v == 0xFF; }))
      continue;
    CalculateECC(sector + kBitmapBytes, sector, kBitmapBytes);
  }
  if (m_dev_word_size == 2)
    for (u32 i = 0; i + 1 < m_page_sz_bytes; i += 2) std::swap(page[i], page[i + 1]);
}

void BBMgr_SONY_MPF_BBT2::PlaceTables(u32 s, bool& stop) {
  LM_Phapi::fc_printf("Searching physical location of main,mirror BBT\n");
  const bbm::kit::BadList bad = bbm::kit::BadList::Of(*this, s);
  const s64 main = bad.NextGoodDown(m_dev_blocks - 1);
  const s64 mirror = main > 0 ? bad.NextGoodDown(main - 1) : -1;
  m_location_main[s] = main >= 0 ? static_cast<u32>(main) : kNone;
  m_location_mirror[s] = mirror >= 0 ? static_cast<u32>(mirror) : kNone;
  if (main >= 0) LM_Phapi::fc_printf("FindmainBBT::m_location_main\n");
  if (mirror >= 0) LM_Phapi::fc_printf("FindmainBBT::m_location_mirror\n");
  // The tables may not take a block that partition data are programmed into (the top blocks
  // bad down into the last partition's data): the socket cannot hold both and fails.
  if (!((::ActiveDUTMaskGet() >> s) & 1u)) return;
  const bool clash =
      mirror < 0 || bbm::kit::SelectedBlockMapsTo(m_api_p, m_block_map_p[s],
                                                  {m_location_main[s], m_location_mirror[s]},
                                                  {m_bbt_main_blk, m_bbt_mirror_blk});
  if (!clash) return;
  m_api_p->LogWrite(
      hostif::Format("No good blocks for the bad block tables above the partitions on SKT %d \n",
                     SocketNumChange(s + 1))
          .c_str());
  if (bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1)) stop = true;
}

bool BBMgr_SONY_MPF_BBT2::MapBlocks() {
  LM_Phapi::fc_printf("BBMgr_SONY_MPF_BBT2: MapBlocks\n");
  for (u32 s = 0; s < kMaxSockets; ++s) {
    if (!m_bbt_main_page[s].empty()) BuildPage(s, m_bbt_main_page[s].get(), false);
    if (!m_bbt_mirror_page[s].empty()) BuildPage(s, m_bbt_mirror_page[s].get(), true);
  }
  bool stop = MapPartitions("Not enough blocks in partition %d on SKT %d \n");
  for (u32 s = 0; s < kMaxSockets; ++s) PlaceTables(s, stop);
  return stop;
}

BBM_SCHEME(BBMgr_SONY_MPF_BBT2, "SONY Multiple Partition style", 0x134, "BBMgr_SONY_MPF_BBT2");
