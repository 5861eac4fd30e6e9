/*
 * Looks up each logical block's partition and works out its device block on demand from the
 * socket's bad-block list. Initialize fills the partition arrays that FindPartition searches, so
 * it comes before every translation. Once the bad blocks are known, BadBlocksReadNotify walks the
 * blocks in advance and fails sockets that run short or send two blocks to one place.
 * BlockNumTranslate and PageDataGet then serve single blocks, the latter withholding data from
 * sockets where an in-place block is bad.
 */
#include "bbm/schemes/BBMgr_MultiPartitionStyle.h"

#include <string>
#include <vector>

#include "bbm/kit/bad_list.h"
#include "bbm/kit/bbt_two_block.h"
#include "bbm/kit/built_at.h"
#include "bbm/kit/partition.h"
#include "hostif/format.h"

namespace {

constexpr u32 kAllOnes = 0xFFFFFFFFu;

}  // namespace

BBMgr_MultiPartitionStyle::BBMgr_MultiPartitionStyle(BBM_CTOR_PARAMS) : BadBlockMgr(BBM_CTOR_ARGS) {
  m_part_start.fill(kAllOnes);
  m_part_end.fill(kAllOnes);
  m_part_style.fill(kStyleSkip);
  LM_Phapi::fc_printf("BBMgr_MultiPartitionStyle: construct\n");
}

BBM_SCHEME_DTOR(BBMgr_MultiPartitionStyle)

bool BBMgr_MultiPartitionStyle::IsPartitionUsed(u32 j) const {
  // End is not tested: left at 0xFFFFFFFF it means an open window, which Length alone bounds.
  return j < kPartitions && m_part_start[j] != kAllOnes && m_part_len[j] != 0 &&
         m_part_len[j] != kAllOnes;
}

// A block must lie within both End and Length. With Start 10, End 19 and Length 4, blocks 10 to 13
// are held, while 14 to 19 are room for skipping and belong to no partition. The sum is taken in
// 64 bits so that a high Start cannot wrap.
u32 BBMgr_MultiPartitionStyle::FindPartition(u32 block) const {
  for (u32 j = 0; j < kPartitions; ++j)
    if (IsPartitionUsed(j) && m_part_start[j] <= block && block <= m_part_end[j] &&
        u64{block} < u64{m_part_start[j]} + m_part_len[j])
      return j;
  return kPartitions;
}

u32 BBMgr_MultiPartitionStyle::Initialize() {
  bbm::kit::PrintBuiltAt();
  BadBlockMgr::Initialize();
  for (u32 j = 0; j < kPartitions; ++j) {
    const std::string n = "QMP Partition " + std::to_string(j + 1) + " ";
    // The fallback is set again after a failed read, so the result never depends on what the call
    // left in v.
    const auto read = [&](const char* field, u32 fallback) {
      u32 v = fallback;
      if (!m_api_p->ParamValueGet((n + field).c_str(), &v)) v = fallback;
      return v;
    };
    m_part_start[j] = read("Start", kAllOnes);
    m_part_end[j] = read("End", kAllOnes);
    m_part_len[j] = read("Length", 0);
    m_part_style[j] = read("Attribute", kStyleSkip);
    if (m_part_style[j] == kAllOnes) m_part_style[j] = kStyleSkip;
  }
  for (u32 j = 0; j < kPartitions; ++j) {
    if (!IsPartitionUsed(j)) continue;
    if (m_part_end[j] > m_dev_blocks && m_part_end[j] != kAllOnes)
      Raise(553, __LINE__, kSchemeFile, "Partition End Address exceeds device size.");
    m_api_p->LogWrite((hostif::Format("Partition#%d: ", static_cast<int>(j)) +
                       hostif::Format("start = 0x%X, end = 0x%X, length = 0x%X ", m_part_start[j],
                                      m_part_end[j], m_part_len[j]) +
                       hostif::Format("style = 0x%X\n", m_part_style[j]))
                          .c_str());
  }
  m_api_p->LogWrite("style: 0x00, None; 0x01, skip bb; other, not supportted!\n");
  // Blocks between a partition's Length and its End are deselected here too; BlockNumTranslate
  // raises error 40 for any such block.
  for (u32 k = 0; k < NumBlocksProgGet(); ++k) {
    if (FindPartition(k) != kPartitions) continue;
    m_api_p->BlockSelect(1, k, 0);
    m_api_p->BlockSelectDone();
  }
  m_bbmark_location = static_cast<u32>(m_dev_word_size) * (m_page_size + m_bb_mark_offset);
  m_bbmarkmask = 0xFF00;
  if (m_dev_word_size == 2)
    m_api_p->LogWrite(
        "Warning: Mixed style for 16bit device has not been implemented yet. Only support "
        "remapping function under 16bit mode.\n");
  m_api_p->LogWrite(hostif::Format("BB Mark Location = #%d, m_bbmarkmask = 0x%X\n",
                                   static_cast<int>(m_bbmark_location), m_bbmarkmask)
                        .c_str());
  // The partitions may have changed, so the cached answer is dropped and the next
  // BBMDisturbBlankCheck works it out again.
  m_disturb_blank_check.reset();
  return 0;
}

void BBMgr_MultiPartitionStyle::BlockNumTranslate(u32 logical, u32* phys) {
  const u32 j = FindPartition(logical);
  if (j == kPartitions) Raise(40, __LINE__, kSchemeFile);
  // Style 0 returns with this identity mapping even for a bad block; PageDataGet is what keeps
  // data from that socket.
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = logical;
  if (m_part_style[j] == kStyleNone) return;
  if (m_part_style[j] != kStyleSkip) Raise(40, __LINE__, kSchemeFile);
  BlockNumTranslate_Skip(logical, phys, m_part_start[j]);
  // A block pushed past the partition's End would land on the next partition's blocks, which
  // that partition programs too: it gets no block on that socket (the socket has failed the
  // check after the scan). Inside the window, a block another partition holds (overlapping
  // windows) stays that partition's: the pushed block gets none there either.
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
    if (phys[s] > m_part_end[j] || (phys[s] != logical && FindPartition(phys[s]) != kPartitions &&
                                    FindPartition(phys[s]) != j))
      phys[s] = kAllOnes;
}

int BBMgr_MultiPartitionStyle::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                           ImagePageInfo& info) {
  const int r = BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  const u32 j = FindPartition(blk);
  if (j == kPartitions || m_part_style[j] != kStyleNone) return r;
  // Saved before the loop, because a bad block on socket 0 sets data[0] to null and the later
  // sockets still need the page.
  u8* const page_p = data[0];
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    data[s] = page_p;
    // The mode changes only when some socket must go without; otherwise the base's mode stands.
    if (bbm::kit::BadList::Of(*this, s).Contains(blk)) {
      mode = per_socket;
      data[s] = nullptr;
    }
  }
  return r;
}

bool BBMgr_MultiPartitionStyle::BadBlocksReadNotify() {
  if (const bool failed = BadBlockMgr::BadBlocksReadNotify()) return failed;
  const bbm::kit::ShortageHook report =
      bbm::kit::NotEnoughBlocks(m_api_p, "Not enough blocks in partition %d on SKT %d \n");
  bool stop = false;
  u32 short_sockets = 0;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    const bbm::kit::BadList bad = bbm::kit::BadList::Of(*this, s);
    for (u32 j = 0; j < kPartitions; ++j) {
      if (!IsPartitionUsed(j) || m_part_style[j] != kStyleSkip) continue;
      const u32 start = m_part_start[j];
      // An open End is cut to the last device block, so the window's size counts real blocks only.
      const u32 end = m_part_end[j] < m_dev_blocks ? m_part_end[j] : m_dev_blocks - 1;
      if (start > end) continue;
      // The blocks the partition holds against the good blocks of its window.
      const u64 held = std::min<u64>(u64{end} - start + 1, m_part_len[j]);
      // Window 10 to 19 with Length 8: two bad blocks leave 8 good ones and pass, three leave 7
      // and fail.
      const u32 n = bad.CountInRange(start, end);
      if (u64{end} - start + 1 - n < held) {
        // report stands first so that it still runs once stop is true. The break limits a socket
        // to one shortage report.
        stop = report(s, j, n) || stop;
        short_sockets |= 1u << s;
        break;
      }
    }
  }
  // A block pushed onto a block that another partition programs (overlapping windows, or two
  // open windows' walks meeting past their data) leaves one of the two without a block: the
  // socket fails, naming both.
  const u32 blocks = NumBlocksProgGet();
  std::vector<u32> part(blocks);  // each block's partition, looked up once for all sockets
  for (u32 l = 0; l < blocks; ++l) part[l] = FindPartition(l);
  // Follows BlockNumTranslate's rules without raising errors, giving 0xFFFFFFFF where a block has
  // no place. SkipUp's result is compared in 64 bits before it is narrowed.
  const auto walked = [&](u32 s, u32 l) -> u32 {
    const u32 j = part[l];
    if (j == kPartitions) return kAllOnes;
    const bbm::kit::BadList bad = bbm::kit::BadList::Of(*this, s);
    if (m_part_style[j] == kStyleNone) return bad.Contains(l) ? kAllOnes : l;
    if (m_part_style[j] != kStyleSkip) return kAllOnes;
    const u64 p = bad.SkipUp(l, m_part_start[j]);
    return p < m_dev_blocks ? static_cast<u32>(p) : kAllOnes;
  };
  // A block in no partition is walked to no block, so every block walked somewhere is programmed.
  const auto programmed = [](u32) { return true; };
  // The call precedes stop so that the shared-target check runs even after a shortage asked to
  // stop.
  return bbm::kit::FailSharedTargets(*this, blocks, walked, programmed, short_sockets) || stop;
}

bool BBMgr_MultiPartitionStyle::BBMDisturbBlankCheck() {
  // The empty optional means not yet worked out, which a plain false could not tell apart from a
  // real answer.
  if (!m_disturb_blank_check) {
    bool any = false;
    for (u32 j = 0; j < kPartitions && !any; ++j)
      any = IsPartitionUsed(j) && m_part_style[j] == kStyleNone;
    m_disturb_blank_check = any;
  }
  return *m_disturb_blank_check;
}

BBM_SCHEME(BBMgr_MultiPartitionStyle, "Multiple Partition Style", 0x151,
           "BBMgr_Multiple_Partition_Style");
