#include "bbm/kit/two_copy_bbt.h"

#include <algorithm>
#include <cstring>

#include "bbm/ecc/ecc1.h"
#include "bbm/kit/bad_list.h"
#include "bbm/kit/raise.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"

namespace bbm::kit {

namespace {

void Store32(u8* p, u32 v) {
  for (u32 i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (8 * i));
}

}  // namespace

void TwoCopyBbt::AttachWorkSpace(const BadBlockMgr& m, const char* file, std::string text,
                                 u32 data_bytes, u32 spare_bytes) {
  u8* ws = nullptr;
  const u32 size = m.m_api_p->WorkSpaceGet(&ws);
  m_data = data_bytes;
  m_spare = spare_bytes;
  m_ws = nullptr;
  // The tables of four sockets take 16 pages, 33792 bytes with 2112-byte pages.
  if (!ws || size < std::max(kMinWorkSpace, bytes())) {
    text += "Work Space not large enough, check Database !!!";
    RaiseFor(m, 545, __LINE__, file, text.c_str());
  }
  m_ws = ws;
}

u32 ReadHardwareEcc(BadBlockMgr& m, const char* file, std::string& text) {
  u32 value = 0;
  m.SFValueGetPrivate("Hardware ECC", &value, __LINE__, file);
  text = hostif::Format("ECC config for BBT %d \n", static_cast<int>(value));
  m.m_api_p->LogWrite(text.c_str());
  return value;
}

void CheckTableDevice(const BadBlockMgr& m, const char* file, const char* name, bool soft_code,
                      u32 data_bytes, u32 spare_bytes) {
  const u32 d = m.m_dev_blocks;
  const u32 most = std::min(TwoCopyBbt::kMaxBlocks, 4 * data_bytes);
  if (d > most)
    RaiseFor(
        m, 553, __LINE__, file,
        hostif::Format("%s supports at most %u blocks, the device has %u", name, most, d).c_str());
  // The walk below the two tables needs a block of its own.
  if (d < 3 || d <= m.m_blk_bad_max)
    RaiseFor(m, 553, __LINE__, file,
             hostif::Format("%s needs more than %u blocks and at least 3, the device has %u", name,
                            m.m_blk_bad_max, d)
                 .c_str());
  // The software code takes 16 spare bytes and 256-byte chunks.
  if (soft_code && (data_bytes != 2048 || spare_bytes < 16))
    RaiseFor(m, 553, __LINE__, file,
             "The BBT page code needs pages of 2048 data bytes and at least 16 spare bytes");
}

PerSocket<s64> MapTopTwo(const BadBlockMgr& m, PerSocket<BlockMap>& maps) {
  const u32 d = m.m_dev_blocks;
  PerSocket<s64> lowest;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    const BadList list = BadList::Of(m, s);
    lowest[s] = d;
    for (u32 n = d - 1; n + 2 >= d && n < d; --n) {
      const s64 c = list.SkipDown(n, d - 1);
      if (n < maps[s].size()) maps[s][n] = c >= 0 ? static_cast<u32>(c) : 0xFFFFFFFFu;
      lowest[s] = c < 0 ? -1 : std::min(lowest[s], c);
      if (c < 0 || n == 0) break;
    }
  }
  return lowest;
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

bool FailTablesMeetData(const BadBlockMgr& m, u32 s) {
  m.m_api_p->LogWrite(
      hostif::Format("The BBT blocks of SKT%d meet its data blocks", static_cast<int>(SktNumber(s)))
          .c_str());
  return SocketFailStops(m.m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1);
}

bool FailWhereTablesMeet(const BadBlockMgr& m, const PerSocket<u32>& data_top,
                         const PerSocket<s64>& lowest_table) {
  bool stop = false;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    if (lowest_table[s] >= 0 && static_cast<s64>(data_top[s]) < lowest_table[s]) continue;
    if (FailTablesMeetData(m, s)) stop = true;
  }
  return stop;
}

}  // namespace bbm::kit
