#include "bbm/schemes/BBMgr_Skip_DPS.h"

#include <cstring>

#include "bbm/ecc/dps_ecc.h"
#include "bbm/kit/bad_list.h"
#include "bbm/kit/page_buffers.h"
#include "bbm/kit/mark_record.h"

namespace {

constexpr u32 kBlockField = 52;  // a block number
constexpr u32 kCountField = 68;  // the bad-block count
constexpr u32 kRecords = 16;     // records of 48 bytes from data offset 104
constexpr u32 kSector = 528;     // 512 data bytes and 16 spare bytes
constexpr u32 kSectorData = 512;
constexpr u32 kEccOffset = 518;  // the sector code's three bytes in the sector's spare bytes
constexpr u32 kPageBytes = 4 * kSector;

// Page offset of record j's block number: data offset 104 + 48 j, past sector 0's spare bytes
// for the records in sector 1.
u32 RecordOffset(u32 j) { return 104 + 48 * j + (j >= 9 ? 16 : 0); }

}  // namespace

BBM_SCHEME_DTOR(BBMgr_Skip_DPS)

u32 BBMgr_Skip_DPS::Initialize() {
  BadBlockMgr::Initialize();
  // The record for an 8-bit bus: words 0 and 53 test the mark, word 54 ends it.
  if (m_special_mark_p.empty())
    bbm::kit::BuildMarkRecord(*this, m_special_mark_p, 56, {{0, 53}, 54}, {}, kSchemeFile);
  // The descriptor and its four 528-byte sectors need a page of 2048 + 64 bytes.
  if (m_page_size != 2048 || m_spare_size != 64)
    Raise(553, __LINE__, kSchemeFile,
          "Skip with DPS serves pages of 2048 + 64 bytes on an 8-bit bus only.");
  // The four DPS blocks follow the ordinary ones.
  if (NumBlocksProgGet() < kDpsBlocks)
    Raise(553, __LINE__, kSchemeFile, "Skip with DPS needs an image of at least 4 blocks.");
  if (!bbm::kit::AllocPageBuffers(m_dps_page_p, m_api_p, m_page_sz_bytes, 0xFF))
    Raise(553, __LINE__, kSchemeFile, "Allocation of DPS Failed.");
  return 0;
}

void BBMgr_Skip_DPS::BlockNumTranslate(u32 blk, u32* phys, u32 first) {
  const u32 n = NumBlocksProgGet();
  if (blk < n - kDpsBlocks) {
    SkipRules::BlockNumTranslate(blk, phys, first);
    return;
  }
  const u32 k = n - blk;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, s);
    u32 p = m_dev_blocks - k;
    for (u32 i = list.size(); i-- > 0 && list[i].blockNum >= p;) --p;
    phys[s] = p;
  }
}

int BBMgr_Skip_DPS::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  mode = common;
  if (blk < NumBlocksProgGet() - kDpsBlocks || page != 0) return 0;
  mode = per_socket;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    u8* copy = m_dps_page_p[s].get();
    std::memcpy(copy, data[s], m_page_sz_bytes);
    PatchDpsPage(s, copy);
    data[s] = copy;
  }
  return 0;
}

void BBMgr_Skip_DPS::PatchDpsPage(u32 socket, u8* page) const {
  const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, socket);
  // The block number: the skip walk from block 0 over the socket's ascending list.
  u32 v = load_le32(page + kBlockField);
  for (u32 i = 0; i < list.size() && list[i].blockNum <= v; ++i) ++v;
  store_le32(page + kBlockField, v);
  store_le32(page + kCountField, m_bb_count[socket]);

  // The records: the ascending run from record 0 moves up like the block number, record 15
  // counts good blocks down, the others stay.
  u32 t[kRecords];
  for (u32 j = 0; j < kRecords; ++j) t[j] = load_le32(page + RecordOffset(j));
  u32 run = 1;
  while (run < 14 && t[run] > t[run - 1]) ++run;
  for (const auto& entry : list)
    for (u32 j = 0; j < run; ++j)
      if (entry.blockNum <= t[j]) ++t[j];
  for (u32 i = list.size(); i-- > 0;)
    if (list[i].blockNum >= t[15]) --t[15];
  for (u32 j = 0; j < run; ++j) store_le32(page + RecordOffset(j), t[j]);
  store_le32(page + RecordOffset(15), t[15]);

  for (u32 s = 0; s < kPageBytes / kSector; ++s) {
    u8* sector = page + s * kSector;
    u16 words[kSectorData / 2];
    for (u32 m = 0; m < kSectorData / 2; ++m)
      words[m] = static_cast<u16>(sector[2 * m + 1] << 8 | sector[2 * m]);
    const u32 code = make_ecc_256word(words);
    sector[kEccOffset] = static_cast<u8>(code);
    sector[kEccOffset + 1] = static_cast<u8>(code >> 8);
    sector[kEccOffset + 2] = static_cast<u8>(code >> 16);
  }
}

u32 BBMgr_Skip_DPS::make_ecc_256word(const u16* words) { return ecc::make_ecc_256word(words); }

BBM_SCHEME(BBMgr_Skip_DPS, "Skip with DPS", 84, "BBMgr_Skip_DPS");
