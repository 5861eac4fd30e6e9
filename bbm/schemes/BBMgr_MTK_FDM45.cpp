/*
 * Places the code partitions and the file-system area on each socket's good blocks and rebuilds
 * the pages that record block positions or bad counts. Bit 0 of m_feature_set picks the layout:
 * set, all code is laid by plain skip; clear, partitions from the first reserving one on are
 * walked one after another with reserved room. Initialize validates the settings,
 * BadBlocksReadNotify and MapBlocks then fill the maps and the bad counts per unit, and
 * PageDataGet builds its pages from both. m_failed keeps a socket from being failed twice in one
 * scan.
 */
#include "bbm/schemes/BBMgr_MTK_FDM45.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "bbm/kit/bad_list.h"
#include "bbm/kit/block_select.h"
#include "bbm/kit/skip_reserve.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"
#include "hw/lm_phapi.h"

namespace {

// Used for an unset partition start in the settings as well as for an unmapped block in the maps.
constexpr u32 kNone = 0xFFFFFFFFu;
constexpr char kSuperBlockHeader[] = "MTK_FOTA_SUPER_BLOCK_HEADER_V01";

// Log and error formats use %d, so values are cut to 32 bits and read as signed.
int AsInt(u64 v) { return static_cast<int>(static_cast<u32>(v)); }

}  // namespace

BBMgr_MTK_FDM45::BBMgr_MTK_FDM45(BBM_CTOR_PARAMS) : BBMgr_Qualcomm(BBM_CTOR_ARGS) {
  LM_Phapi::fc_printf("BBMgr_MTK_FDM45: ctor\n");
}

BBMgr_MTK_FDM45::~BBMgr_MTK_FDM45() {
  LM_Phapi::fc_printf("BBMgr_MTK_FDM45: dtor\n");
  for (auto& counts : m_fdm_unit_bad_p) counts.clear();
}

u32 BBMgr_MTK_FDM45::NumBlocksProgGet() { return bbm::kit::SkipProgLimit(*this); }

// Without a file-system area, or with it as the first partition, the answer is m_fdm_start itself
// and the gap is empty. Otherwise the gap begins at the end of the partition before it, summed in
// 64 bits so that an unset start cannot wrap.
u32 BBMgr_MTK_FDM45::GapStart() const {
  if (!m_fdm_valid || m_fdm_index == 0) return m_fdm_start;
  const u64 end = u64{m_part_start[m_fdm_index - 1]} + m_part_blocks[m_fdm_index - 1];
  return static_cast<u32>(std::min<u64>(end, m_dev_blocks));
}

// Returns the index range laid by the walk. It looks from index 2 on, so the first two partitions
// always use plain skip. With code flag 1 at indexes 2 to 5 only and maximum blocks 0, 0, 40, 0,
// the answer is 4 to 6, end excluded: index 5 reserves nothing but is walked because it follows
// one that does. If none reserves room, both ends are equal and nothing is walked.
BBMgr_MTK_FDM45::Walked BBMgr_MTK_FDM45::WalkedPartitions() const {
  u32 e = 2;
  while (e < kParts && m_part_code[e] == 1) ++e;
  u32 i = 2;
  while (i < e && m_part_max_blocks[i] == 0) ++i;
  return {i, e};
}

// The file system's programmed part ends after one header block per unit. The smaller of gap start
// and file-system start bounds the code part, so code reaching into the file system is not counted
// beyond its start.
bool BBMgr_MTK_FDM45::Programmed(u32 logical) const {
  if (!m_fdm_valid) return true;
  const u64 fs_end = u64{m_fdm_start} + m_fdm_max_blocks + m_fdm_units;
  return logical < std::min(GapStart(), m_fdm_start) ||
         (logical >= m_fdm_start && logical < fs_end);
}

u32 BBMgr_MTK_FDM45::Initialize() {
  BadBlockMgr::Initialize();
  bool found = false;
  for (u32 n = 0; n < kParts; ++n) {
    SFValueGetPrivate(m_start_names[n], &m_part_start[n], __LINE__, kSchemeFile);
    SFValueGetPrivate(m_size_names[n], &m_part_blocks[n], __LINE__, kSchemeFile);
    SFValueGetPrivate(m_code_names[n], &m_part_code[n], __LINE__, kSchemeFile);
    SFValueGetPrivate(m_mr_names[n], &m_part_mr[n], __LINE__, kSchemeFile);
    SFValueGetPrivate(m_max_names[n], &m_part_max_blocks[n], __LINE__, kSchemeFile);
    if (m_part_start[n] != kNone && m_part_start[n] > m_dev_blocks)
      Raise(553, __LINE__, kSchemeFile, "Partition Address exceeds device size.");
    // The first partition with code flag 0 settles the matter even when its start is unset; the
    // later ones are read and range-checked only.
    if (found || m_part_code[n] != 0) continue;
    found = true;
    m_fdm_valid = m_part_start[n] != kNone;
    m_fdm_start = m_fdm_valid ? m_part_start[n] : m_dev_blocks;
    if (m_fdm_valid) {
      // A unit is 256 blocks, so a size of 2048 gives 8 units; a remainder below 256 adds none.
      m_fdm_units = m_part_blocks[n] >> 8;
      m_fdm_index = n;
      m_fdm_max_blocks = m_part_max_blocks[n];
    }
  }
  // Without a file-system partition every block is laid by the code rules.
  if (!found) m_fdm_start = m_dev_blocks;
  SFValueGetPrivate("Version", &m_fdm_version, __LINE__, kSchemeFile);
  SFValueGetPrivate("Feature set", &m_feature_set, __LINE__, kSchemeFile);
  if (m_fdm_valid) {
    const std::string fs = hostif::Format("MTK Partition %d", AsInt(m_fdm_index + 1));
    if (m_fdm_index == 0)
      Raise(553, __LINE__, kSchemeFile,
            (fs + " is the file-system partition: a code partition must come before it").c_str());
    bbm::kit::CheckMtkFsArea(*this, Area(), fs.c_str(), kSchemeFile);
  }
  bbm::kit::CheckMtkPage(*this, m_fdm_version == 2, kSchemeFile);
  // Each walked partition starts where the one before it ends on the device, from that one's
  // mapped blocks: those must lie below it (the plain skip or the previous walk placed them),
  // else its blocks get none and all go to the last block.
  if (!(m_feature_set & 1)) {
    const Walked w = WalkedPartitions();
    for (u32 k = w.first; k < w.end; ++k) {
      const u32 prev = k - 1;
      if (!IsPartitionUsed(k) || !IsPartitionUsed(prev)) continue;
      // With the previous partition at 200 and 100 blocks long, a start of 300 is accepted and 299
      // is refused.
      if (m_part_start[k] >= u64{m_part_start[prev]} + m_part_blocks[prev]) continue;
      Raise(
          553, __LINE__, kSchemeFile,
          hostif::Format("%s (block %u) lies inside or below MTK Partition %d (Start %u, Size %u)",
                         m_start_names[k], m_part_start[k], AsInt(prev + 1), m_part_start[prev],
                         m_part_blocks[prev])
              .c_str());
    }
  }
  // The code partitions (those before the file-system one) and the file system's data and
  // header blocks are programmed; the algorithm never reaches the blocks kept for bad blocks.
  for (u32 i = 0; i < kParts && m_part_code[i] != 0; ++i)
    if (IsPartitionUsed(i))
      bbm::kit::RefusePastSkipLimit(*this, m_part_start[i], u64{m_part_start[i]} + m_part_blocks[i],
                                    hostif::Format("%s = %u from block %u", m_size_names[i],
                                                   m_part_blocks[i], m_part_start[i]),
                                    kSchemeFile);
  if (m_fdm_valid)
    bbm::kit::RefusePastSkipLimit(
        *this, m_fdm_start, Area().TableBlock(),
        hostif::Format("MTK Partition %d: %u data blocks and %u unit headers from block %u",
                       AsInt(m_fdm_index + 1), m_fdm_max_blocks, m_fdm_units, m_fdm_start),
        kSchemeFile);

  m_maps.Alloc(*this, "MTK FDM 4.5: no memory for the block maps", kSchemeFile);
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (m_fdm_valid && m_fdm_unit_bad_p[s].empty()) m_fdm_unit_bad_p[s].assign(m_fdm_units, 0);
  }

  bool selected = false;
  // m_fdm_index stays 0 without a file-system area, so then no selection is sent at all.
  for (u32 i = 0; i < m_fdm_index; ++i) {
    if (m_part_start[i] >= m_dev_blocks) continue;
    m_api_p->BlockSelect(1, m_part_start[i], 1);
    selected = true;
  }
  if (m_fdm_valid) {
    for (u32 u = 0; u < m_fdm_units; ++u)
      if (u64{Area().HeaderBlock(u)} < m_dev_blocks)
        m_api_p->BlockSelect(1, Area().HeaderBlock(u), 1);
    bbm::kit::SelectAscending(m_api_p, 1, GapStart(), m_fdm_start, 0);
    // In 64 bits because the area may end at or past the last block; the cut to m_dev_blocks then
    // leaves nothing to deselect.
    const u64 after = Area().TableBlock();
    bbm::kit::SelectAscending(m_api_p, 1, static_cast<u32>(std::min<u64>(after, m_dev_blocks)),
                              m_dev_blocks, 0);
    selected = true;
  }
  // Every series of selections ends with BlockSelectDone, so the host applies it.
  if (selected) m_api_p->BlockSelectDone();
  return 0;
}

void BBMgr_MTK_FDM45::BlockNumTranslate(u32 logical, u32* phys) {
  m_maps.Translate(*this, logical, phys);
}

bool BBMgr_MTK_FDM45::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return true;
  bool stop = false;
  m_failed = 0;
  // Each socket is judged before a stop request is acted on, so one socket's failure does not hide
  // another's.
  if (m_fdm_valid)
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
      if (bbm::kit::MtkFsAllowance(*this, s, Area(), stop)) m_failed |= 1u << s;
  if (stop) return true;
  return MapBlocks();
}

// Three steps fill a map, and their order matters: the plain skip, the walk, which looks up where
// the previous partition landed in the same map, and then the file-system area. The clash check
// comes last, when all entries are set.
bool BBMgr_MTK_FDM45::MapBlocks() {
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    auto& map = m_maps.map(s);
    if (map.empty()) continue;
    // Entries of an earlier scan must not survive, as the walk takes an unmapped predecessor as a
    // reason to place nothing.
    map.FillBytes(0xFF);
    const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, s);
    // Logical blocks beyond the map are ignored, and a position past the device is stored as
    // unmapped.
    const auto set = [&](u64 logical, u64 phys) {
      if (logical < map.size())
        map[static_cast<u32>(logical)] = phys < m_dev_blocks ? static_cast<u32>(phys) : kNone;
    };
    // The plain skip up to the first partition that reserves room for itself.
    const auto [i, e] = WalkedPartitions();
    const bool plain = (m_feature_set & 1) != 0;
    const u32 z = plain || i == e ? m_fdm_start : m_part_start[i];
    for (u32 l = 0; l < z && l < map.size(); ++l) set(l, list.SkipUp(l, 0));
    // Each reserving partition continues where the one before it ends (its reserved room, or
    // its last block).
    for (u32 k = i; !plain && k < e; ++k) {
      const u32 prev = k - 1;
      // A predecessor with reserved room is left at its first block plus that room: first block
      // 300 and room 40 give 340, however many bad blocks it met. One without room is left just
      // after its last block: 329 gives 330. A predecessor pushed beyond its room would overlap
      // this partition, which is a case for the clash check at the end.
      const u32 base = m_part_max_blocks[prev]
                           ? m_maps.Mapped(s, m_part_start[prev])
                           : m_maps.Mapped(s, m_part_start[prev] + m_part_blocks[prev] - 1);
      if (base == kNone) continue;  // the partition before it has no blocks of its own
      u64 p = u64{base} + (m_part_max_blocks[prev] ? m_part_max_blocks[prev] : 1);
      // The index only moves forward together with p, so the bad list is passed once per
      // partition; this relies on its ascending order.
      u32 entry = 0;
      // An unset start lies beyond the map, so the loop does not run for it.
      for (u64 l = m_part_start[k]; l < u64{m_part_start[k]} + m_part_blocks[k] && l < map.size();
           ++l) {
        while (entry < list.size() && list[entry].blockNum < p) ++entry;
        // Steps over a run of bad blocks: with p at 340 and 341 and 342 bad, the first two logical
        // blocks get 340 and 343.
        while (entry < list.size() && list[entry].blockNum == p) {
          ++p;
          ++entry;
        }
        set(l, p);
        ++p;
      }
    }
  }
  bool stop = false;
  if (m_fdm_valid) {
    const std::vector<u32> table = bbm::kit::ReadMtkFsTable(*this, Area(), kSchemeFile);
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
      if (m_maps.map(s).empty()) continue;
      // A unit of this socket's file system short of good blocks fails the socket only; a
      // socket failed already keeps what could be placed and is not failed again.
      const std::string fault = bbm::kit::MapMtkFsArea(*this, s, m_maps.map(s).get(), Area(), table,
                                                       m_fdm_unit_bad_p[s], false);
      if (fault.empty() || ((m_failed >> s) & 1u)) continue;
      // Recorded so that the clash check below leaves this socket out.
      m_failed |= 1u << s;
      if (bbm::kit::MtkFailSocket(*this, s, fault)) stop = true;
    }
  }
  if (stop) return true;
  return m_maps.FailClashes(
      *this, NumBlocksProgGet(), [this](u32 l) { return Programmed(l); }, m_failed);
}

// The version 2 layout takes no value, so a unit's count then appears only in the page's main
// data.
void BBMgr_MTK_FDM45::SpareValues(u8* page, bool header, u32 value) const {
  if (m_fdm_version == 2)
    bbm::kit::MtkSpareV2(*this, page, header);
  else
    bbm::kit::MtkSpareV1(*this, page, header, value);
}

// Builds pages 0 to 2 of the second partition's first block. Both tables start at partition index
// 2 and stop before the file system; block numbers come from the socket's map, so they are
// physical.
void BBMgr_MTK_FDM45::SuperBlockPage(u8* buf, u32 page, const bbm::kit::MtkMap& map) const {
  if (page == 0) {
    // Copied without the terminating zero, 31 bytes; the buffer's bytes after it are left as they
    // are.
    std::memcpy(buf, kSuperBlockHeader, sizeof kSuperBlockHeader - 1);
    return;
  }
  if (page == 2) {
    bbm::kit::MtkPartitionRecords(buf, map, m_part_start, m_part_mr, 2, 11, m_fdm_index, true);
    // With the file system at index 6 this is 4, the partitions at indexes 2 to 5.
    store_le32(buf + 160, m_fdm_index - 2);
    return;
  }
  // Page 1: the ranges of partitions 2 to 15, then a sum of the words before it.
  store_le32(buf + 4, m_fdm_index - 2);
  for (u32 k = 2; k < kParts; ++k) {
    // The 12-byte entries form two runs around a 16-byte filler: indexes 2 to 11 take bytes 8 to
    // 127, and 12 to 15 take bytes 144 to 191.
    u8* e = buf + (k < 12 ? 8 + 12 * (k - 2) : 144 + 12 * (k - 12));
    // Indexes from the file system on get zeros, so nothing the buffer held there enters the sum.
    if (k >= m_fdm_index) {
      std::memset(e, 0, 12);
      continue;
    }
    const u32 first = map(m_part_start[k]);
    const u32 last = map(m_part_start[k] + m_part_blocks[k] - 1);
    store_le32(e, first);
    store_le32(e + 4, last);
    // The third word is the last block of the reserved room: first block 300 and room 40 give 339.
    // Without room it repeats the last block.
    store_le32(e + 8, m_part_max_blocks[k] ? first + m_part_max_blocks[k] - 1 : last);
  }
  std::memset(buf + 128, 0xFF, 16);
  std::memset(buf + 192, 0, 76);
  u32 sum = 0;
  // The 67 words are bytes 0 to 267, right up to the sum's own place, so the entries and fillers
  // must be written before it. Word 0 is not set here but is counted with the value the buffer
  // holds. The sum wraps at 32 bits.
  for (u32 w = 0; w < 67; ++w) sum += load_le32(buf + 4 * w);
  store_le32(buf + 268, sum);
}

// At most one case applies to a page, and whatever matches none stays the image's. The layout bit
// decides where the partition tables go: on the last page of the second partition's first block
// when set, on that block's pages 0 to 2 when clear.
int BBMgr_MTK_FDM45::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                 ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  const auto build = [&](const bbm::kit::MtkMaps::Fields& fields) {
    m_maps.Build(*this, data, mode, fields);
  };
  if (blk == 0 && page == 0) {
    build([&](u32, u8* buf, const bbm::kit::MtkMap& map) {
      bbm::kit::MtkBootHeader(buf, map, m_part_blocks[0]);
      SpareValues(buf, false, 0);
      return true;
    });
  } else if (blk >= m_fdm_start) {
    // The unit headers follow the data blocks directly, one block per unit; only their page 0 is
    // built.
    const u64 first_header = u64{m_fdm_start} + m_fdm_max_blocks;
    if (m_fdm_valid && page == 0 && blk >= first_header && blk - first_header < m_fdm_units) {
      const u32 unit = static_cast<u32>(blk - first_header);
      build([&](u32 s, u8* buf, const bbm::kit::MtkMap&) {
        // Bad blocks of the unit plus 12, so 2 bad blocks store 14; a unit without a recorded
        // count is treated as having none.
        const u32 value = (m_fdm_unit_bad_p[s].size() > unit ? m_fdm_unit_bad_p[s][unit] : 0) + 12;
        store_le32(buf + 64, value);
        store_le32(buf + 320, value);
        SpareValues(buf, true, value);
        return true;
      });
    }
  } else if ((m_feature_set & 1) && blk == m_part_start[1] && page == m_pages_per_block - 1) {
    build([&](u32, u8* buf, const bbm::kit::MtkMap& map) {
      bbm::kit::MtkPartitionRecords(buf, map, m_part_start, m_part_mr, 1, 10, m_fdm_index, true);
      // This table starts at index 1, so a file system at index 6 gives 5, one more than the super
      // block's count.
      store_le32(buf + 160, m_fdm_index - 1);
      SpareValues(buf, false, 0);
      return true;
    });
  } else if (!(m_feature_set & 1) && blk == m_part_start[1] && page <= 2) {
    build([&](u32, u8* buf, const bbm::kit::MtkMap& map) {
      SuperBlockPage(buf, page, map);
      if (page != 0) SpareValues(buf, false, 0);  // the header keeps the image's spare
      return true;
    });
  } else {
    for (u32 k = 0; k < m_fdm_index; ++k) {
      // Only the first block of a partition with both flags equal to 1 gets a block list;
      // m_fdm_index bounds the search to partitions before the file system.
      if (m_part_start[k] != blk || m_part_code[k] != 1 || m_part_mr[k] != 1) continue;
      build([&](u32, u8* buf, const bbm::kit::MtkMap& map) {
        if (!bbm::kit::MtkBlockList(buf, map, m_part_start[k], m_part_blocks[k], page,
                                    m_page_size / 4))
          return false;
        SpareValues(buf, false, 0);
        return true;
      });
      break;
    }
  }
  return 0;
}

BBM_SCHEME(BBMgr_MTK_FDM45, "MTK NAND FDM 4.5", 157, "BBMgr_MTK_FDM45");
