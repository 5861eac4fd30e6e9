#include "bbm/schemes/BBMgr_MPF_DaVinci_BBT.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "bbm/ecc/bbt_rs.h"
#include "bbm/kit/bad_list.h"
#include "bbm/kit/banner.h"
#include "bbm/kit/flash_bbt.h"
#include "bbm/kit/imx_table.h"
#include "bbm/kit/param.h"
#include "bbm/kit/qmp_logs.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"
#include "hw/lm_phapi.h"

namespace {

constexpr u32 kRow = 512;
constexpr u32 kRowSpare = 16;
constexpr u32 kParityAt = 6;  // parity offset in a row's share of the spare area
constexpr const char* kNoMemory = "Malloc is not successful.";

}  // namespace

BBM_SCHEME_DTOR(BBMgr_MPF_DaVinci_BBT)

void BBMgr_MPF_DaVinci_BBT::Compute512_ReedSolomon(const u8* data, u8* ecc) {
  // The RS(520, 512) code over GF(2^10): data byte 0 the highest coefficient, the remainder
  // r0 .. r7 packed least significant bit first.
  static const bbm::ecc::bbt_rs::ReedSolomonCode code;
  code.Parity(data, ecc);
}

u32 BBMgr_MPF_DaVinci_BBT::Initialize() {
  u32 enabled = 0;
  m_bbt_enabled = bbm::kit::ReadParam(m_api_p, "BBT Enabled", enabled) && enabled != 0 ? 1 : 0;
  m_debug_msgs = 1;
  bbm::kit::ReadParam(m_api_p, "Debug Messages in Eventlog", m_debug_msgs);
  Log(hostif::Format("BBMgr_MPF_DaVinci_BBT was built on %s %s    Bbt-P?:%d dbg:%d",
                     bbm::kit::BuildDate(), bbm::kit::BuildTime(), static_cast<int>(m_bbt_enabled),
                     static_cast<int>(m_debug_msgs)));
  BadBlockMgr::Initialize();
  if (!bbm::kit::AllocPageBuffers(m_table_page, m_api_p, m_page_sz_bytes, 0xFF))
    Raise(553, __LINE__, kSchemeFile, kNoMemory);
  bbm::kit::ReadQmp(*this, m_parts, kPartitions, bbm::kit::QmpChecks::All(), kSchemeFile);
  m_num_partitions = bbm::kit::UsedEntries(m_parts);
  // The first Length blocks of each ordinary partition and the last Length blocks of the table
  // partition receive image data; one commit for the whole selection.
  const bool table = m_bbt_enabled == 0 && m_num_partitions != 0;
  bbm::kit::SelectQmpData(m_api_p, m_parts, m_num_partitions - (table ? 1 : 0), m_dev_blocks);
  if (table) {
    const bbm::kit::Window& t = m_parts[m_num_partitions - 1];
    for (u32 i = 0; i < t.length && i <= t.end && t.end - i < m_dev_blocks; ++i)
      m_api_p->BlockSelect(1, t.end - i, 1);
  }
  m_api_p->BlockSelectDone();
  AllocMaps(kNoMemory);
  if (m_special_mark_p.empty())
    bbm::kit::BuildMarkCodes(*this, m_special_mark_p, kMarkRules, kSchemeFile);
  if (m_bbt_enabled == 0) {
    // The table page's layout: four rows of 512 bytes with their parity in 64 spare bytes, and
    // a bit pair for every block in the main area.
    if (static_cast<u32>(m_dev_word_size) * m_page_size != kMainBytes ||
        m_page_sz_bytes < kMainBytes + kSpareBytes)
      Raise(553, __LINE__, kSchemeFile,
            hostif::Format("The bad block table page needs %u main and %u spare bytes; the page "
                           "has %u and %u",
                           kMainBytes, kSpareBytes, static_cast<u32>(m_dev_word_size) * m_page_size,
                           m_page_sz_bytes - static_cast<u32>(m_dev_word_size) * m_page_size)
                .c_str());
    bbm::kit::RefuseLargerDevice(*this, kTableBlocks, kSchemeFile);
  }
  return 0;
}

int BBMgr_MPF_DaVinci_BBT::BB_TableQueryPage(int index, int& block, int& page) {
  if (index < 0 || index >= 4 || m_dev_blocks < 4) return 0;
  block = static_cast<int>(m_dev_blocks - 4 + static_cast<u32>(index));
  page = 0;
  return 1;
}

u32 BBMgr_MPF_DaVinci_BBT::GetPreProgBlock(u32, u32* phys) {
  const u32 last = m_dev_blocks - 1;
  BlockNumTranslate(last, phys);
  Log(hostif::Format("PreProgram (BB-table) Block # %d ", static_cast<int>(last)));
  return last;
}

bool BBMgr_MPF_DaVinci_BBT::MapTablePartition(u32 s, bbm::kit::BlockMap& map) {
  const u32 j = m_num_partitions - 1;
  const bbm::kit::Window& t = m_parts[j];
  const bbm::kit::BadList bad = bbm::kit::BadList::Of(*this, s);
  const u32 count = bad.CountInRange(t.start, t.end);
  bool stop = false;
  if (count > t.size() - t.length) {
    Log(hostif::Format("Not enough blocks in partition %d on DUT%d \n", static_cast<int>(j),
                       static_cast<int>(SocketNumChange(s + 1))));
    stop = bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1);
  }
  if (static_cast<s32>(t.end) <= static_cast<s32>(t.start)) {
    Log(hostif::Format("Too many bad (%d) blocks in partition %d on DUT%d", static_cast<int>(count),
                       static_cast<int>(j), static_cast<int>(SocketNumChange(s + 1))));
    return bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, count, 0x4444) ||
           stop;
  }
  // The partition's data blocks from its top down, each on the next good block below the
  // previous one and never below the partition: the two table pages never share a block.
  // Logical blocks beyond the map have no entry and take no block, so the walk starts at the
  // map's last entry; its candidates start at the device's last block (an End of all ones).
  s64 candidate = std::min<s64>(t.end, s64{m_dev_blocks} - 1);
  const u64 first = t.end >= map.size() ? u64{t.end} - map.size() + 1 : 0;
  for (u64 i = first; i < t.length && i <= u64{t.end} - t.start; ++i) {
    const u32 logical = static_cast<u32>(t.end - i);
    while (candidate >= static_cast<s64>(t.start) && bad.Contains(static_cast<u32>(candidate)))
      --candidate;
    map[logical] =
        candidate >= static_cast<s64>(t.start) ? static_cast<u32>(candidate) : 0xFFFFFFFFu;
    --candidate;
  }
  const u32 top = m_dev_blocks - 1;
  if (top < map.size() && map[top] != top)
    Log(hostif::Format("Mapped socket: %d  BB/PP-table blocks to: %d ",
                       static_cast<int>(bbm::kit::SktNumber(s)), static_cast<int>(map[top])));
  return stop;
}

bool BBMgr_MPF_DaVinci_BBT::MapBlocks() {
  bbm::kit::MapRules rules;
  rules.presetIdentity = true;
  if (m_bbt_enabled == 0 && m_num_partitions != 0) {
    rules.partitionLimit = m_num_partitions - 1;
    rules.socketDone = [this](u32 s, bbm::kit::BlockMap& map) { return MapTablePartition(s, map); };
  }
  return BuildMaps(m_parts, rules, "Not enough blocks in partition %d on DUT%d \n");
}

bool BBMgr_MPF_DaVinci_BBT::BadBlocksReadNotify() {
  if (const bool failed = BadBlockMgr::BadBlocksReadNotify()) return failed;
  const bool stop = MapBlocks();
  if (m_debug_msgs != 0) {
    bbm::kit::LogPartitionTable(m_api_p, m_parts, m_num_partitions, m_block_map_p);
    bbm::kit::LogMappedBlocks(*this, m_block_map_p, bbm::kit::SameBlock::kNotUsed);
  }
  return stop;
}

void BBMgr_MPF_DaVinci_BBT::BuildTablePage(u32 s, u32 blk, const u8* image) {
  u8* const page = m_table_page[s].get();
  if (image)
    std::memcpy(page, image, m_page_sz_bytes);
  else
    std::memset(page, 0xFF, m_page_sz_bytes);
  for (const auto& e : bbm::kit::BadList::Of(*this, s)) {
    const u32 b = e.blockNum;
    if (b / 4 >= kMainBytes) continue;  // beyond the table (refused at Initialize)
    page[b / 4] = static_cast<u8>(page[b / 4] & bbm::kit::kTwoBitBadMask[b % 4]);
    if (m_debug_msgs != 0)
      Log(hostif::Format("Dut: %x Tbl:%x: Adding B.Blk# %4d loc:%4x dat:%2x %2x",
                         bbm::kit::SktNumber(s), m_dev_blocks - blk, b, b / 4, page[b / 4], b % 4));
  }
  if (m_dev_word_size == 2)
    for (u32 i = 0; i + 1 < m_page_sz_bytes; i += 2) std::swap(page[i], page[i + 1]);
  for (u32 r = 0; r < m_page_sz_bytes / kRow; ++r) {
    u8* const ecc = page + kMainBytes + kRowSpare * r + kParityAt;
    Compute512_ReedSolomon(page + kRow * r, ecc);
    if (m_debug_msgs != 0)
      Log(hostif::Format("ecc-tbl0 Check Dut: %x Row: %x  %X %X %X %X %X %X %X %X %X %X", s, r,
                         ecc[0], ecc[1], ecc[2], ecc[3], ecc[4], ecc[5], ecc[6], ecc[7], ecc[8],
                         ecc[9]));
  }
}

int BBMgr_MPF_DaVinci_BBT::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                       ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  mode = common;
  if (page != 0 || blk + 2 < m_dev_blocks) return 0;
  Log(hostif::Format("PageDataGet Blk:%d P:%d S:%d BBT-enabled? %X", blk, page, m_page_sz_bytes,
                     m_bbt_enabled));
  if (m_bbt_enabled != 0) return 0;
  mode = per_socket;
  const u8* const image = data[0];
  const u32 active = ::ActiveDUTMaskGet();
  for (u32 s = 0; s < kMaxSockets; ++s) {
    if (!((active >> s) & 1u) || m_table_page[s].empty()) continue;
    BuildTablePage(s, blk, image);
    data[s] = m_table_page[s].get();
  }
  if (m_debug_msgs != 0 && data[0])
    Log(hostif::Format("Added BB-TABLE in image.bin %d %d %x %x", blk, page, data[0][512],
                       data[0][513]));
  return 0;
}

BBM_SCHEME(BBMgr_MPF_DaVinci_BBT, "MPF DavinCi with Bbt", 0x13E, "BBMgr_MPF_DaVinci_BBT");
