#include "bbm/schemes/BBMgr_Skip_Partition_Table.h"

#include <algorithm>
#include <cstring>

#include "bbm/ecc/bch_mx51.h"
#include "bbm/kit/bad_list.h"
#include "bbm/kit/map_lookup.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"
#include "hw/lm_phapi.h"

BBM_SCHEME_DTOR(BBMgr_Skip_Partition_Table)

namespace {
constexpr const char* kStartName = "SPWT:Table Partition Start Block";
constexpr const char* kLengthName = "SPWT:Table Partition Block Number";
constexpr const char* kDataName = "SPWT:Data Partition Start Block";
constexpr const char* kFreeName = "SPWT:Free Block Numer";
constexpr u32 kSectors = 8;
constexpr u32 kSectorSpare = 16;
// The extra pairs' list starts at 2260 and must end before the good count at 3284.
constexpr u32 kMaxExtraPairs = (3284 - 2260) / 4;
}  // namespace

BBMgr_Skip_Partition_Table::BBMgr_Skip_Partition_Table(BBM_CTOR_PARAMS)
    : BadBlockMgr(BBM_CTOR_ARGS), m_busWidthCopy(busWidth) {}

void BBMgr_Skip_Partition_Table::UpdateInfo(u8* dst, u32 value) {
  dst[0] = static_cast<u8>(value);
  dst[1] = static_cast<u8>(value >> 8);
  dst[2] = dst[3] = 0;
}

u32 BBMgr_Skip_Partition_Table::Initialize() {
  if (!bbm::kit::AllocPageBuffers(m_pageBuf, m_api_p, m_page_sz_bytes, 0xFF) ||
      !bbm::kit::AllocEmptyMaps(m_blockMap, m_api_p, m_dev_blocks))
    Raise(553, __LINE__, kSchemeFile, "Allocation of the page buffers and block maps failed.");
  m_dwDevPartitionSt[0] = 0, m_dwDevPartitionSt[1] = 64;
  m_dwDevPartitionLen[0] = 0, m_dwDevPartitionLen[1] = 3776;
  m_dataStart = 112, m_freeBlocks = 208;
  u32 v = 0;
  if (m_api_p->ParamValueGet(kStartName, &v)) m_dwDevPartitionSt[1] = v;
  if (m_api_p->ParamValueGet(kLengthName, &v)) m_dwDevPartitionLen[1] = v;
  if (m_api_p->ParamValueGet(kDataName, &v)) m_dataStart = v;
  if (m_api_p->ParamValueGet(kFreeName, &v)) m_freeBlocks = v;
  for (u32 i = 0; i < 2; ++i)
    m_api_p->LogWrite(hostif::Format("Partition %d nStart Block = 0x%x, Length = 0x%x, Free Block "
                                     "Num = 0x%X, Data Start block = 0x%X\n",
                                     static_cast<int>(i), m_dwDevPartitionSt[i],
                                     m_dwDevPartitionLen[i], m_freeBlocks, m_dataStart)
                          .c_str());

  // The info pages' fixed offsets need this page layout, and every block they list must lie on
  // the device: the table partition's first 48 blocks from 64, the data blocks up to the last
  // page pair's, the info blocks themselves, and the free area's pairs before the good count.
  const u32 d = m_dev_blocks;
  if (m_mainarea_sz_bytes != 4096 || m_spare_sz_bytes < kSectors * kSectorSpare)
    Raise(553, __LINE__, kSchemeFile,
          "Skip in Partitions with Table serves pages of 4096 data bytes with 16 spare bytes "
          "per sector.");
  const u32 e = m_dwDevPartitionSt[1];
  if (d < 112 || u64{e} + kInfoBlocks > d)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("%s = %u: the info blocks and the blocks from 64 to 111 they list do not "
                         "fit a device of %u blocks",
                         kStartName, e, d)
              .c_str());
  if (u64{e} + m_dwDevPartitionLen[1] > d)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("%s = %u runs past the device of %u blocks", kLengthName,
                         m_dwDevPartitionLen[1], d)
              .c_str());
  const u64 pairs = std::min<u64>(kPagePairs, u64{kInfoBlocks / 2} * (m_pages_per_block / 2));
  const u64 last_data = u64{m_dataStart} + 16 * (pairs > 0 ? pairs - 1 : 0) + 15;
  if (last_data >= d)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("%s = %u: the info pages list blocks up to %u, beyond the device of %u "
                         "blocks",
                         kDataName, m_dataStart, static_cast<u32>(last_data), d)
              .c_str());
  if (m_freeBlocks > d || m_freeBlocks / 2 > kMaxExtraPairs)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("%s = %u: the info page lists at most %u free pairs of a device of %u "
                         "blocks",
                         kFreeName, m_freeBlocks, kMaxExtraPairs, d)
              .c_str());

  for (u32 b = 0; b < e; ++b) m_api_p->BlockSelect(1, b, 0);
  m_api_p->BlockSelectDone();
  BadBlockMgr::Initialize();
  return 0;
}

u32 BBMgr_Skip_Partition_Table::NumBlocksProgGet() {
  return std::min(m_img_blocks, m_dev_blocks - m_freeBlocks);
}

void BBMgr_Skip_Partition_Table::BlockNumTranslate(u32 block, u32* physical) {
  bbm::kit::LookUpMaps(m_blockMap, block, physical);
}

u32 BBMgr_Skip_Partition_Table::MapAt(u32 s, u64 n) const {
  return n < m_blockMap[s].size() ? m_blockMap[s][static_cast<u32>(n)] : 0xFFFFFFFFu;
}

bool BBMgr_Skip_Partition_Table::MapBlocks() {
  const u32 d = m_dev_blocks;
  bool stop = false;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    bbm::kit::BlockMap& map = m_blockMap[s];
    map.FillBytes(0xFF);
    m_extraPairs[s] = 0;
    const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, s);
    u64 k = 0, m = 0;
    u32 pos = 0;
    // The next physical pair without a listed bad block, at or after m.
    auto next_pair = [&] {
      while (pos < list.size() && list[pos].blockNum <= m + 1) {
        if (list[pos].blockNum == m || list[pos].blockNum == m + 1) m += 2;
        ++pos;
      }
    };
    auto store = [&] {
      if (k < map.size()) map[static_cast<u32>(k)] = static_cast<u32>(std::min<u64>(m, ~0u));
      if (k + 1 < map.size())
        map[static_cast<u32>(k + 1)] = static_cast<u32>(std::min<u64>(m + 1, ~0u));
    };
    const u64 area_end[2] = {m_dwDevPartitionSt[1], u64{d} - m_freeBlocks};
    const u64 limit[2] = {m_dwDevPartitionSt[1], d};
    for (u32 i = 0; i < 2; ++i) {
      pos = 0;
      k = m_dwDevPartitionSt[i];
      m = m_dwDevPartitionSt[i];
      for (; k < area_end[i]; k += 2, m += 2) {
        next_pair();
        store();
      }
      if (m_dwDevPartitionLen[i] == 0) continue;
      const u64 last = u64{m_dwDevPartitionSt[i]} + m_dwDevPartitionLen[i] - 1;
      if (MapAt(s, last) < limit[i]) continue;
      LM_Phapi::fc_printf("endBlock = %d, m_dev_blocks = %d, map = %d\n", static_cast<int>(last),
                          static_cast<int>(d), static_cast<int>(MapAt(s, last)));
      LM_Phapi::fc_printf("m_dwDevPartitionSt[i] + m_dwDevPartitionLen[i] = %d\n",
                          static_cast<int>(last + 1));
      m_api_p->LogWrite(hostif::Format("Not enough blocks in partition %d on DUT%d \n",
                                       static_cast<int>(i),
                                       static_cast<int>(SocketNumChange(s + 1)))
                            .c_str());
      if (bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1)) stop = true;
    }
    // The free area: the walk goes on from where the table partition stopped.
    pos = 0;
    const u64 table_last = u64{m_dwDevPartitionSt[1]} + m_dwDevPartitionLen[1] - 1;
    for (; k < d; k += 2, m += 2) {
      if (MapAt(s, table_last) >= d) break;
      next_pair();
      store();
      if (m >= d) break;
      ++m_extraPairs[s];
    }
  }
  return stop;
}

bool BBMgr_Skip_Partition_Table::BadBlocksReadNotify() {
  if (const bool failed = BadBlockMgr::BadBlocksReadNotify()) return failed;
  const bool stop = MapBlocks();
  const u32 e = m_dwDevPartitionSt[1];
  for (u32 s = 0; s < kMaxSockets; ++s) {
    const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, s);
    m_badCount[s] = 0;
    for (u32 j = 0; j < list.size(); ++j) {
      const u32 b = list[j].blockNum;
      if (b >= e) m_badCount[s] += 2;
      if (b % 2 == 0 && j + 1 < list.size() && list[j + 1].blockNum >> 1 == b >> 1) ++j;
    }
    m_goodCount[s] = m_dev_blocks - e - m_badCount[s];
  }
  return stop;
}

u32 BBMgr_Skip_Partition_Table::PagePair(u32 blk, u32 page) const {
  return (blk - m_dwDevPartitionSt[1]) / 2 * (m_pages_per_block / 2) + page / 2;
}

void BBMgr_Skip_Partition_Table::SectorCode(u8* page, u32 sector) const {
  u8 in[515];
  std::memcpy(in, page + 512 * sector, 512);
  u8* spare = page + m_mainarea_sz_bytes + kSectorSpare * sector;
  std::memcpy(in + 512, spare, 3);
  Ecc_13B_BCH(in, spare + 3, 515);
}

void BBMgr_Skip_Partition_Table::PatchInfoPage(u32 s, u32 blk, u32 page, u8* buf) {
  const u32 g = PagePair(blk, page);
  const u64 data = u64{m_dataStart} + 16 * u64{g};
  if (page % 2 == 1) {
    for (u32 i = 0; i < 8; ++i) UpdateInfo(buf + 16 + 4 * i, MapAt(s, data + 2 * i));
    SectorCode(buf, 0);
    return;
  }
  for (u32 i = 0; i < 24; ++i) UpdateInfo(buf + 12 + 4 * i, MapAt(s, 64 + 2 * i));
  for (u32 i = 0; i < 8; ++i) UpdateInfo(buf + 1208 + 4 * i, MapAt(s, data + 2 * i));
  UpdateInfo(buf + 1804, MapAt(s, 2 * (blk / 2)));
  UpdateInfo(buf + 3284, m_goodCount[s]);
  UpdateInfo(buf + 3288, m_badCount[s]);
  if (g == kPagePairs - 1) {
    const u32 extra = std::min(m_extraPairs[s], kMaxExtraPairs);
    UpdateInfo(buf + 2256, m_extraPairs[s]);
    for (u32 j = 0; j < extra; ++j)
      UpdateInfo(buf + 2260 + 4 * j, MapAt(s, u64{m_dev_blocks} - m_freeBlocks + 2 * j));
    for (u32 c = 0; c < kSectors; ++c) SectorCode(buf, c);
    return;
  }
  for (u32 c : {0u, 2u, 3u, 6u}) SectorCode(buf, c);
}

int BBMgr_Skip_Partition_Table::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                            ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  const u32 e = m_dwDevPartitionSt[1];
  // Page pairs past the last one the info blocks describe are image pages.
  if (blk < e || blk - e >= kInfoBlocks || PagePair(blk, page) >= kPagePairs) return 0;
  mode = per_socket;
  const u8* image = data[0];
  for (u32 s = 0; s < kMaxSockets; ++s) {
    u8* buf = m_pageBuf[s].get();
    std::memcpy(buf, image, m_page_sz_bytes);
    PatchInfoPage(s, blk, page, buf);
    data[s] = buf;
  }
  return 0;
}

BBM_SCHEME(BBMgr_Skip_Partition_Table, "Skip in Partitions with Table", 183,
           "BBMgr_Skip_Partition_Table");
