/*
 * Places an image in two partitions that skip bad blocks independently: device blocks 0 to 7 take
 * the first four image blocks, and the rest of the device takes the following ones. Initialize
 * derives the limits and the block selection from the length parameter and allocates the maps.
 * BadBlocksReadNotify clears and refills those maps for each socket, and BlockNumTranslate reads
 * them.
 */
#include "bbm/schemes/BBMgr_PhoenixSkipType.h"

#include <algorithm>

#include "bbm/kit/bad_list.h"
#include "bbm/kit/block_select.h"
#include "bbm/kit/built_at.h"
#include "bbm/kit/socket_fail.h"
#include "bbm/kit/window.h"
#include "hostif/format.h"

namespace {
constexpr const char* kLengthName = "Phoenix FileSystem Partition Length";
constexpr u32 kPart1Start = 8;   // partition 1's first block
constexpr u32 kPart0Images = 4;  // image blocks of partition 0
constexpr u32 kSmallSpare = 20;  // below this, partition 1 allows only its spare blocks bad
}  // namespace

BBMgr_PhoenixSkipType::BBMgr_PhoenixSkipType(BBM_CTOR_PARAMS) : BBMgr_Skip(BBM_CTOR_ARGS) {
  LM_Phapi::fc_printf("BBMgr_PhoenixSkipType: construct\n");
}

BBM_SCHEME_DTOR(BBMgr_PhoenixSkipType)

u32 BBMgr_PhoenixSkipType::Initialize() {
  bbm::kit::PrintBuiltAt();
  BadBlockMgr::Initialize();
  m_partStart[0] = 0;
  m_partStart[1] = kPart1Start;
  m_partEnd[0] = kPart1Start - 1;
  m_partEnd[1] = m_dev_blocks - 1;
  m_partLength[0] = kPart0Images;
  // Only a preset: the length parameter replaces it below once it is known to fit.
  m_partLength[1] = m_dev_blocks - m_blk_bad_max - kPart1Start;
  m_partMaxBad[0] = kPart0Images;
  m_partMaxBad[1] = m_blk_bad_max;

  u32 length = 0;
  SFValueGetPrivate(kLengthName, &length, __LINE__, kSchemeFile);
  // Partition 1 is blocks 8 to N - 1: it must hold the length (N - 8 may be no blocks at all).
  const s64 room = s64{m_dev_blocks} - kPart1Start;
  if (room < 0 || length > room)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("%s = %u exceeds the %u blocks from block %u to the device end",
                         kLengthName, length, static_cast<u32>(std::max<s64>(room, 0)), kPart1Start)
              .c_str());
  m_partLength[1] = length;
  // With 1024 blocks and a length of 1000 the spare is 1023 - 8 - 1000 + 1 = 16, so at most 16 bad
  // blocks are allowed. From 20 spare blocks up, m_blk_bad_max stays the limit.
  const u32 spare = m_partEnd[1] - m_partStart[1] - length + 1;
  if (spare < kSmallSpare) m_partMaxBad[1] = spare;

  // The selection counts image blocks, and partition 1's follow directly on the four of partition
  // 0. A length of 1000 gives 8 + 1000 - 4 = 1004, so blocks 0 to 1003 are selected.
  const u32 used = m_partStart[1] + length - kPart0Images;
  bbm::kit::SelectAscending(m_api_p, 1, 0, used, 1);
  bbm::kit::SelectAscending(m_api_p, 1, used, m_partEnd[1] + 1, 0);
  m_api_p->BlockSelectDone();

  if (!bbm::kit::AllocEmptyMaps(m_blockMap, m_api_p, m_dev_blocks))
    Raise(553, __LINE__, kSchemeFile, "Allocation of block maps Failed.");
  if (m_dev_word_size == 2)
    m_api_p->LogWrite(
        "Warning: Mixed style for 16bit device has not been implemented yet. Only support "
        "remapping function under 16bit mode.\n");
  return 0;
}

// A block number outside the map gives 0xFFFFFFFF instead of an error.
void BBMgr_PhoenixSkipType::BlockNumTranslate(u32 blk, u32* phys) {
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
    phys[s] = blk < m_blockMap[s].size() ? m_blockMap[s][blk] : 0xFFFFFFFFu;
}

u32 BBMgr_PhoenixSkipType::NumBlocksProgGet() { return std::min(m_dev_blocks, m_img_blocks); }

bool BBMgr_PhoenixSkipType::BadBlocksReadNotify() {
  // A stop from the base leaves the maps as they were.
  if (BadBlockMgr::BadBlocksReadNotify()) return true;
  bool stop = false;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    bbm::kit::BlockMap& map = m_blockMap[s];
    if (map.empty()) continue;  // Initialize has not run
    map.FillBytes(0xFF);
    const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, s);
    for (u32 i = 0; i < 2; ++i) {
      const u32 bad = list.CountInRange(m_partStart[i], m_partEnd[i]);
      m_partBadCount[s][i] = bad;
      // The good blocks must also hold the partition's image blocks: with a spare of 20
      // blocks or more the allowance is m_blk_bad_max, which may exceed the spare.
      const u32 spare = m_partEnd[i] - m_partStart[i] + 1 - m_partLength[i];
      if (bad > m_partMaxBad[i] || bad > spare) {
        m_api_p->LogWrite(hostif::Format("Not enough blocks in partition %d on skt %d \n",
                                         static_cast<int>(i),
                                         static_cast<int>(SocketNumChange(s + 1)))
                              .c_str());
        // The partition is still mapped after a failure, and the other sockets are handled even
        // when the host asks to stop.
        if (bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1)) stop = true;
      }
      if (m_partEnd[i] >= m_dev_blocks)
        Raise(32, __LINE__, kSchemeFile, "assert failed: endPart < m_dev_blocks");
      // Partition 1's image numbers start at 8 - 4 = 4, so without bad blocks image block 4 goes
      // to device block 8 and image block 5 to device block 9.
      const u32 first = i == 0 ? m_partStart[i] : m_partStart[i] - kPart0Images;
      if (static_cast<s32>(first) < 0)
        Raise(32, __LINE__, kSchemeFile, "assert failed: logBlock >= 0");
      bbm::kit::MapWindow(map.get(), map.size(), list, first, m_partEnd[i], m_partStart[i]);
    }
  }
  return stop;
}

BBM_SCHEME(BBMgr_PhoenixSkipType, "Mixed style Multiple Partition", 203, "BBMgr_PhoenixSkipType");
