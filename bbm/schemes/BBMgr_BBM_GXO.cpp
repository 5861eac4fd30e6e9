#include "bbm/schemes/BBMgr_BBM_GXO.h"

#include <algorithm>

#include "bbm/ecc/ecc_gen.h"
#include "bbm/kit/bad_list.h"
#include "bbm/kit/partition.h"
#include "bbm/kit/qmp_keys.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"

namespace {

constexpr u16 kFree = 0xFFFF;
constexpr u32 kNoBlock = 0xFFFFFFFFu;

void PutLe(u8* p, u32 v, u32 bytes) {
  for (u32 i = 0; i < bytes; ++i) p[i] = static_cast<u8>(v >> (8 * i));
}

u32 Sum(const u8* p, u32 n) {
  u32 s = 0;
  for (u32 i = 0; i < n; ++i) s += p[i];
  return s;
}

}  // namespace

const bbm::kit::PartitionFormat BBMgr_BBM_GXO::kKeys{{"GXO Partition %d Start"},
                                                     {"GXO Partition %d End"},
                                                     {"GXO Partition %d Size"},
                                                     {"GXO Partition %d ID"},
                                                     1,
                                                     false};

u32 BBMgr_BBM_GXO::Initialize() {
  BadBlockMgr::Initialize();
  bbm::kit::QmpChecks checks = bbm::kit::QmpChecks::EndOnly();
  checks.endText = "Partition End Address exceeds device ID.";
  bbm::kit::ReadQmp(*this, m_parts, kPartitions, checks, kSchemeFile);

  m_bbt_part_idx = m_remap_part_idx = m_sbt_part_idx = -1;
  for (u32 i = 0; i < kPartitions; ++i) {
    const u32 id = m_parts.extra(i);
    if (id == 0x4D42 && m_bbt_part_idx < 0) m_bbt_part_idx = static_cast<int>(i);
    if (id == 0x534F && m_remap_part_idx < 0) m_remap_part_idx = static_cast<int>(i);
    if (id == 0x524F && m_sbt_part_idx < 0) {
      if (i == kPartitions - 1) {
        m_api_p->LogWrite("Please Add SBT area\n");
      } else {
        m_sbt_part_idx = static_cast<int>(i) + 1;
      }
    }
    if (m_bbt_part_idx >= 0 && m_remap_part_idx >= 0 && m_sbt_part_idx >= 0) break;
  }
  m_ipl_part_idx = m_bbt_part_idx + 1;
  // The table pages, the IPL check and the replacement need all of them: a missing one (or a
  // table partition in the last entry, with no IPL after it) is refused.
  if (m_bbt_part_idx < 0 || m_remap_part_idx < 0 || m_sbt_part_idx < 0 ||
      m_ipl_part_idx >= static_cast<int>(kPartitions)) {
    m_api_p->LogWrite("Error : at least One of partition is incorrect\n");
    Raise(553, __LINE__, kSchemeFile,
          "GXO Partition ID: the table, IPL, remap and spare partitions must all be defined");
  }
  // The table page holds 1052 bytes of main area; the spare area the marker, the size, a code of
  // each 512-byte chunk and the sum.
  const u32 main = m_page_size * m_dev_word_size;
  const u32 spare = m_spare_size * m_dev_word_size;
  if (main < kTableBytes || main % 512 != 0 || spare < 16 || spare / (main / 512) < 5)
    Raise(553, __LINE__, kSchemeFile, "Page Size is not supported");

  m_dwPad = m_parts.DeselectGaps(m_api_p, m_dev_blocks);
  AllocMaps("Malloc is not successful.");
  for (u32 s = 0; s < kMaxSockets; ++s) {
    if (m_bbt_page[s].empty()) m_bbt_page[s].assign(m_page_sz_bytes, 0xFF);
    m_bbt[s].assign(kEntries, 0xFF);
    m_sbt[s].assign(kEntries, kFree);
  }
  for (u32 i = kPartitions; i-- > 0;) {
    const bbm::kit::Window& w = m_parts[i];
    if (!w.used()) continue;
    for (u64 b = w.start; b < u64{w.start} + w.length && b < m_dev_blocks; ++b)
      m_api_p->BlockSelect(1, static_cast<u32>(b), 1);
    m_api_p->BlockSelectDone();
  }
  return 0;
}

int BBMgr_BBM_GXO::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data,
                               ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  mode = common;
  if (m_bbt_part_idx < 0) return 0;
  const bbm::kit::Window& t = m_parts[static_cast<u32>(m_bbt_part_idx)];
  if (block < t.start || block > t.end) return 0;
  if (page == 0) {
    mode = per_socket;
    for (u32 s = 0; s < kMaxSockets; ++s) data[s] = m_bbt_page[s].data();
  } else {
    data[0] = nullptr;
  }
  return 0;
}

bool BBMgr_BBM_GXO::BadBlocksReadNotify() {
  const bool failed = BadBlockMgr::BadBlocksReadNotify();
  for (auto& page : m_bbt_page) std::fill(page.begin(), page.end(), 0xFF);
  bool stop = CheckIplIsBad();
  if (!failed && MapBlocks()) stop = true;
  if (MakeBbtSbtAndMap()) stop = true;
  for (u32 s = 0; s < kMaxSockets; ++s) GenBbtPage(s);
  return failed || stop;
}

// The IPL's first two blocks must be good on every socket; the sockets where one is bad are
// failed together.
bool BBMgr_BBM_GXO::CheckIplIsBad() {
  if (m_ipl_part_idx < 0) return false;
  const u32 p = m_parts[static_cast<u32>(m_ipl_part_idx)].start;
  u32 mask = 0;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, s);
    if (list.Contains(p) || list.Contains(p + 1)) mask |= 1u << s;
  }
  if (mask == 0) return false;
  for (u32 s = 0; s < kMaxSockets; ++s)
    if ((mask >> s) & 1u)
      m_api_p->LogWrite(hostif::Format("%d socket at least one of blk 27 or 28 is bad!!!\n",
                                       static_cast<int>(SocketNumChange(s + 1)))
                            .c_str());
  return !m_api_p->SocketFail(AlgorithmTypes::DEV_OP_MISC, mask, 0, 1);
}

// Per socket: the BBT from the list, the spare partition's bad blocks, a replacement for every
// bad block from R up to S, and the region's map block by block.
bool BBMgr_BBM_GXO::MakeBbtSbtAndMap() {
  if (m_remap_part_idx < 0 || m_sbt_part_idx < 0) return false;
  const u32 r0 = m_parts[static_cast<u32>(m_remap_part_idx)].start;
  const u32 s0 = m_parts[static_cast<u32>(m_sbt_part_idx)].start;
  const u32 e0 = m_parts[static_cast<u32>(m_sbt_part_idx)].end;
  const u32 top = std::min(s0, kEntries);  // the replaced region ends below S and 340
  for (u32 s = 0; s < kMaxSockets; ++s) {
    m_bbt[s].assign(kEntries, 0xFF);
    m_sbt[s].assign(kEntries, kFree);
  }
  for (u32 s = 0; s < kMaxSockets; ++s)
    for (const auto& e : bbm::kit::BadList::Of(*this, s)) {
      if (e.blockNum >= kEntries) break;
      m_bbt[s][e.blockNum] = 0x00;
    }
  for (u32 s = 0; s < kMaxSockets; ++s)
    for (u32 b = s0; b < e0 && b < kEntries; ++b)
      if (m_bbt[s][b] == 0x00) m_sbt[s][b] = 0;
  bool stop = false;
  // The replacement of each socket's bad blocks (kNoBlock: none found).
  bbm::kit::PerSocket<std::vector<u32>> repl;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    repl[s].assign(kEntries, kNoBlock);
    u32 k = 1;
    for (u32 b = r0; b < top; ++b) {
      if (m_bbt[s][b] == 0xFF) continue;
      // The k-th block from S upward, below E, that the BBT shows good.
      u32 r = kNoBlock;
      u32 seen = 0;
      for (u32 c = s0; c < e0; ++c) {
        const bool good = c >= kEntries || m_bbt[s][c] == 0xFF;
        if (good && ++seen == k) {
          r = c;
          break;
        }
      }
      if (r == kNoBlock || r >= kEntries) {
        m_api_p->LogWrite(hostif::Format("Fetal error, unable find replacment for block: Dut %d "
                                         "blk %d => \n",
                                         static_cast<int>(s), static_cast<int>(b))
                              .c_str());
        if (bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0xDEAD, 17))
          stop = true;
      }
      m_bbt[s][b] = 0x01;
      m_sbt[s][b] = static_cast<u16>(r);
      if (r < kEntries) m_sbt[s][r] = static_cast<u16>(b);
      repl[s][b] = r;
      ++k;
    }
  }
  for (u32 s = 0; s < kMaxSockets; ++s) {
    bbm::kit::BlockMap& map = m_block_map_p[s];
    if (map.empty()) continue;
    for (u32 b = r0; b < top && b < map.size(); ++b) map[b] = m_bbt[s][b] == 0xFF ? b : repl[s][b];
    // A spare block that stands in for a bad block is not also given to an image block of the
    // spare partition's own. When such an image block carries data (it lies below the
    // partition's Size), that data has no block: the spare partition is short of blocks on this
    // socket, which fails.
    std::vector<bool> taken(kEntries, false);
    for (u32 r : repl[s])
      if (r < kEntries) taken[r] = true;
    const u64 data_end = u64{s0} + m_parts[static_cast<u32>(m_sbt_part_idx)].length;
    bool lost = false;
    for (u64 l = s0; l <= e0 && l < map.size(); ++l) {
      const u32 p = map[static_cast<u32>(l)];
      if (p >= kEntries || !taken[p]) continue;
      map[static_cast<u32>(l)] = kNoBlock;
      if (l < data_end) lost = true;
    }
    if (lost &&
        bbm::kit::NotEnoughBlocks(m_api_p, kShortText)(s, static_cast<u32>(m_sbt_part_idx), 0))
      stop = true;
  }
  return stop;
}

void BBMgr_BBM_GXO::GenBbtPage(u32 s) {
  std::vector<u8>& page = m_bbt_page[s];
  const u32 main = m_page_size * m_dev_word_size;
  const u32 spare = m_spare_size * m_dev_word_size;
  if (page.size() < main + spare) return;
  u8* p = page.data();
  std::fill(p, p + main + spare, 0xFF);
  p[0] = 'B';
  p[1] = 'B';
  p[2] = 'M';
  p[3] = 0;
  PutLe(p + 4, kBbtAt, 4);
  PutLe(p + 8, kSbtAt, 4);
  PutLe(p + 12, kEntries, 2);
  PutLe(p + 14, 50, 2);
  PutLe(p + 16, 260, 2);
  PutLe(p + 18, 60, 2);
  std::copy(m_bbt[s].begin(), m_bbt[s].end(), p + kBbtAt);
  for (u32 i = 0; i < kEntries; ++i) PutLe(p + kSbtAt + 2 * i, m_sbt[s][i], 2);
  PutLe(p + 20, Sum(p + kBbtAt, kEntries), 4);
  PutLe(p + 24, Sum(p + kSbtAt, 2 * kEntries), 4);
  PutLe(p + 28, Sum(p, 28), 4);

  u8* sp = p + main;
  sp[6] = 0x42;
  sp[7] = 0x4D;
  sp[8] = 0;
  sp[9] = 0;
  PutLe(sp + 12, kTableBytes, 4);
  const u32 chunks = main / 512;
  for (u32 c = 0; c < chunks; ++c) EccGen_S(p + 512 * c, sp + c * (spare / chunks) + 2);
  PutLe(sp + spare - 2, Sum(sp, spare - 2) & 0xFFFF, 2);
}

BBM_SCHEME(BBMgr_BBM_GXO, "BBM GXO", 300, "BBMgr_BBM_GXO");
