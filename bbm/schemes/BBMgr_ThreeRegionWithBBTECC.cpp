#include "bbm/schemes/BBMgr_ThreeRegionWithBBTECC.h"

#include <cstring>

#include "bbm/ecc/bch16_info.h"
#include "bbm/kit/bad_list.h"
#include "bbm/kit/replacement_regions.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"
#include "hw/lm_phapi.h"

namespace {

constexpr const char* kGeometryText = "Current only support 2048+128 8bit.";
constexpr const char* kMallocText = "Malloc is not successful.";
constexpr u32 kChunk = bch16_info::kChunkBytes;
constexpr u32 kCode = bch16_info::kParityBytes;
// The table page: chunk 0 at 0 with its parity at 1024, chunk 1 at 1052 with its parity at 2084.
constexpr u32 kParity0 = kChunk;
constexpr u32 kChunk1 = kChunk + kCode;
constexpr u32 kParity1 = 2084;
constexpr u32 kBadRun = 8;  // bad boot blocks in a row that fail a socket

}  // namespace

BBMgr_ThreeRegionWithBBTECC::BBMgr_ThreeRegionWithBBTECC(BBM_CTOR_PARAMS)
    : BadBlockMgr(BBM_CTOR_ARGS) {
  LM_Phapi::fc_printf("BBMgr_ThreeRegionWithBBTECC: Ctor\n");
}

BBMgr_ThreeRegionWithBBTECC::~BBMgr_ThreeRegionWithBBTECC() {
  LM_Phapi::fc_printf("BBMgr_ThreeRegionWithBBTECC: dtor\n");
  for (u32 s = 0; s < kMaxSockets; ++s) {
    m_bbt_page[s].reset();
    m_block_map[s].reset();
  }
}

u32 BBMgr_ThreeRegionWithBBTECC::Initialize() {
  BadBlockMgr::Initialize();
  if (m_page_size != 2048 || m_spare_size != 128) Raise(553, __LINE__, kSchemeFile, kGeometryText);
  if (m_dev_blocks != 1024 || m_blk_bad_max != 20) Raise(553, __LINE__, kSchemeFile, kGeometryText);
  // Obtained here rather than found missing at the first scan.
  if (!bbm::kit::AllocPageBuffers(m_bbt_page, m_api_p, m_page_sz_bytes, 0xFF) ||
      !bbm::kit::AllocEmptyMaps(m_block_map, m_api_p, m_dev_blocks))
    Raise(553, __LINE__, kSchemeFile, kMallocText);

  m_prog_blocks = kDefaultProgBlocks;
  u32 n = 0;
  if (m_api_p->ParamValueGet(kProgBlocksParam, &n)) m_prog_blocks = n;
  // The program region must end below the table blocks: beyond them its replacements and the
  // table pages would meet in the same blocks.
  if (u64{kBootBlocks} + m_prog_blocks > kTableBlock)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("%s = %u: the program region from block %u reaches the table block %u",
                         kProgBlocksParam, m_prog_blocks, kBootBlocks, kTableBlock)
              .c_str());

  // The two table blocks are programmed even where the image holds no data for them.
  m_api_p->BlockSelect(1, kTableBlock, 1);
  m_api_p->BlockSelect(1, kTableBlock + 1, 1);
  m_api_p->BlockSelectDone();
  return 0;
}

u32 BBMgr_ThreeRegionWithBBTECC::NumBlocksProgGet() {
  const u32 dev = m_dev_blocks > m_blk_bad_max ? m_dev_blocks - m_blk_bad_max : 0;
  return m_img_blocks < dev ? m_img_blocks : dev;
}

void BBMgr_ThreeRegionWithBBTECC::BlockNumTranslate(u32 logical, u32* phys) {
  for (u32 s = 0; s < kMaxSockets; ++s)
    phys[s] = logical < m_block_map[s].size() ? m_block_map[s][logical] : 0xFFFFFFFFu;
}

void BBMgr_ThreeRegionWithBBTECC::ResetVariantBeforeBBScan() {
  for (u32 s = 0; s < kMaxSockets; ++s) {
    u8* page = m_bbt_page[s].get();
    if (!page) Raise(553, __LINE__, kSchemeFile, kMallocText);
    // The record with swap_count still erased, the two parity fields cleared for the encoder.
    std::memset(page, 0xFF, m_page_sz_bytes);
    bbm::kit::BmInfoData().Write(page);
    std::memset(page + 16, 0xFF, 4);
    std::memset(page + kParity0, 0, kCode);
    std::memset(page + kParity1, 0, kCode);
    if (m_block_map[s].empty()) Raise(553, __LINE__, kSchemeFile, kMallocText);
    m_block_map[s].FillBytes(0xFF);
    m_next_reserve[s] = m_dev_blocks - 1;
  }
}

bool BBMgr_ThreeRegionWithBBTECC::ListedBad(u32 s, u32 blk) const {
  return bbm::kit::BadList::Of(*this, s).Contains(blk);
}

bool BBMgr_ThreeRegionWithBBTECC::BadBlocksReadNotify() {
  bool stop = false;
  u32 failed = 0;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    const u32 skt = SocketNumChange(s + 1);
    std::string text;
    if (m_bb_count[s] > m_blk_bad_max) {
      text = hostif::Format("Too many bad blocks on Skt%d, need:%d blocks", static_cast<int>(skt),
                            static_cast<int>(m_bb_count[s] + 1));
      m_bb_count[s] = m_blk_bad_max;
    } else if (bbm::kit::BootRegionBadRun(bbm::kit::BadList::Of(*this, s), kBadRun, false)) {
      text =
          hostif::Format("BOOT region haven't got 1 or more normal block in each 8 blocks on Skt%d",
                         static_cast<int>(skt));
    }
    if (text.empty()) continue;
    failed |= 1u << s;
    m_api_p->LogWrite(text.c_str());
    if (bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1)) stop = true;
  }
  if (stop) return true;

  for (u32 s = 0; s < kMaxSockets; ++s) {
    if ((failed & (1u << s)) || MapBlocks(s)) continue;
    // Only reachable with a list the scan does not give (repeated blocks): the pool ran out.
    m_block_map[s].FillBytes(0xFF);
    m_api_p->LogWrite(hostif::Format("Not enough reserve blocks on Skt%d",
                                     static_cast<int>(SocketNumChange(s + 1)))
                          .c_str());
    if (bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1)) return true;
  }
  return false;
}

bool BBMgr_ThreeRegionWithBBTECC::MapBlocks(u32 s) {
  const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, s);
  u32* map = m_block_map[s].get();
  const u32 entries = m_block_map[s].size();
  // Boot region and gap on themselves; the reserve pool's entries keep 0xFFFFFFFF.
  for (u32 j = 0; j < m_dev_blocks - m_blk_bad_max && j < entries; ++j) map[j] = j;

  bbm::kit::BmInfoData rec;
  bbm::kit::ReserveChains pool(list, m_dev_blocks - m_blk_bad_max, m_next_reserve[s]);
  const u64 progEnd = u64{kBootBlocks} + m_prog_blocks;
  const auto r =
      bbm::kit::ReplaceProgramRegion(list, kBootBlocks, progEnd, pool, map, entries, &rec);
  m_next_reserve[s] = static_cast<u32>(pool.next());
  if (r.stop != bbm::kit::ChainStop::kNone) return false;
  // The table blocks, skip style from 1002, below every replacement block handed out.
  u32 tables[2];
  if (!bbm::kit::PlaceTableBlocks(list, kTableBlock, pool.next() + 1, tables)) return false;
  for (u32 i = 0; i < 2; ++i)
    if (kTableBlock + i < entries) map[kTableBlock + i] = tables[i];

  bbm::kit::MarkBadBootBlocks(list, rec);
  u8* page = m_bbt_page[s].get();
  rec.Write(page);
  ECC_Calculate(page, page + kParity0);
  ECC_Calculate(page + kChunk1, page + kParity1);
  return true;
}

void BBMgr_ThreeRegionWithBBTECC::ECC_Calculate(const u8* data, u8* parity) {
  u8 code[kCode];
  bch16_info::Parity(data, kChunk, code);
  for (u32 i = 0; i < kCode; ++i) parity[i] |= code[i];
}

int BBMgr_ThreeRegionWithBBTECC::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                             ImagePageInfo& info) {
  if (blk < kBootBlocks) {
    BadBlockMgr::PageDataGet(blk, page, mode, data, info);
    for (u32 s = 0; s < kMaxSockets; ++s) {
      if (!ListedBad(s, blk)) continue;
      data[s] = nullptr;
      mode = per_socket;
    }
    return 0;
  }
  if (u64{blk} < u64{kBootBlocks} + m_prog_blocks)
    return BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  const bool table = blk >= kTableBlock && page <= 1;
  mode = table ? per_socket : common;
  for (u32 s = 0; s < kMaxSockets; ++s) data[s] = table ? m_bbt_page[s].get() : nullptr;
  return 0;
}

BBM_SCHEME(BBMgr_ThreeRegionWithBBTECC, "Three Region With BBT and ECC", 0x150,
           "BBMgr_Three_Region_With_BBT_ECC");
