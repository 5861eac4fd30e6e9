#include "bbm/schemes/BBMgr_Skip_iMX51_2Kpage.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "bbm/ecc/bch_mx51.h"
#include "bbm/kit/bad_list.h"
#include "bbm/kit/imx_table.h"
#include "bbm/kit/map_lookup.h"
#include "bbm/kit/partition_checks.h"
#include "bbm/kit/socket_fail.h"
#include "bbm/kit/top_blocks.h"
#include "hostif/format.h"
#include "hw/lm_phapi.h"

BBM_SCHEME_DTOR(BBMgr_Skip_iMX51_2Kpage)

namespace {
// The mirror and the main table's pattern and version.
constexpr u8 kTable0[8] = {0x31, 0x74, 0x62, 0x42, 0x01, 0xFF, 0xFF, 0xFF};
constexpr u8 kTable1[8] = {0x42, 0x62, 0x74, 0x30, 0x01, 0xFF, 0xFF, 0xFF};
}  // namespace

BBMgr_Skip_iMX51_2Kpage::BBMgr_Skip_iMX51_2Kpage(BBM_CTOR_PARAMS) : BBMgr_Skip(BBM_CTOR_ARGS) {
  m_bb_mark_offset = 0;
  u32 offset = 0;
  if (m_api_p->ParamValueGet("Bad Block Marker Offset", &offset)) m_bb_mark_offset = offset;
}

void BBMgr_Skip_iMX51_2Kpage::ParseBlockNum(u32 block, u32& pos, u32& mask) {
  pos = block / 4;
  mask = bbm::kit::kTwoBitBadMask[block % 4];
}

u32 BBMgr_Skip_iMX51_2Kpage::Initialize() {
  BadBlockMgr::Initialize();
  const u32 d = m_dev_blocks;
  SFValueGetPrivate("SMP Partition Number", &m_partCount, __LINE__, kSchemeFile);
  // The flag run behind the last partition needs one, and there are names for 16.
  if (m_partCount == 0 || m_partCount > kPartitions)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("SMP Partition Number = %u must be 1 to 16", m_partCount).c_str());
  // Data bytes of a block; the addresses are 32-bit, so an End of all ones (or below one
  // block) gives an end block of all ones.
  const u32 b = m_pages_per_block * m_mainarea_sz_bytes;
  if (b == 0) Raise(553, __LINE__, kSchemeFile, "A block of 0 data bytes cannot hold partitions.");
  m_parts.Read(*this, m_partCount, 1, kSchemeFile, [&](u32 i) {
    const bbm::kit::Window& w = m_parts[i];
    m_partStart[i] = w.start / b;
    m_partEnd[i] = (w.end + 1) / b - 1;
    m_partLength[i] = w.length / b + (w.length % b != 0 ? 1 : 0);
    if (m_partEnd[i] >= d && m_partEnd[i] != 0xFFFFFFFFu)
      Raise(553, __LINE__, kSchemeFile, "Partition End Address exceeds device size.");
    if (i > 0) RefuseBelowPrevious(i);
  });
  if (m_mainarea_sz_bytes != 2048) {
    LM_Phapi::fc_printf("BBM Skip_iMX51_2Kpage only support device with 2048 bytes page size.\n");
    Raise(40, __LINE__, kSchemeFile);
  }
  if (d > kTableBlocks)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("The bad block table holds %u blocks; the device has %u", kTableBlocks, d)
              .c_str());
  for (u32 i = 0; i < m_partCount; ++i) RefuseDataOnTop(i);
  if (!bbm::kit::AllocEmptyMaps(m_blockMap, m_api_p, d))
    Raise(553, __LINE__, kSchemeFile, "Allocation of the block maps failed.");
  // Each partition's data blocks, then its room for skipping; behind the last partition nothing
  // but the two table blocks. Signed as the layout counts, cut at the device end.
  auto flag = [&](s64 lo, s64 hiExcl, u32 value) {
    for (s64 blk = std::max<s64>(lo, 0); blk < std::min<s64>(hiExcl, d); ++blk)
      m_api_p->BlockSelect(1, static_cast<u32>(blk), value);
  };
  s64 next = 0;
  for (u32 i = 0; i < m_partCount; ++i) {
    const Flags f = FlagsOf(i);
    flag(f.start, f.dataEnd, 1);
    flag(f.dataEnd, f.end + 1, 0);
    next = f.next();
  }
  for (u64 blk = static_cast<u64>(std::max<s64>(next, 0)); blk < d; ++blk)
    m_api_p->BlockSelect(1, static_cast<u32>(blk), blk + 2 >= d ? 1 : 0);
  // Image blocks D - max .. D - 3 go to no block (RefuseDataOnTop keeps data off them): those
  // that no partition flags, left with the host's selection above, leave it too.
  for (s64 blk = std::max<s64>(s64{d} - m_blk_bad_max, 0); blk + 2 < s64{d}; ++blk)
    m_api_p->BlockSelect(1, static_cast<u32>(blk), 0);
  m_api_p->BlockSelectDone();
  const u32 bytes = std::max(kTablePage, m_page_sz_bytes);
  if (!bbm::kit::AllocPageBuffers(m_mirrorPage, m_api_p, bytes, 0xFF) ||
      !bbm::kit::AllocPageBuffers(m_mainPage, m_api_p, bytes, 0xFF))
    Raise(553, __LINE__, kSchemeFile, "Allocation of the bad block table pages failed.");
  for (u32 s = 0; s < kMaxSockets; ++s) {
    BuildTable(m_mirrorPage[s].get(), kTable0, kMaxSockets);
    BuildTable(m_mainPage[s].get(), kTable1, kMaxSockets);
  }
  return 0;
}

BBMgr_Skip_iMX51_2Kpage::Flags BBMgr_Skip_iMX51_2Kpage::FlagsOf(u32 i) const {
  const s64 start = static_cast<s32>(m_partStart[i]);
  return {start, start + static_cast<s32>(m_partLength[i]), static_cast<s32>(m_partEnd[i])};
}

// Each partition's flags override those of the partitions before it, and the run behind the
// last one is left unprogrammed. The windows go in ascending address order, and no partition's
// data may end below the data of one before it: that one's data would fall into this one's
// room or the run behind the last. (The image is the whole device's, so data of two partitions
// sharing blocks is the same image data.)
void BBMgr_Skip_iMX51_2Kpage::RefuseBelowPrevious(u32 i) const {
  const Flags f = FlagsOf(i);
  const Flags before = FlagsOf(i - 1);
  // An End below the first block's last byte (or of all ones) gives that one no room: only its
  // Start and its data count then.
  if (before.end >= 0) bbm::kit::RefuseNotAscending(*this, m_parts, i, kSchemeFile);
  if (f.dataEnd >= before.dataEnd) return;
  Raise(553, __LINE__, kSchemeFile,
        (f.start < before.start
             ? hostif::Format("%s lies below %s", m_parts.StartName(i), m_parts.StartName(i - 1))
             : hostif::Format("%s runs past the end of the data from %s", m_parts.LengthName(i - 1),
                              m_parts.StartName(i)))
            .c_str());
}

// The skip keeps the blocks from D - max up for the bad blocks it passes over, so image blocks
// D - max .. D - 3 go to no block on any socket, and the tables take page 0 of image blocks D - 2
// and D - 1 on every socket: data flagged on any of them would be lost.
void BBMgr_Skip_iMX51_2Kpage::RefuseDataOnTop(u32 i) const {
  const s64 d = m_dev_blocks;
  const s64 tables = d - 2;
  const s64 unplaced = std::min<s64>(d - m_blk_bad_max, tables);
  const Flags f = FlagsOf(i);
  const s64 first = std::max({f.start, unplaced, s64{0}});
  if (first >= std::min(f.dataEnd, d)) return;
  const bbm::kit::Window& w = m_parts[i];
  const std::string data = hostif::Format("%s = %u with %s = %u reaches", m_parts.LengthName(i),
                                          w.length, m_parts.StartName(i), w.start);
  Raise(553, __LINE__, kSchemeFile,
        (first < tables
             ? hostif::Format("%s image block %u: with %u bad blocks allowed, image blocks %u to "
                              "%u go to no block",
                              data.c_str(), static_cast<u32>(first), m_blk_bad_max,
                              static_cast<u32>(std::max<s64>(unplaced, 0)),
                              static_cast<u32>(tables - 1))
             : hostif::Format("%s block %u, which the bad block tables take", data.c_str(),
                              static_cast<u32>(first)))
            .c_str());
}

// The table page of `socket`'s listed bad blocks (none for kMaxSockets): bytes 0 .. 511 the
// table, the pattern at 512, the code of bytes 0 .. 519 at 520.
void BBMgr_Skip_iMX51_2Kpage::BuildTable(u8* page, const u8* pattern, u32 socket) {
  std::memset(page, 0xFF, 512);
  std::memcpy(page + 512, pattern, 8);
  if (socket < kMaxSockets) {
    for (const auto& e : bbm::kit::BadList::Of(*this, socket)) {
      if (e.blockNum >= kTableBlocks) continue;
      u32 pos = 0, mask = 0;
      ParseBlockNum(e.blockNum, pos, mask);
      page[pos] = static_cast<u8>(page[pos] & mask);
    }
  }
  ECC_Skip_iMX51_8BYTE(page, page + 520);
}

void BBMgr_Skip_iMX51_2Kpage::BlockNumTranslate(u32 block, u32* phys) {
  bbm::kit::LookUpMaps(m_blockMap, block, phys);
}

bool BBMgr_Skip_iMX51_2Kpage::BadBlocksReadNotify() {
  if (const bool failed = BadBlockMgr::BadBlocksReadNotify()) return failed;
  const u32 d = m_dev_blocks;
  // The table blocks on the socket's two highest good blocks, counted down from D - 1, whatever
  // the upward map gives them.
  const auto lowest = bbm::kit::MapUpThenTop(
      *this, m_blockMap, 2, [&](u32 n, u32* phys) { BBMgr_Skip::BlockNumTranslate(n, phys, 0); });
  bool stop = false;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    const s64 mirror = lowest[s] < 0 ? 0 : lowest[s];
    for (u32 n = 0; n + 2 < d && n < d - m_blk_bad_max; ++n) {
      if (static_cast<s64>(m_blockMap[s][n]) < mirror || !m_api_p->BlockSelected(1, n)) continue;
      m_api_p->LogWrite(hostif::Format("Image block %u meets the bad block table blocks on SKT%d",
                                       n, static_cast<int>(bbm::kit::SktNumber(s)))
                            .c_str());
      if (bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1)) stop = true;
      break;
    }
    BuildTable(m_mainPage[s].get(), kTable1, s);
    BuildTable(m_mirrorPage[s].get(), kTable0, s);
  }
  return stop;
}

int BBMgr_Skip_iMX51_2Kpage::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                         ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  mode = common;
  if (page != 0 || blk + 2 < m_dev_blocks || blk >= m_dev_blocks) return 0;
  mode = per_socket;
  bbm::kit::PageBuffers& pages = blk == m_dev_blocks - 1 ? m_mainPage : m_mirrorPage;
  for (u32 s = 0; s < kMaxSockets; ++s) data[s] = pages[s].get();
  return 0;
}

BBM_SCHEME(BBMgr_Skip_iMX51_2Kpage, "Skip_iMX51_2Kpage", 197, "BBMgr_Skip_iMX51_2Kpage");
