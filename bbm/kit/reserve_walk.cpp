#include "bbm/kit/reserve_walk.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "bbm/kit/image_read.h"
#include "bbm/kit/raise.h"
#include "hostif/format.h"

namespace bbm::kit {

namespace {

int AsInt(u64 v) { return static_cast<int>(static_cast<u32>(v)); }

}  // namespace

ReserveWalkResult ReserveWalk(BadBlockMgr& m, u32 socket, const ReserveWalkRules& rules,
                              u32 count) {
  const BadList list = BadList::Of(m, socket);
  BadBlockMgr::BadBlkTable* entries = m.m_bb_table_p[socket];
  const u32 n = list.size();
  const s64 lowest = rules.lowest;
  s64 j = s64{m.m_dev_blocks} - 1;
  u32 k = 0;
  while (k < n && j >= lowest) {
    // An entry that takes no replacement (a block of the reserve, or above the table) is
    // passed over.
    if (entries[k].blockNum >= rules.replacedBelow) {
      ++k;
      continue;
    }
    // Bad candidates are passed over and counted.
    while (j >= lowest && list.Contains(static_cast<u32>(j))) {
      --j;
      ++count;
    }
    if (j < lowest) break;
    entries[k].replBlock = static_cast<u32>(j);
    if (rules.countGiven) ++count;
    ++k;
    --j;
  }
  ReserveWalkResult r;
  r.count = count;
  r.next = static_cast<u32>(j);
  r.visited = k;
  for (; k < n; ++k) r.exhausted = r.exhausted || entries[k].blockNum < rules.replacedBelow;
  return r;
}

u32 WriteReserveTable(u8* out, u32 capacity, const ReserveHeader& h, const BadList& list,
                      u32 rowsBelow, bool bigEndian) {
  const u64 length = ReserveTableBytes(list.size());
  std::memset(out, 0, static_cast<std::size_t>(std::min<u64>(length, capacity)));
  u64 at = 0;
  auto word = [&](u32 v) {
    if (at + 4 <= capacity) {
      if (bigEndian)
        store_be32(out + at, v);
      else
        store_le32(out + at, v);
    }
    at += 4;
  };
  word(h.dwSignature);
  word(h.dwBadBlkCnt);
  word(h.dwReDirectBlkIdx);
  for (const auto& e : list) {
    if (e.blockNum >= rowsBelow) continue;
    word(e.blockNum);
    word(e.replBlock);
  }
  return static_cast<u32>(length);
}

void LogReserveLayout(BadBlockMgr& m, u32 rbaAmount, u32 ubaStart) {
  m.m_api_p->LogWrite(hostif::Format("Device Total Blocks=%d, Reserved Area Blocks = %d",
                                     AsInt(m.m_dev_blocks), AsInt(rbaAmount))
                          .c_str());
  m.m_api_p->LogWrite(hostif::Format("User Block Start=%d", AsInt(ubaStart)).c_str());
}

void CheckReserveLayout(const BadBlockMgr& m, u32 ubaStart, const char* file) {
  if (m.m_img_blocks > m.m_dev_blocks)
    RaiseFor(m, 553, __LINE__, file, "Image blks exceed device blks");
  if (ubaStart >= m.m_dev_blocks) RaiseFor(m, 553, __LINE__, file, "UBA area exceeds device size.");
}

void CheckReserveAbove(const BadBlockMgr& m, u32 rbaStart, const char* file) {
  if (m.m_dev_blocks > rbaStart) return;
  RaiseFor(m, 553, __LINE__, file,
           hostif::Format("Device Total Blocks=%u: the reserved block area starts at block %u, "
                          "the device needs more blocks",
                          m.m_dev_blocks, rbaStart)
               .c_str());
}

void CheckReserveImage(const BadBlockMgr& m, u32 blocks, const char* file) {
  if (m.m_img_blocks >= blocks) return;
  RaiseFor(m, 553, __LINE__, file,
           hostif::Format("Image blks=%u: the reserved block area layout takes image blocks 0 "
                          "to %u, the image area needs %u blocks",
                          m.m_img_blocks, blocks - 1, blocks)
               .c_str());
}

void CheckReserveTableFits(const BadBlockMgr& m, u64 tableBytes, u64 room, bool codesFit,
                           const char* file) {
  if (tableBytes <= room && codesFit) return;
  RaiseFor(m, 553, __LINE__, file,
           hostif::Format("Page Size is not supported: a page of %u main and %u spare bytes does "
                          "not hold a table of %u bad blocks with its sector codes",
                          m.m_mainarea_sz_bytes, m.m_spare_sz_bytes, m.m_blk_bad_max)
               .c_str());
}

bool SectorSpareFits(const BadBlockMgr& m, u32 spareBytes) {
  const u32 sectors = m.m_mainarea_sz_bytes / 512;
  return m.m_mainarea_sz_bytes % 512 == 0 && u64{spareBytes} * sectors <= m.m_spare_sz_bytes;
}

void AllocReserveBuffers(const BadBlockMgr& m, PerSocket<BlockMap>& maps, PageBuffers& pages,
                         u32 pageBytes, const char* file) {
  if (!AllocEmptyMaps(maps, m.m_api_p, m.m_dev_blocks) ||
      !AllocPageBuffers(pages, m.m_api_p, pageBytes, 0x00))
    RaiseFor(m, 553, __LINE__, file, "Malloc is not successful.");
  for (auto& map : maps) map.FillBytes(0xFF);
  for (auto& page : pages) page.FillBytes(0x00);
}

void ServeTableBlock(u32 page, BadBlockMgr::DATA_MODE_E& mode, u8** data, const PageBuffers& tables,
                     u8* blank) {
  mode = page == 0 ? BadBlockMgr::per_socket : BadBlockMgr::common;
  for (u32 s = 0; s < kMaxSockets; ++s) data[s] = page == 0 ? tables[s].get() : blank;
}

}  // namespace bbm::kit
