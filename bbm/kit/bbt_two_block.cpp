/*
 * Builds the pieces of the two-block table, finds its blocks, checks images for shared device
 * blocks and collects the marks read back. For writing, TopGoodBlock picks the block of each copy,
 * while WriteStmHeader and BbtMarkListed fill buffers the caller prepares. For reading, Begin
 * clears the search, Parse adds one socket's marks at a time to m_bb_socket_mask, and Info hands
 * the masks over once m_bbt_index has left its all-ones value.
 */
#include "bbm/kit/bbt_two_block.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "bbm/kit/imx_table.h"
#include "bbm/kit/socket_fail.h"
#include "bbm/kit/two_bit_scan.h"
#include "hostif/format.h"
#include "hw/lm_phapi.h"

namespace bbm::kit {

void BbtMarkListed(u8* bitmap, u32 bytes, const BadList& list) {
  for (const auto& e : list)
    if (e.blockNum / 4 < bytes) TwoBitMarkBad(bitmap, e.blockNum);
}

void WriteStmHeader(u8* page, const u8* sig, const char* tool) {
  // Clearing first supplies the zeros between the fields; bytes from 84 on are left as the caller
  // set them.
  std::memset(page, 0x00, kStmHeaderBytes);
  std::memcpy(page, sig, 4);
  page[4] = 0x01;
  std::memset(page + 8, 0x10, 8);
  std::memset(page + 16, 0x20, 4);
  std::memcpy(page + 20, tool, std::strlen(tool) < 22 ? std::strlen(tool) : 22);
}

u32 TopGoodBlock(const BadList& list, u32 logical, u32 devBlocks) {
  if (devBlocks == 0 || logical >= devBlocks) return 0xFFFFFFFFu;
  // With 1024 blocks and 1023 bad, logical 1023 gives 1022 and logical 1022 gives 1021, so the two
  // copies stay apart.
  const s64 p = list.SkipDown(logical, devBlocks - 1);
  return p < 0 ? 0xFFFFFFFFu : static_cast<u32>(p);
}

bool TooManyBadOnTop(const BadList& list, u32 devBlocks) {
  const u32 lo = devBlocks >= 4 ? devBlocks - 4 : 0;
  return devBlocks > 0 && list.CountInRange(lo, devBlocks - 1) > 2;
}

bool FailSharedTargets(const BadBlockMgr& m, u32 blocks,
                       const std::function<u32(u32 s, u32 logical)>& target,
                       const std::function<bool(u32 logical)>& programmed, u32 skipMask) {
  constexpr u32 kNone = 0xFFFFFFFFu;
  bool stop = false;
  std::vector<signed char> wanted(blocks, -1);  // programmed(l), asked once for all sockets
  for (u32 s = 0; s < kMaxSockets; ++s) {
    if ((skipMask >> s) & 1u) continue;
    // Maps each device block to the first programmed image block aimed at it, afresh for each
    // socket.
    std::vector<u32> owner(m.m_dev_blocks, kNone);
    for (u32 l = 0; l < blocks; ++l) {
      const u32 p = target(s, l);
      if (p >= m.m_dev_blocks) continue;
      if (wanted[l] < 0) wanted[l] = programmed(l) ? 1 : 0;
      if (!wanted[l]) continue;
      if (owner[p] == kNone) {
        owner[p] = l;
        continue;
      }
      if (FailSharedBlock(m.m_api_p, s, owner[p], l, p)) stop = true;
      // The first clash settles this socket; the remaining sockets are still checked even after a
      // stop answer.
      break;
    }
  }
  return stop;
}

bool FailSharedTargets(const BadBlockMgr& m, const PartitionMaps& maps,
                       const std::function<bool(u32 logical)>& programmed, bool zeroIsNone,
                       u32 skipMask) {
  constexpr u32 kNone = 0xFFFFFFFFu;
  u32 blocks = 0;
  for (u32 s = 0; s < kMaxSockets; ++s)
    if (!((skipMask >> s) & 1u)) blocks = std::max<u32>(blocks, maps[s].size());
  const auto target = [&](u32 s, u32 l) {
    if (l >= maps[s].size()) return kNone;
    const u32 p = maps[s][l];
    // Image block 0 may sit on device block 0, so a zero counts as no block only for the others.
    return zeroIsNone && p == 0 && l != 0 ? kNone : p;
  };
  return FailSharedTargets(m, blocks, target, programmed, skipMask);
}

bool SignatureAt(const u16* page, u32 at, const u8* sig, bool wide) {
  for (u32 i = 0; i < 4; ++i)
    if (StoredByte(page, at + i, wide) != sig[i]) return false;
  return true;
}

void LogFoundBad(u32 s, u32 j, u32 i, u8) {
  LM_Phapi::fc_printf("dut#%d found bb at block = #%d\n", static_cast<int>(s),
                      static_cast<int>(4 * j + i));
}

void BbtReadState::Begin() {
  m_bbt_index = 0xFFFFFFFFu;
  m_bb_socket_mask.FillBytes(0);
  m_bbt0_seen = {};
  m_bbt1_seen = {};
  m_info_stop = false;
}

void BbtReadState::Parse(u32 s, const u16* page, u32 mainBytes, u32 devBlocks, bool wide,
                         bool twoSector,
                         const std::function<void(u32 s, u32 j, u32 i, u8 mask)>& marked) {
  // With twoSector set, table byte 1024 is read at stored byte 1056.
  ForEachTableBad(
      mainBytes, devBlocks,
      [&](u32 j) { return int{StoredByte(page, twoSector && j >= 1024 ? j + 32 : j, wide)}; },
      [&](u32 b, u32 j) {
        if (FlagSocketBad(m_bb_socket_mask, s, b, devBlocks) && marked)
          marked(s, j, b % 4, m_bb_socket_mask[b]);
      });
}

bool BbtReadState::Info(const BadBlockMgr& m, u8* table, u32 devBlocks) {
  if (!table || m_bbt_index == 0xFFFFFFFFu) return false;
  if (FailSocketsWithoutTable(m.m_api_p, m_bbt_found_blk, m_bbt_index,
                              "Fresh and Reprogram devices are mixed %x"))
    m_info_stop = true;
  // The smaller size bounds the copy, so table entries past it keep their old contents.
  const u32 n = devBlocks < m_bb_socket_mask.size() ? devBlocks : m_bb_socket_mask.size();
  std::memcpy(table, m_bb_socket_mask.get(), n);
  return true;
}

}  // namespace bbm::kit
