/*
 * Skips bad blocks in a boot partition, replaces those of a managed partition from a reserve at
 * the device's end, and writes the replacements into a coded table page per socket. Initialize
 * reads the partition records and settles which blocks are programmed. After the scan
 * BadBlocksReadNotify runs MakeBRTable, MapBlock and GenBBTPage in that order, because the last
 * two both draw on the reserve list the first one fills in m_BB_RP_Table. BlockNumTranslate and
 * PageDataGet then serve the finished maps and pages.
 */
#include "bbm/schemes/BBMgr_MP_BBT_with_12BitECC.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "bbm/ecc/bch12.h"
#include "bbm/kit/bad_list.h"
#include "bbm/kit/image_read.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"
#include "hw/lm_phapi.h"

namespace {

constexpr const char* kPartitionCount = "MP BBT Totoal Partition:";
// Four chunks of 538 bytes take 2152 of the page's 2176 bytes; each holds 512 table bytes and the
// 26 that follow them.
constexpr u32 kChunk = 538;
constexpr u32 kChunkData = 512;
constexpr u32 kChunks = 4;
constexpr u32 kEntryBytes = 8;
// The first logical blocks of the boot partition's pairs that must sit on consecutive blocks.
constexpr u32 kPairs[] = {7, 9, 11, 13};

int Dut(u32 s) { return static_cast<int>(BadBlockMgr::SocketNumChange(s + 1)); }

// Low byte first: 0x03FF is stored as FF 03. Bits above the sixteenth are dropped, which block
// numbers on a device of up to 4096 blocks never have.
void Put16(u8* p, u32 v) {
  p[0] = static_cast<u8>(v);
  p[1] = static_cast<u8>(v >> 8);
}

}  // namespace

BBMgr_MP_BBT_with_12BitECC::BBMgr_MP_BBT_with_12BitECC(BBM_CTOR_PARAMS)
    : BBMgr_Skip(BBM_CTOR_ARGS) {
  LM_Phapi::fc_printf("BBMgr_MP_BBT_with_12BitECC: Ctor\n");
}

BBMgr_MP_BBT_with_12BitECC::~BBMgr_MP_BBT_with_12BitECC() {
  LM_Phapi::fc_printf("BBMgr_MP_BBT_with_12BitECC: dtor\n");
  m_bb_marks.reset();
  m_part_p.reset();
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    m_dwBlockMap[s].reset();
    m_bBBTPageBuff[s].reset();
    m_BB_RP_Table[s].reset();
  }
}

u32 BBMgr_MP_BBT_with_12BitECC::NumBlocksProgGet() {
  // Five percent of the blocks, rounded down, stay in reserve: 4096 blocks give 204 reserved and
  // 3892 programmed. The 64-bit product keeps a large block count from overflowing.
  return m_dev_blocks - static_cast<u32>(u64{m_dev_blocks} * 5 / 100);
}

u32 BBMgr_MP_BBT_with_12BitECC::Initialize() {
  BadBlockMgr::Initialize();
  m_reserve_blks = m_dev_blocks - NumBlocksProgGet();
  m_total_blks = m_dev_blocks;
  if (!m_bb_marks.Alloc(m_dev_blocks))
    Raise(553, __LINE__, kSchemeFile, "Not Enough Available Memory.");
  m_bb_marks.Clear();
  // Per-socket buffers from an earlier call are kept. A device of fewer than 20 blocks has a
  // reserve of 0, and its replacement table still gets one entry.
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (m_dwBlockMap[s].empty() && !m_dwBlockMap[s].Alloc(m_api_p, m_dev_blocks))
      Raise(545, __LINE__, kSchemeFile, "No engoht memory for m_dwBlockMap\n");
    if (m_bBBTPageBuff[s].empty() && !m_bBBTPageBuff[s].Alloc(m_api_p, m_page_sz_bytes))
      Raise(545, __LINE__, kSchemeFile, "No engoht memory for m_bBBTPageBuff\n");
    if (m_BB_RP_Table[s].empty() && !m_BB_RP_Table[s].Alloc(m_api_p, std::max(m_reserve_blks, 1u)))
      Raise(545, __LINE__, kSchemeFile, "No engoht memory for m_BB_RP_Table\n");
  }
  LM_Phapi::fc_printf("BBMARKPOS1 = %d\n", static_cast<int>(kMarkPos));
  LM_Phapi::fc_printf("BBMARKPOS2 = %d\n", static_cast<int>(kMarkPos + 1));
  if (m_dev_word_size != 1) Raise(553, __LINE__, kSchemeFile, "Current only support 8 bit device.");
  if (m_page_size != 2048 || m_spare_size != 128)
    Raise(553, __LINE__, kSchemeFile, "Current only support 2048+128 8bit.");
  if (m_dev_blocks > 4096)
    Raise(553, __LINE__, kSchemeFile,
          "Unsupport dev_block.currently only support <= 4096: page buff should change in SW");

  m_part_count = 0;
  SFValueGetPrivate(kPartitionCount, &m_part_count, __LINE__, kSchemeFile);
  // The boot and managed partitions are records 2 and 3, read only when N >= 5; more records
  // than the device has blocks (and the two never-read ones) describe no device.
  if (m_part_count < 5 || m_part_count > m_dev_blocks + 2)
    Raise(
        553, __LINE__, kSchemeFile,
        hostif::Format("%s %u is outside 5 .. %u", kPartitionCount, m_part_count, m_dev_blocks + 2)
            .c_str());
  // Kept across Initialize calls while the count stays; a new count needs new records.
  if (!m_part_p || m_part_records != m_part_count) {
    m_part_p.reset(new (std::nothrow) Partition[m_part_count]);
    m_part_records = m_part_p ? m_part_count : 0;
    if (!m_part_p) Raise(553, __LINE__, kSchemeFile, "Not Enough Available Memory. for m_part_p");
  }
  // Record n takes the keys numbered n + 1, and records 0 and N - 1 are never read. With a count
  // of 5, records 1 to 3 come from the keys of partitions 2 to 4, so the boot record 2 is "MP BBT
  // Partition 3".
  for (u32 n = 1; n + 1 < m_part_count; ++n) {
    Partition& p = m_part_p[n];
    const int key = static_cast<int>(n + 1);
    const std::string attr = hostif::Format("MP BBT Partition %d Attribute", key);
    const std::string start = hostif::Format("MP BBT Partition %d Start", key);
    const std::string end = hostif::Format("MP BBT Partition %d End", key);
    const std::string length = hostif::Format("MP BBT Partition %d Length", key);
    SFValueGetPrivate(attr.c_str(), &p.attribute, __LINE__, kSchemeFile);
    SFValueGetPrivate(start.c_str(), &p.start, __LINE__, kSchemeFile);
    SFValueGetPrivate(end.c_str(), &p.end, __LINE__, kSchemeFile);
    SFValueGetPrivate(length.c_str(), &p.length, __LINE__, kSchemeFile);
  }

  // The unused tail of each partition (Start + Length up to End) is not programmed; blocks
  // past the device are never named.
  for (u32 n = m_part_count - 1; n >= 1; --n) {
    const Partition& p = m_part_p[n];
    if (p.start == 0xFFFFFFFFu) continue;
    const u64 stop = std::min<u64>(p.end, m_dev_blocks);
    // End is exclusive: Start 100, Length 80 and End 200 deselect 180 to 199. The 64-bit sum
    // cannot wrap when Start and Length are large.
    for (u64 b = u64{p.start} + p.length; b < stop; ++b) {
      if (m_api_p->BlockSelected(1, static_cast<u32>(b)))
        m_api_p->BlockSelect(1, static_cast<u32>(b), 0);
    }
    m_api_p->BlockSelectDone();
  }
  // Blocks 1 and 2 carry the table pages, so they are selected again in case a partition's tail
  // has just taken them out.
  for (u32 b = 1; b <= 2; ++b) {
    if (!m_api_p->BlockSelected(1, b)) m_api_p->BlockSelect(1, b, 1);
  }
  m_api_p->BlockSelectDone();
  LeaveOutUnplacedBlocks();
  return 0;
}

// Goes through the selected blocks below the reserve for which MapBlock will have no entry, so it
// must follow the other selection steps. A table block or an image block with data is refused,
// since it could not be placed; an erased one is just deselected.
void BBMgr_MP_BBT_with_12BitECC::LeaveOutUnplacedBlocks() {
  const Partition& boot = m_part_p[kBootRecord];
  const Partition& managed = m_part_p[kManagedRecord];
  const u32 programmed = NumBlocksProgGet();
  bool deselected = false;
  for (u32 b = 0; b < programmed; ++b) {
    // MapBlock places the boot walk's logical blocks 0 .. End - 1 and the managed partition's
    // Start .. End - 1; every other block gets none.
    if (b < boot.end || (b >= managed.start && b < managed.end)) continue;
    if (!m_api_p->BlockSelected(1, b)) continue;
    if (IsTableBlock(static_cast<int>(b)))
      Raise(553, __LINE__, kSchemeFile,
            hostif::Format("MP BBT Partition 3 End %u leaves table block %u without a block",
                           boot.end, b)
                .c_str());
    if (b < m_img_blocks && bbm::kit::ImageBlockHoldsData(*this, b, kSchemeFile))
      Raise(553, __LINE__, kSchemeFile,
            hostif::Format("Image block %u holds data outside MP BBT Partition 3 (End %u) and "
                           "MP BBT Partition 4 (Start %u, End %u)",
                           b, boot.end, managed.start, managed.end)
                .c_str());
    // Erased in the image: nothing is lost when it is not programmed.
    m_api_p->BlockSelect(1, b, 0);
    deselected = true;
  }
  if (deselected) m_api_p->BlockSelectDone();
}

bool BBMgr_MP_BBT_with_12BitECC::IsBad(u32 s, u64 blk) const {
  // The 64-bit argument lets MapBlock ask about t + m + 3 without wrapping; numbers beyond 32 bits
  // count as not bad.
  return blk <= 0xFFFFFFFFu && bbm::kit::BadList::Of(*this, s).Contains(static_cast<u32>(blk));
}

void BBMgr_MP_BBT_with_12BitECC::BlockNumTranslate(u32 logical, u32* phys) {
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
    phys[s] = logical < m_dwBlockMap[s].size() ? m_dwBlockMap[s][logical] : 0xFFFFFFFFu;
}

int BBMgr_MP_BBT_with_12BitECC::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                            ImagePageInfo& info) {
  const int r = BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  mode = common;
  // Blocks 1 and 2 carry the same table page, whose content is ready only once GenBBTPage has run.
  // Their other pages get a null pointer in data[0] in place of image data.
  if (blk == 1 || blk == 2) {
    if (page == 0) {
      mode = per_socket;
      for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = m_bBBTPageBuff[s].get();
    } else {
      data[0] = nullptr;
    }
  }
  return r;
}

bool BBMgr_MP_BBT_with_12BitECC::BadBlocksReadNotify() {
  bool stop = BadBlockMgr::BadBlocksReadNotify();
  const u32 active = ActiveSockets();
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    // Only the first list entry is looked at, so finding a bad block among 0 to 2 relies on the
    // list being in ascending order.
    if ((active & (1u << s)) && m_bb_count[s] > 0 && m_bb_table_p[s][0].blockNum < 3 &&
        bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1))
      stop = true;
  }
  if (stop) return true;
  if (MakeBRTable()) return true;
  // A socket short of blocks for its boot or managed data has been failed; the power-up then
  // stops with no table page built, whatever the host's answer.
  if (MapBlock() != 0) return true;
  GenBBTPage();
  return false;
}

bool BBMgr_MP_BBT_with_12BitECC::MakeBRTable() {
  bool stop = false;
  m_failed = 0;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    m_BB_RP_Table[s].FillBytes(0xFF);
    // A socket over the reserve keeps a table of 0xFFFFFFFF entries and its bit in m_failed, by
    // which MapBlock knows not to fail it a second time.
    if (m_bb_count[s] > m_reserve_blks) {
      m_failed |= 1u << s;
      m_api_p->LogWrite(
          hostif::Format("Found too many bad blocks: %d, on DUT%d, max allowed is %d \n",
                         static_cast<int>(m_bb_count[s]), static_cast<int>(SocketNumChange(s + 1)),
                         static_cast<int>(m_reserve_blks))
              .c_str());
      // The host's stop answer is honoured.
      if (bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1)) stop = true;
      continue;
    }
    // The reserve list runs down from the device's end past bad blocks: with 1024 blocks and 1022
    // bad it begins 1023, 1021, 1020.
    u32 c = m_total_blks;
    for (u32 i = 0; i < m_reserve_blks && c > 0; ++i) {
      do {
        --c;
      } while (c > 0 && IsBad(s, c));
      m_BB_RP_Table[s][i] = c;
    }
  }
  return stop;
}

u32 BBMgr_MP_BBT_with_12BitECC::MapBlock() {
  const Partition& boot = m_part_p[kBootRecord];
  const Partition& managed = m_part_p[kManagedRecord];
  u32 failing = 0;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, s);
    u32 k = 0;
    u32 j = 0;
    for (const auto& e : list) {
      // The unsigned difference tests both limits at once: with Start 20 and Length 10, block 29
      // gives 9 and counts, 30 gives 10 and does not, and 19 wraps to a huge value.
      if (e.blockNum - boot.start < boot.length) ++k;
      if (e.blockNum - managed.start < managed.length) ++j;
    }
    const u32 boot_room = boot.end - boot.start - boot.length + 1;
    // A socket failed already for its reserve is out of the job: it stops nothing.
    const bool failed = (m_failed >> s) & 1u;
    std::string fault;
    if (k > boot_room)
      fault = hostif::Format(
          "Too many bad blocks in the boot partition: %d, on DUT%d, max "
          "allowed is %d \n",
          static_cast<int>(k), Dut(s), static_cast<int>(boot_room));
    else if (j > m_reserve_blks)
      fault = hostif::Format(
          "Too many bad blocks in the managed partition: %d, on DUT%d, max "
          "allowed is %d \n",
          static_cast<int>(j), Dut(s), static_cast<int>(m_reserve_blks));

    u32* map = m_dwBlockMap[s].get();
    const u32 entries = m_dwBlockMap[s].size();
    // Whatever the two walks below do not reach stays 0xFFFFFFFF, without a place.
    std::fill(map, map + entries, 0xFFFFFFFFu);
    // Boot partition: logical 0 .. End - 1 skip-mapped from block 0.
    u64 c = 0;
    const u32 bootEnd = std::min(boot.end, entries);
    for (u32 n = 0; n < bootEnd; ++n) {
      while (c < m_dev_blocks && list.Contains(static_cast<u32>(c))) ++c;
      if (c >= m_dev_blocks) break;
      const u64 t = c;
      map[n] = static_cast<u32>(t);
      c = t + 1;
      if (std::find(std::begin(kPairs), std::end(kPairs), n) == std::end(kPairs) ||
          !IsBad(s, t + 1))
        continue;
      // The pair's second block is bad: both move up to the first two consecutive good blocks.
      for (u64 m = 0; m < boot.end; ++m) {
        if (t + m + 3 >= m_dev_blocks) break;
        if (!IsBad(s, t + m + 2) && !IsBad(s, t + m + 3)) {
          // Suppose logical 7 has t = 7 and block 8 is bad: with 9 and 10 good, m is 0, logical 7
          // moves to 9 and logical 8 follows on 10, leaving block 7 unused. If no such pair is
          // found, the first placement stands.
          map[n] = static_cast<u32>(t + m + 2);
          c = t + m + 3;
          break;
        }
      }
    }
    // Managed partition: in place, each bad block replaced by the next reserve block.
    u32 next = 0;
    const u32 managedEnd = std::min(managed.end, entries);
    for (u32 n = managed.start; n < managedEnd; ++n) {
      if (!list.Contains(n)) {
        map[n] = n;
      } else {
        // Replacements are used up in ascending order of the bad blocks, and GenBBTPage pairs them
        // by the same count, so the two must stay in step. If 150 and 300 are bad and the reserve
        // begins 1023, 1022, they go to 1023 and 1022.
        map[n] = next < m_reserve_blks ? m_BB_RP_Table[s][next] : 0xFFFFFFFFu;
        ++next;
      }
    }
    const s64 shared = fault.empty() ? SharesABlock(s) : -1;
    if (shared >= 0)
      fault = hostif::Format("Image block %d has no block of its own on DUT%d \n",
                             static_cast<int>(shared), Dut(s));
    if (failed || fault.empty()) continue;
    m_api_p->LogWrite(fault.c_str());
    bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1);
    failing |= 1u << s;
  }
  return failing;
}

s64 BBMgr_MP_BBT_with_12BitECC::SharesABlock(u32 s) const {
  // The boot walk may run past its partition's end (the bad-block count it is checked against
  // allows one block more than the partition's padding, and moved pairs pass over good blocks),
  // and a reserve below the programmed range (bad blocks at the top) may hold an in-place
  // block: two image blocks would then share one block.
  std::vector<u8> used(m_dev_blocks, 0);
  const u32* map = m_dwBlockMap[s].get();
  for (u32 n = 0; n < m_dwBlockMap[s].size(); ++n) {
    const u32 p = map[n];
    if (p == 0xFFFFFFFFu || !m_api_p->BlockSelected(1, n)) continue;
    if (p >= m_dev_blocks || used[p]) return n;
    used[p] = 1;
  }
  return -1;
}

void BBMgr_MP_BBT_with_12BitECC::GenBBTPage() {
  const Partition& managed = m_part_p[kManagedRecord];
  u8 table[kChunks * kChunkData];
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    std::memset(table, 0xFF, sizeof table);
    const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, s);
    u32 used = 0;
    for (const auto& e : list) {
      if (e.blockNum < managed.start || e.blockNum >= managed.end || used >= m_reserve_blks)
        continue;
      u8* p = table + kEntryBytes * used;
      // Block 150 replaced by 1023 becomes the bytes 00 00 96 00 00 00 FF 03.
      Put16(p, 0);
      Put16(p + 2, e.blockNum);
      Put16(p + 4, 0);
      Put16(p + 6, m_BB_RP_Table[s][used]);
      ++used;
    }
    // Unused entries still name their reserve block. With 4096 blocks there are 204 entries of 8
    // bytes, 1632 in all, which fit the table's 2048.
    for (u32 i = used; i < m_reserve_blks; ++i) {
      u8* p = table + kEntryBytes * i;
      Put16(p, 0xEEEE);
      Put16(p + 2, 0xFFFE);
      Put16(p + 4, 0);
      Put16(p + 6, m_BB_RP_Table[s][i]);
    }
    u8* page = m_bBBTPageBuff[s].get();
    std::memset(page, 0xFF, m_page_sz_bytes);
    for (u32 k = 0; k < kChunks; ++k) {
      u8* chunk = page + kChunk * k;
      std::memcpy(chunk, table + kChunkData * k, kChunkData);
      // The two 0xBB bytes are set before Encode so that they are in place when the code is
      // computed; BB_MarkQueryPage expects this value in page 0 of a table block.
      if (k == 0) chunk[kChunkData] = chunk[kChunkData + 1] = 0xBB;
      BCH12::Encode(chunk, chunk + BCH12::kDataBytes);
    }
  }
}

bool BBMgr_MP_BBT_with_12BitECC::BB_InitialHandleBBMark() {
  m_bb_marks.Clear();
  m_bb_info_valid = 1;
  return true;
}

int BBMgr_MP_BBT_with_12BitECC::BB_MarkQueryPage(int query, int block, int& page, u16* expected,
                                                 u16* mask) {
  page = query;
  if (IsTableBlock(block) && query == 0)
    bbm::kit::CompareLowBytes(m_total_page_size, expected, mask, {kMarkPos, kMarkPos + 1}, 0xBB);
  else
    bbm::kit::CompareLowBytes(m_total_page_size, expected, mask, {kMarkPos}, 0);
  return 1;
}

u16 BBMgr_MP_BBT_with_12BitECC::BB_MarkAnalyzePageResult(int query, int block, u16* results) {
  // The two tests have opposite senses. In page 0 of a table block a socket is marked when it does
  // not show the 0xBB signature; elsewhere it is marked when the mark byte reads 0.
  const bool signature = IsTableBlock(block) && query == 0;
  const u32 v = signature ? bbm::kit::SocketsDiffering(results, {kMarkPos, kMarkPos + 1})
                          : bbm::kit::SocketsMatching(results, {kMarkPos});
  if (v != 0) {
    LM_Phapi::fc_printf("pageidx = 0x%X, blkcnt = 0x%X, bb_val = 0x%X\n", query, block, v);
    m_bb_marks.Mark(block, v);
    // One table block without its signature on some socket voids the scan: BB_GetBadBlockInfo then
    // returns false until BB_InitialHandleBBMark starts a new one.
    if (signature) m_bb_info_valid = 0;
  }
  return 0;
}

bool BBMgr_MP_BBT_with_12BitECC::BB_GetBadBlockInfo(u8* info) {
  if (m_bb_info_valid != 1) return false;
  return m_bb_marks.CopyTo(info);
}

BBM_SCHEME(BBMgr_MP_BBT_with_12BitECC, "MP BBT with 12BitECC", 302, "BBMgr_MP_BBT_with_12BitECC");
