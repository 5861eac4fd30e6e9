/*
 * Adds a bad-block table per socket to a multi-partition layout and finds the bad blocks with its
 * own page scan. In the scan BB_InitialHandleBBMark clears m_bbInfo, BB_MarkQueryPage hands out
 * the compare arrays the constructor prepared, BB_MarkAnalyzePageResult records the bad sockets of
 * a block and BB_GetBadBlockInfo copies the result out. BadBlocksReadNotify then fails sockets
 * whose bad blocks touch the table area or push data onto it, and PageDataGet composes the table
 * pages from each socket's bad list when they are asked for.
 */
#include "bbm/schemes/BBMgr_MPF_Uboot.h"

#include <algorithm>
#include <cstring>

#include "bbm/kit/bad_list.h"
#include "bbm/kit/imx_table.h"
#include "bbm/kit/reserved_top.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"

BBM_SCHEME_DTOR(BBMgr_MPF_Uboot)

namespace {
// The byte positions of page 0 that decide whether a block is bad.
constexpr u32 kMarks[3] = {512, 517, 2048};
}  // namespace

BBMgr_MPF_Uboot::BBMgr_MPF_Uboot(BBM_CTOR_PARAMS) : BBMgr_GenericMPF(BBM_CTOR_ARGS) {
  try {
    m_blankPage.assign(m_page_sz_bytes, 0xFF);
    for (auto& p : m_tablePage) p.assign(m_page_sz_bytes, 0xFF);
    m_markExpected.assign(m_page_sz_bytes, 0x00FF);
    // The three mark bytes are compared; the upper lines of an 8-bit bus float high and are not.
    m_markMask.assign(m_page_sz_bytes, 0x00FF);
    // The constructor runs before Initialize checks the geometry, so a page too short for position
    // 2048 must not be indexed here.
    for (u32 k : kMarks)
      if (k < m_markMask.size()) m_markMask[k] = 0xFF00;
    m_bbInfo.assign(m_dev_blocks, 0);
  } catch (const std::bad_alloc&) {
    Raise(553, __LINE__, kSchemeFile, "Not Enough Available memory.");
  }
}

u32 BBMgr_MPF_Uboot::Initialize() {
  // The chunk layout, the mark positions and the table code are fixed to this geometry.
  if (m_mainarea_sz_bytes != 2048 || m_spare_sz_bytes != 64 || m_dev_word_size != 1)
    Raise(553, __LINE__, kSchemeFile,
          "Multiple Partition Uboot serves pages of 2048 + 64 bytes on an 8-bit bus only.");
  BBMgr_GenericMPF::Initialize();
  // Each table byte covers four blocks, so 2048 bytes hold 8192 blocks.
  if (m_dev_blocks / 4 > m_page_size * static_cast<u32>(m_dev_word_size))
    Raise(553, __LINE__, kSchemeFile,
          "Bad block manager does not support creating tables larger than 1 page.");
  // The tables take every page of blocks D - 2 and D - 1 on every socket: a partition's data
  // reaching them would be lost there.
  const u32 tables = m_dev_blocks >= 2 ? m_dev_blocks - 2 : 0;
  for (u32 i = 0; i < kPartitions; ++i)
    bbm::kit::RefuseDataReaching(*this, m_parts, i, tables, "the bad block tables", kSchemeFile);
  // No partition's data may reach these two blocks, so they are selected here on their own.
  for (u32 b : {m_dev_blocks - 2, m_dev_blocks - 1}) {
    m_api_p->BlockSelect(1, b, 1);
    m_api_p->BlockSelectDone();
  }
  return 0;
}

void BBMgr_MPF_Uboot::BlockNumTranslate(u32 block, u32* phys) {
  if (block >= m_dev_blocks - 2) {
    for (u32 s = 0; s < kMaxSockets; ++s) phys[s] = block;
    return;
  }
  BBMgr_GenericMPF::BlockNumTranslate(block, phys);
}

void BBMgr_MPF_Uboot::GetBlankPage(DATA_MODE_E& mode, u8** data) {
  mode = common;
  for (u32 s = 0; s < kMaxSockets; ++s) data[s] = m_blankPage.data();
}

void BBMgr_MPF_Uboot::GetBBTable(int type, DATA_MODE_E& mode, u8** data) {
  mode = per_socket;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    GenerateBBTable(type, m_tablePage[s].data(), m_bb_table_p[s], static_cast<int>(m_bb_count[s]));
    data[s] = m_tablePage[s].data();
  }
}

void BBMgr_MPF_Uboot::GenerateBBTable(int type, u8* page, const BadBlkTable* list, int count) {
  // The socket's buffer serves both table types in turn, so the earlier table is wiped first. A
  // count of zero or less gives a table built from an empty list.
  std::memset(page, 0xFF, m_page_sz_bytes);
  bbm::kit::ComposeImx35TablePage(page, type == 2,
                                  bbm::kit::BadList(list, count > 0 ? static_cast<u32>(count) : 0));
}

int BBMgr_MPF_Uboot::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                 ImagePageInfo& info) {
  if (blk < m_dev_blocks - 2) return BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  // The distance from the device's end is the table type: with 1024 blocks, block 1023 gives 1
  // (main) and 1022 gives 2 (mirror).
  if (page != 0)
    GetBlankPage(mode, data);
  else
    GetBBTable(static_cast<int>(m_dev_blocks - blk), mode, data);
  return 0;
}

bool BBMgr_MPF_Uboot::BadBlocksReadNotify() {
  bool result = BBMgr_GenericMPF::BadBlocksReadNotify();
  for (u32 s = 0; s < kMaxSockets; ++s) {
    // A partition whose bad blocks push its data onto a table block would have two pages
    // programmed into one: the socket lacks blocks for that partition.
    const bbm::kit::BlockMap& map = m_block_map_p[s];
    for (u32 l = 0; l + 2 < m_dev_blocks && l < map.size(); ++l) {
      // On a device of 1024 blocks only data mapped to 1022 or 1023 counts as a clash; unselected
      // blocks are not programmed and cannot collide.
      if (map[l] < m_dev_blocks - 2 || map[l] >= m_dev_blocks || !m_api_p->BlockSelected(1, l))
        continue;
      u32 p = 0;
      // When no partition holds the block, p stops at the last index and that number is logged.
      while (p + 1 < kPartitions &&
             !(m_parts[p].used() && l >= m_parts[p].start && l <= m_parts[p].end))
        ++p;
      m_api_p->LogWrite(hostif::Format("Not enough blocks in partition %d on DUT%d \n",
                                       static_cast<int>(p),
                                       static_cast<int>(SocketNumChange(s + 1)))
                            .c_str());
      if (bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1)) result = true;
      // One clash is enough to fail the socket, so further ones are not reported.
      break;
    }
    for (const auto& e : bbm::kit::BadList::Of(*this, s)) {
      // With 1024 blocks the table area is 1020 to 1023.
      if (e.blockNum < m_dev_blocks - 4) continue;
      m_api_p->LogWrite(hostif::Format("Device failed due to bad block in table area: skt:%d "
                                       "blkNum:%d",
                                       static_cast<int>(s), static_cast<int>(e.blockNum))
                            .c_str());
      if (bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_TABLE_STYLE, s, 0, 0))
        result = true;
      break;
    }
  }
  return result;
}

bool BBMgr_MPF_Uboot::BB_InitialHandleBBMark() {
  std::fill(m_bbInfo.begin(), m_bbInfo.end(), u8{0});
  return true;
}

int BBMgr_MPF_Uboot::BB_MarkQueryPage(int query, int block, int& page, u16* expected, u16* mask) {
  (void)block;
  page = query;
  // One entry per bus word of the page (main and spare), as the scan's arrays hold them.
  const std::size_t words =
      std::min<std::size_t>(m_markExpected.size(), m_page_size + m_spare_size);
  std::copy_n(m_markExpected.begin(), words, expected);
  std::copy_n(m_markMask.begin(), words, mask);
  return 1;
}

u16 BBMgr_MPF_Uboot::BB_MarkAnalyzePageResult(int query, int block, u16* result) {
  (void)query;
  // Results are held per bus word, so a page that ends before position 2048 has no entry to read
  // there.
  if (m_page_size + m_spare_size <= kMarks[2]) return 0;
  // Only a socket whose bit is set at all three positions counts: 0x05, 0x07 and 0x0D leave 0x05,
  // which is sockets 0 and 2.
  const u16 v = static_cast<u16>(result[kMarks[0]] & result[kMarks[1]] & result[kMarks[2]]);
  if (v != 0 && block >= 0 && static_cast<u32>(block) < m_bbInfo.size())
    m_bbInfo[static_cast<u32>(block)] = static_cast<u8>(v);
  return 0;
}

int BBMgr_MPF_Uboot::BB_MarkGetNumPages(int block) {
  (void)block;
  return 1;
}

bool BBMgr_MPF_Uboot::BB_GetBadBlockInfo(u8* info) {
  if (!info) return false;
  // Copies one byte for each device block, so info must have room for m_dev_blocks entries.
  std::copy(m_bbInfo.begin(), m_bbInfo.end(), info);
  return true;
}

BBM_SCHEME(BBMgr_MPF_Uboot, "Multiple Partition Uboot", 184, "BBMgr_MPF_Uboot");
