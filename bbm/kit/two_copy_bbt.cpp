#include "bbm/kit/two_copy_bbt.h"

#include <cstring>

#include "bbm/ecc/ecc1.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"

namespace bbm::kit {

namespace {

void Store32(u8* p, u32 v) {
  for (u32 i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (8 * i));
}

}  // namespace

void TwoCopyBbt::Attach(u8* work_space, u32 data_bytes, u32 spare_bytes) {
  m_ws = work_space;
  m_data = data_bytes;
  m_spare = spare_bytes;
}

void TwoCopyBbt::Reset() const {
  if (!m_ws) return;
  std::memset(m_ws, 0xFF, bytes());
  for (u32 s = 0; s < kMaxSockets; ++s)
    for (u32 c = 0; c < 2; ++c) std::memset(Page(s, c, 0), 0, kHeaderBytes);
}

void TwoCopyBbt::Build(const BadBlockMgr& m, u32 s, bool soft_code) const {
  const u32 count = m.m_bb_count[s];
  for (u32 c = 0; c < 2; ++c) {
    u8* head = Page(s, c, 0);
    std::memset(head, 0, kHeaderBytes);
    static constexpr u8 kTag[4] = {0x42, 0x42, 0x54, 0x00};
    std::memcpy(head, kTag, 4);
    Store32(head + 8, c);
    Store32(head + 12, 0x200);
    Store32(head + 16, count);
    u8* states = Page(s, c, 1);
    for (u32 j = 0; j < count; ++j) {
      const u32 b = m.m_bb_table_p[s][j].blockNum;
      // Listed blocks lie on the device, which the state page covers (checked at Initialize).
      if (b / 4 < m_data) states[b / 4] = static_cast<u8>(states[b / 4] & ~(3u << (2 * (b % 4))));
    }
  }
  if (!soft_code) return;
  for (u32 p = 0; p < 4; ++p) {
    u8* page = m_ws + (4 * s + p) * page_bytes();
    const u32 chunk = m_data / 8;
    for (u32 l = 0; l < 8; ++l) {
      const u16 code = NandEcc1Chunk(page + chunk * l);
      page[m_data + 2 * l] = static_cast<u8>(code);
      page[m_data + 2 * l + 1] = static_cast<u8>(code >> 8);
    }
  }
}

bool TwoCopyBbt::Serve(u32 dev_blocks, u32 blk, u32 page, u8** data) const {
  if (page >= 2 || blk + 2 < dev_blocks || blk >= dev_blocks || !m_ws) return false;
  const u32 copy = blk == dev_blocks - 1 ? 0 : 1;
  for (u32 s = 0; s < kMaxSockets; ++s) data[s] = Page(s, copy, page);
  return true;
}

bool FailWhereTablesMeetData(const BadBlockMgr& m, const PerSocket<BlockMap>& maps, u32 last_up,
                             const PerSocket<s64>& lowest_table) {
  bool stop = false;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    const u32 data_top = last_up < maps[s].size() ? maps[s][last_up] : 0xFFFFFFFFu;
    if (lowest_table[s] >= 0 && static_cast<s64>(data_top) < lowest_table[s]) continue;
    m.m_api_p->LogWrite(hostif::Format("The BBT blocks of SKT%d meet its data blocks",
                                       static_cast<int>(SktNumber(s)))
                            .c_str());
    if (SocketFailStops(m.m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1)) stop = true;
  }
  return stop;
}

}  // namespace bbm::kit
