#include "bbm/schemes/BBMgr_Skip_With_Block0_BBT.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "bbm/kit/bad_list.h"
#include "bbm/kit/banner.h"
#include "bbm/kit/skip_reserve.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"
#include "hw/lm_phapi.h"

namespace {

constexpr u32 kMeta = 12;     // metadata bytes in front of sector 0
constexpr u32 kSector = 512;  // user bytes per sector
constexpr u32 kCoded = 525;   // a sector's user bytes and its 13 parity bytes
constexpr u32 kTableAt = 28;  // the table's first user byte on page 0 (the count at 24)
constexpr u8 kBadByte = 0xA5;

u8* SectorAt(u8* page, u32 j) { return page + kMeta + kCoded * j; }

}  // namespace

BBMgr_Skip_With_Block0_BBT::~BBMgr_Skip_With_Block0_BBT() {
  LM_Phapi::fc_printf("BBMgr_Skip: dtor\n");
}

u32 BBMgr_Skip_With_Block0_BBT::Initialize() {
  BadBlockMgr::Initialize();
  m_api_p->BlockSelect(1, 0, 1);
  m_api_p->BlockSelectDone();
  // Block 0 carries the table: an allowance of every block would program no block at all.
  bbm::kit::RefusePastSkipLimit(*this, 1, "The bad block table on block 0", kSchemeFile);
  const u32 d = m_dev_blocks;
  const u32 m = m_mainarea_sz_bytes;
  // The product's page: whole sectors of 525 coded bytes behind the metadata.
  if (m < kSector || m % kSector || kMeta + kCoded * (m / kSector) > m_page_sz_bytes)
    Raise(553, __LINE__, kSchemeFile, "Page Size is not supported");
  m_BBTPages = d < m - kTableAt ? 1 : 1 + (d - (m - kTableAt) + m - 1) / m;
  LM_Phapi::fc_printf("m_BBTPages = %d\n", static_cast<int>(m_BBTPages));
  if (m_BBTPages > m_pages_per_block)
    Raise(553, __LINE__, kSchemeFile,
          "The bad block table of the device does not fit the pages of block 0");
  for (u32 s = 0; s < kMaxSockets; ++s) {
    if (m_bbt_map[s].empty()) {
      if (!m_bbt_map[s].Alloc(m_api_p, d + 16))
        Raise(553, __LINE__, kSchemeFile, "Malloc is not successful.");
      std::memset(m_bbt_map[s].get(), 0xFF, d);
    }
    if (m_page_buf[s].empty()) {
      if (!m_page_buf[s].Alloc(m_api_p, m_page_sz_bytes * m_BBTPages + 100))
        Raise(553, __LINE__, kSchemeFile, "Malloc is not successful.");
      m_page_buf[s].FillBytes(0xFF);
    }
  }
  m_gen_ecc = 1;
  LM_Phapi::fc_printf("Alg Build date %s %s\n", bbm::kit::BuildDate(), bbm::kit::BuildTime());
  return 0;
}

bool BBMgr_Skip_With_Block0_BBT::BadBlocksReadNotify() {
  bool result = BadBlockMgr::BadBlocksReadNotify();
  const u32 d = m_dev_blocks;
  u32 mask = 0;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, s);
    if (list.Contains(1) && list.Contains(2) && list.Contains(3) && list.Contains(4))
      mask |= 1u << s;
  }
  if (mask && !m_api_p->SocketFail(AlgorithmTypes::DEV_OP_MISC, mask, 0, 1)) result = true;
  // The image from block 5 takes four blocks more than a plain skip of the same count: a socket
  // whose last image block would lie past the device, though within its bad-block allowance,
  // cannot hold the image. That socket fails; its translation past the device gives no block
  // instead of stopping every socket.
  m_short = 0;
  const u32 count = NumBlocksProgGet();
  for (u32 s = 0; s < kMaxSockets && count > 1; ++s)
    if (bbm::kit::BadList::Of(*this, s).SkipUp(count + 3, 5) >= d) m_short |= 1u << s;
  const u32 fails = m_short & ~mask;  // a socket failed for blocks 1 to 4 is reported once
  for (u32 s = 0; s < kMaxSockets; ++s)
    if (fails & (1u << s))
      m_api_p->LogWrite(hostif::Format("Not enough good blocks from block 5 for the image on Skt%d",
                                       static_cast<int>(bbm::kit::SktNumber(s)))
                            .c_str());
  if (fails && !m_api_p->SocketFail(AlgorithmTypes::DEV_OP_MISC, fails, 0, 1)) result = true;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    if (m_bbt_map[s].empty()) continue;
    std::memset(m_bbt_map[s].get(), 0xFF, d);
    for (const auto& e : bbm::kit::BadList::Of(*this, s))
      if (e.blockNum < d) m_bbt_map[s][e.blockNum] = kBadByte;
  }
  return result;
}

void BBMgr_Skip_With_Block0_BBT::BlockNumTranslate(u32 logical, u32* phys, u32 start) {
  const u32 past = bbm::kit::SkipTranslate(*this, logical, phys, start);
  for (u32 s = 0; s < kMaxSockets; ++s)
    if (past & m_short & (1u << s)) phys[s] = 0xFFFFFFFFu;
  if (past & ~m_short) Raise(40, __LINE__, kSchemeFile);
}

void BBMgr_Skip_With_Block0_BBT::BlockNumTranslate(u32 logical, u32* phys) {
  if (logical == 0) {
    BlockNumTranslate(0, phys, 0);
    return;
  }
  BlockNumTranslate(logical + 4, phys, 5);
  if (logical == 1)
    LM_Phapi::fc_printf("Logic 1 => 0x%X, 0x%X, 0x%X, 0x%X\n", phys[0], phys[1], phys[2], phys[3]);
}

void BBMgr_Skip_With_Block0_BBT::GenECC4WholePage(u8* page) {
  u8 work[BchSectorLsb::kMaxParityBytes];
  // Sector 0's code covers the metadata and its user bytes, the others their user bytes.
  if (!m_code.Calc(8, 8 * (kMeta + kSector), 0, page, work))
    Raise(553, __LINE__, kSchemeFile, "Malloc is not successful.");
  std::memcpy(page + kMeta + kSector, work, 13);
  for (u32 j = 1; j < m_mainarea_sz_bytes / kSector; ++j) {
    m_code.Calc(8, 8 * kSector, 0, SectorAt(page, j), work);
    std::memcpy(SectorAt(page, j) + kSector, work, 13);
  }
}

int BBMgr_Skip_With_Block0_BBT::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                            ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  mode = common;
  if (blk != 0 || page >= m_BBTPages) return 0;
  const u32 d = m_dev_blocks;
  const u32 m = m_mainarea_sz_bytes;
  const u32 p_bytes = m_page_sz_bytes;
  std::vector<u8> user(m);
  const u8* image = data[0];
  mode = per_socket;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    u8* copy = m_page_buf[s].get() + u64{page} * p_bytes;
    std::memcpy(copy, image, p_bytes);
    for (u32 j = 0; j < m / kSector; ++j)
      std::memcpy(user.data() + kSector * j, SectorAt(copy, j), kSector);
    const u8* table = m_bbt_map[s].get();
    if (page == 0) {
      const u32 count = m_bb_count[s];
      for (u32 i = 0; i < 4; ++i) user[24 + i] = static_cast<u8>(count >> (8 * i));
      std::memcpy(user.data() + kTableAt, table, std::min(m - kTableAt, d));
    } else {
      const u32 from = page * m - kTableAt;
      std::memcpy(user.data(), table + from, std::min(m, d + kTableAt - page * m));
    }
    for (u32 j = 0; j < m / kSector; ++j)
      std::memcpy(SectorAt(copy, j), user.data() + kSector * j, kSector);
    if (m_gen_ecc) GenECC4WholePage(copy);
    data[s] = copy;
  }
  return 0;
}

BBM_SCHEME(BBMgr_Skip_With_Block0_BBT, "Skip With Block0 BBT", 307, "BBMgr_Skip_With_Block0_BBT");
