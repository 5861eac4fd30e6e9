#include "bbm/kit/flash_bbt.h"

#include <algorithm>
#include <cstring>

#include "bbm/kit/imx_table.h"
#include "bbm/kit/imx_table_read.h"
#include "bbm/kit/socket_fail.h"
#include "bbm/kit/two_bit_scan.h"
#include "hostif/format.h"
#include "hw/lm_phapi.h"

namespace bbm::kit {

void WriteFlashBbt(u8* page, u32 pageBytes, const FlashBbtLayout& layout, bool mirror,
                   const BadList& list, const std::function<void(u32, u32)>& entered) {
  if (u64{layout.header} + 5 <= pageBytes) {
    std::memcpy(page + layout.header, mirror ? k1tbBSignature : kBbt0Signature, 4);
    page[layout.header + 4] = kFlashBbtVersion;
  }
  for (const auto& e : list) {
    const u32 b = e.blockNum;
    const u64 at = layout.Offset(b / 4);
    if (at >= pageBytes) continue;
    page[at] = static_cast<u8>(page[at] & kTwoBitBadMask[b % 4]);
    if (entered) entered(b, static_cast<u32>(at));
  }
}

void RefuseLargerDevice(const BadBlockMgr& m, u32 capacity, const char* file) {
  if (m.m_dev_blocks <= capacity) return;
  RaiseFor(m, 553, __LINE__, file,
           hostif::Format("The bad block table holds %u blocks; the device has %u", capacity,
                          m.m_dev_blocks)
               .c_str());
}

void UnplaceTableAreaClashes(BlockMap& map, const BadList& list, u32 start, u32 end,
                             std::initializer_list<u32> copies) {
  const u64 top = std::min<u64>(u64{end} + 1, map.size());
  for (u64 l = start; l < top; ++l) {
    const u32 b = static_cast<u32>(l);
    if (map[b] != b) continue;
    bool moved = false, clash = list.Contains(b);
    for (u32 c : copies) {
      if (c == b) moved = true;
      if (c < map.size() && map[c] == b) clash = true;
    }
    if (clash && !moved) map[b] = 0xFFFFFFFFu;
  }
}

FlashBbtCopy FlashBbtHeader(const u8* page, u32 pageBytes, u32 at) {
  if (u64{at} + 6 > pageBytes || page[at + 4] != kFlashBbtVersion || page[at + 5] != 0xFF)
    return FlashBbtCopy::kNone;
  if (std::memcmp(page + at, kBbt0Signature, 4) == 0) return FlashBbtCopy::kMain;
  if (std::memcmp(page + at, k1tbBSignature, 4) == 0) return FlashBbtCopy::kMirror;
  return FlashBbtCopy::kNone;
}

bool FlashBbtReader::Alloc(FlashProgAPI* api, u32 devBlocks) {
  if (!m_bb_flags.empty()) return true;
  if (!m_bb_flags.Alloc(api, devBlocks)) return false;
  m_bb_flags.FillBytes(0);
  return true;
}

void FlashBbtReader::Begin() {
  m_bbt_page_idx = -1;
  m_bb_flags.FillBytes(0);
  stop_ = false;
}

u8* FlashBbtReader::CopyPage(BadBlockMgr& m, u8* buf, const u16* words, const char* error,
                             const char* file) {
  ImxFlexmemcpy(m, buf, reinterpret_cast<const u8*>(words), 0, 0, error, file);
  m.BBMgr_SwapEndian(buf, 0, nullptr, 0);
  return buf;
}

void FlashBbtReader::Take(u32 devBlocks, u32 s, int index, u32 reading, const u8* page,
                          u32 pageBytes, const FlashBbtLayout& layout, u32 tableBytes,
                          const std::function<void(u32)>& own) {
  ForEachTableBad(
      tableBytes, devBlocks,
      [&](u32 i) {
        const u64 at = layout.Offset(i);
        return at < pageBytes ? int{page[at]} : -1;
      },
      [&](u32 b, u32) {
        if (b != reading)
          FlagSocketBad(m_bb_flags, s, b, devBlocks);
        else if (own)
          own(b);
      });
  m_bbt_block[s] = reading;
  m_bbt_page_idx = index;
}

bool FlashBbtReader::Info(BadBlockMgr& m, u8* out, const char* text) {
  if (!out || m_bbt_page_idx == -1 || m_bb_flags.empty()) return false;
  if (FailSocketsWithoutTable(m.m_api_p, m_bbt_block, static_cast<u32>(m_bbt_page_idx), text))
    stop_ = true;
  std::memcpy(out, m_bb_flags.get(), m.m_dev_blocks);
  return true;
}

}  // namespace bbm::kit
