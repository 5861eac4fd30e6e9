#include "bbm/schemes/BBMgr_Skip_MX31.h"

#include <cstring>

#include "bbm/ecc/ecc_mx31.h"
#include "bbm/kit/bad_list.h"
#include "bbm/kit/marker_offset.h"
#include "hostif/format.h"

namespace {
constexpr u32 kPhysAt = 52;        // the physical block the scheme writes
constexpr u32 kCountAt = 68;       // the socket's bad-block count
constexpr u32 kDataCodeAt = 518;   // a sector's 24-bit data code
constexpr u32 kSpareCodeAt = 521;  // its 10-bit spare code, over spare bytes 512-514
constexpr u32 kPageBytes = BBMgr_Skip_MX31::kAreaBytes / 8;  // the page the area is laid out for

void PutCode(u8* at, u32 code, u32 bytes) {
  for (u32 i = 0; i < bytes; ++i) at[i] = static_cast<u8>(code >> (8 * i));
}
}  // namespace

BBMgr_Skip_MX31::BBMgr_Skip_MX31(BBM_CTOR_PARAMS)
    : BBMgr_Skip(BBM_CTOR_ARGS),
      m_main_bytes(static_cast<u32>(m_dev_word_size) * m_page_size),
      m_spare_bytes(static_cast<u32>(m_dev_word_size) * m_spare_size),
      m_page_total_bytes(m_main_bytes + m_spare_bytes),
      m_block_bytes(m_pages_per_block * m_page_total_bytes) {
  bbm::kit::ApplyMarkerOffsetParam(*this, kSchemeFile);
}

BBM_SCHEME_DTOR(BBMgr_Skip_MX31)

void BBMgr_Skip_MX31::CompareWordOutOfWorkspace(u32 value, u32 offset) const {
  u8 expected[4];
  store_le32(expected, value);
  for (u32 i = 0; i < 4; ++i)
    if (m_workspace_p[offset + i] != expected[i]) Raise(40, __LINE__, kSchemeFile);
}

u32 BBMgr_Skip_MX31::Initialize() {
  m_ready = false;
  BadBlockMgr::Initialize();
  // The block-info area is eight pages of four 528-byte sectors, and the top region four blocks
  // above the allowance: other geometries would read or patch outside the area or the device.
  if (m_page_total_bytes != kPageBytes || m_pages_per_block < 8)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("A block of %u pages of %u bytes does not hold the block-info area "
                         "(8 pages of %u bytes)",
                         m_pages_per_block, m_page_total_bytes, kPageBytes)
              .c_str());
  if (u64{m_blk_bad_max} + 4 > m_dev_blocks)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("%u blocks leave no room for an allowance of %u bad blocks and the "
                         "four top blocks",
                         m_dev_blocks, m_blk_bad_max)
              .c_str());

  if (!bbm::kit::AllocEmptyMaps(m_block_map_p, m_api_p, m_dev_blocks))
    Raise(553, __LINE__, kSchemeFile, "Allocation of the block maps failed.");
  for (auto& m : m_block_map_p) m.FillBytes(0xFF);

  const u32 unprogrammed = m_dev_blocks - m_blk_bad_max - 4;
  for (u32 b = 0; b < m_dev_blocks; ++b)
    m_api_p->BlockSelect(1, b, b < unprogrammed || b >= m_dev_blocks - 4 ? 1 : 0);
  m_api_p->BlockSelectDone();

  u8* base = nullptr;
  m_api_p->ImageBaseGet(&base);
  if (m_workspace_p.empty() && !m_workspace_p.Alloc(m_api_p, 5 * kAreaBytes))
    Raise(553, __LINE__, kSchemeFile, "Allocation of the block-info workspace failed.");
  u8* area = Area(0);
  const u32 got = m_api_p->ImageBufGet(u64{m_block_bytes} * (m_dev_blocks - 4), &area, kAreaBytes);
  if (got < kAreaBytes || area != Area(0))
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("Block-info area: ImageBufGet delivered %u of %u bytes", got, kAreaBytes)
              .c_str());
  CompareWordOutOfWorkspace(kSignature, 0);

  for (u32 i = 0; i < kEntries; ++i) {
    m_info_entry[i].kind = GetWordOutOfWorkspace(EntryPosition(i) + 4);
    m_info_entry[i].block = GetWordOutOfWorkspace(EntryPosition(i) + 8);
    if (m_info_entry[i].kind != kEmptyEntry && m_info_entry[i].block >= m_dev_blocks)
      Raise(553, __LINE__, kSchemeFile,
            hostif::Format("Block-info entry %u names block %u beyond the device's %u blocks", i,
                           m_info_entry[i].block, m_dev_blocks)
                .c_str());
  }
  m_ready = true;
  return 0;
}

u32 BBMgr_Skip_MX31::NumBlocksProgGet() { return m_dev_blocks; }

u32 BBMgr_Skip_MX31::NumBlocksReadGet() { return NumBlocksProgGet(); }

void BBMgr_Skip_MX31::BlockNumTranslate(u32 logical, u32* phys) {
  if (logical >= m_dev_blocks) Raise(40, __LINE__, kSchemeFile);
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
    phys[s] = m_block_map_p[s].empty() ? 0xFFFFFFFFu : m_block_map_p[s][logical];
}

int BBMgr_Skip_MX31::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                 ImagePageInfo& info) {
  if (blk < m_dev_blocks - 4 || page >= 8 || m_workspace_p.empty())
    return BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  mode = per_socket;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = Area(s + 1) + page * m_page_total_bytes;
  return 0;
}

void BBMgr_Skip_MX31::NewDevicesNotify() {
  BadBlockMgr::NewDevicesNotify();
  if (m_workspace_p.empty()) return;
  for (u32 s = 1; s <= MAX_SOCKET_NUM; ++s) std::memcpy(Area(s), Area(0), kAreaBytes);
}

bool BBMgr_Skip_MX31::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return true;
  if (!m_ready) Raise(32, __LINE__, kSchemeFile, "not intialized");
  for (auto& m : m_block_map_p) m.FillBytes(0xFF);

  // Main region: the skip walk from block 0.
  const u32 main_blocks = m_dev_blocks - m_blk_bad_max;
  for (u32 j = 0; j < main_blocks; ++j) {
    BBMgr_Skip::BlockNumTranslate(j, m_xlat);
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) m_block_map_p[s][j] = m_xlat[s];
  }
  // Top region: the last four image blocks on the highest good blocks, from the top down.
  for (u32 i = m_dev_blocks - 1; i + 4 >= m_dev_blocks; --i) {
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
      const s64 p = bbm::kit::BadList::Of(*this, s).SkipDown(i, m_dev_blocks - 1);
      m_block_map_p[s][i] = p < 0 ? 0xFFFFFFFFu : static_cast<u32>(p);
    }
    if (i == 0) break;
  }

  // Each socket's copy: its blocks and count, then the sector codes.
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    const u32 copy = (s + 1) * kAreaBytes;
    PutWordIntoWorkspace(m_block_map_p[s][m_dev_blocks - m_blk_bad_max - 4], copy + kPhysAt);
    PutWordIntoWorkspace(m_bb_count[s], copy + kCountAt);
    for (u32 i = 0; i < kEntries; ++i)
      if (m_info_entry[i].kind != kEmptyEntry)
        PutWordIntoWorkspace(m_block_map_p[s][m_info_entry[i].block], copy + EntryPosition(i) + 8);
    for (u32 l = 0; l < kCodedSectors; ++l) {
      u8* sector = Area(s + 1) + l * m_page_total_bytes / 4;
      PutCode(sector + kDataCodeAt, make_ecc_512byte(sector), 3);
      PutCode(sector + kSpareCodeAt, make_ecc_3byte(sector + 512), 2);
    }
  }
  return false;
}

BBM_SCHEME(BBMgr_Skip_MX31, "Skip_MX31", 134, "BBMgr_Skip_MX31");
