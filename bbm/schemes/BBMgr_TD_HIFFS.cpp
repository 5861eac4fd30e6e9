#include "bbm/schemes/BBMgr_TD_HIFFS.h"

#include <algorithm>
#include <cstring>

#include "bbm/kit/bad_list.h"
#include "hostif/format.h"
#include "hw/lm_phapi.h"

namespace {

int AsInt(u32 v) { return static_cast<int>(v); }

constexpr u8 kSignature[] = {0x0E, 0xC7, 0xB3, 0x5D};

}  // namespace

BBMgr_TD_HIFFS::BBMgr_TD_HIFFS(BBM_CTOR_PARAMS) : BadBlockMgr(BBM_CTOR_ARGS) {
  LM_Phapi::fc_printf("BBMgr_TD_HIFFS: ctor\n");
}

BBMgr_TD_HIFFS::~BBMgr_TD_HIFFS() {
  LM_Phapi::fc_printf("BBMgr_TD_HIFFS: dtor\n");
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    mapPage1[s].reset();
    mapPage2[s].reset();
  }
}

u32 BBMgr_TD_HIFFS::NumBlocksProgGet() { return std::min(m_dev_blocks, m_img_blocks); }

u32 BBMgr_TD_HIFFS::Initialize() {
  BadBlockMgr::Initialize();
  LM_Phapi::fc_printf("BBMgr_TD_HIFFS::Initialize()\n");
  // The sector is the first 512 bytes of page 0's data.
  if (m_mainarea_sz_bytes < kSectorBytes)
    Raise(
        553, __LINE__, kSchemeFile,
        hostif::Format("BBM map sector needs 512 data bytes, the page has %u", m_mainarea_sz_bytes)
            .c_str());
  if (!bbm::kit::AllocPageBuffers(mapPage1, m_api_p, m_page_sz_bytes, 0xFF) ||
      !bbm::kit::AllocPageBuffers(mapPage2, m_api_p, m_page_sz_bytes, 0xFF))
    Raise(553, __LINE__, kSchemeFile, "BBM map blocks: no memory for the sector pages");
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    mapPage1[s].FillBytes(0xFF);
    mapPage2[s].FillBytes(0xFF);
  }
  if (m_blk_bad_max > kMaxBad) {
    m_api_p->LogWrite(hostif::Format("ERROR: ONLY 120 bad blocks at maximum supported!, but "
                                     "currently m_blk_bad_max = #%d\n",
                                     AsInt(m_blk_bad_max))
                          .c_str());
    Raise(553, __LINE__, kSchemeFile, "Too many bad block allowed");
  }
  const u32 n = NumBlocksProgGet();
  // The tail and the two map image blocks below it must lie inside the device and the image.
  if (n < m_blk_bad_max + 2 || m_dev_blocks < m_blk_bad_max + 2)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("BBM map blocks: %u image blocks and %u device blocks cannot hold the "
                         "reserved tail of %u blocks",
                         n, m_dev_blocks, m_blk_bad_max + 2)
              .c_str());
  mapImageBlock1 = n - m_blk_bad_max - 1;
  mapImageBlock2 = n - m_blk_bad_max - 2;
  m_api_p->LogWrite(
      hostif::Format("The two sectors(#%d, #%d) of sector table are reserved as 'BBM map "
                     "blocks' and there should be empty in your data file\n",
                     AsInt(mapImageBlock1), AsInt(mapImageBlock2))
          .c_str());
  tailStart = m_dev_blocks - m_blk_bad_max - 2;
  m_api_p->BlockSelect(1, mapImageBlock1, 1);
  m_api_p->BlockSelect(1, mapImageBlock2, 1);
  m_api_p->BlockSelectDone();
  // Image blocks inside the tail would be programmed on their own numbers, which hold the map
  // blocks and the replacements.
  bool deselected = false;
  for (u32 b = tailStart; b < n; ++b) {
    if (b == mapImageBlock1 || b == mapImageBlock2) continue;
    m_api_p->BlockSelect(1, b, 0);
    deselected = true;
  }
  if (deselected) m_api_p->BlockSelectDone();
  return 0;
}

bool BBMgr_TD_HIFFS::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return true;
  BlockNumTranslate_Skip(tailStart + 1, m_Map_PhyBlk_1, tailStart);
  BlockNumTranslate_Skip(tailStart, m_Map_PhyBlk_2, tailStart);
  LM_Phapi::fc_printf("m_Map_PhyBlk_1[dut 0 ~ 3] = 0x%X, 0x%X, 0x%X, 0x%X\n", m_Map_PhyBlk_1[0],
                      m_Map_PhyBlk_1[1], m_Map_PhyBlk_1[2], m_Map_PhyBlk_1[3]);
  LM_Phapi::fc_printf("m_Map_PhyBlk_2[dut 0 ~ 3] = 0x%X, 0x%X, 0x%X, 0x%X\n", m_Map_PhyBlk_2[0],
                      m_Map_PhyBlk_2[1], m_Map_PhyBlk_2[2], m_Map_PhyBlk_2[3]);
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) BuildSectors(s);
  return false;
}

void BBMgr_TD_HIFFS::BuildSectors(u32 s) {
  u8* p = mapPage2[s].get();
  u8* q = mapPage1[s].get();
  if (!p || !q) return;
  // Entry k of tail block tailStart + k; blocks outside the sector's entries are not written
  // (a socket the scan left out may translate past the device).
  const auto entry = [&](u32 blk) -> u8* {
    if (blk < tailStart || blk - tailStart >= m_blk_bad_max + 2) return nullptr;
    return p + 12 + 4 * (blk - tailStart);
  };
  std::memcpy(p, kSignature, 4);
  p[4] = 0x01;
  std::memset(p + 5, 0x00, 7);
  std::memset(p + 12, 0xFF, 480);
  for (u32 i = 0; i < m_blk_bad_max + 2; ++i) p[15 + 4 * i] = 0x00;
  for (const u32 blk : {m_Map_PhyBlk_1[s], m_Map_PhyBlk_2[s]})
    if (u8* e = entry(blk)) e[0] = 0xFC;
  BadBlkTable* list = m_bb_table_p[s];
  const u32 count = m_bb_count[s];
  for (u32 i = 0; i < count; ++i) {
    const u32 b = list[i].blockNum;
    if (b >= tailStart) {
      list[i].replBlock = b;
      if (u8* e = entry(b)) e[0] = 0xF9;
      continue;
    }
    u32 d = (i == 0 ? m_dev_blocks : list[i - 1].replBlock) - 1;
    for (u32 k = count; k-- > 0;)
      if (list[k].blockNum == d) --d;
    list[i].replBlock = d;
    if (u8* e = entry(d)) {
      e[0] = static_cast<u8>(b);
      e[1] = static_cast<u8>(b >> 8);
      e[2] = static_cast<u8>(b >> 16);
    }
  }
  std::memset(p + 492, 0x00, 16);
  u32 sum = 0;
  for (u32 w = 0; w < 127; ++w) sum += load_le32(p + 4 * w);
  store_le32(p + 508, sum);
  std::memcpy(q, p, kSectorBytes);
  q[4] = 0x00;
  store_le32(q + 508, sum - 1);
}

void BBMgr_TD_HIFFS::BlockNumTranslate(u32 blk, u32* phys) {
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    phys[s] = blk;
    for (u32 i = m_bb_count[s]; i-- > 0;)
      if (m_bb_table_p[s][i].blockNum == blk) phys[s] = m_bb_table_p[s][i].replBlock;
  }
  if (blk == mapImageBlock1) std::copy_n(m_Map_PhyBlk_1, MAX_SOCKET_NUM, phys);
  if (blk == mapImageBlock2) std::copy_n(m_Map_PhyBlk_2, MAX_SOCKET_NUM, phys);
}

int BBMgr_TD_HIFFS::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  if (page != 0) return 0;
  const bbm::kit::PageBuffers* bufs = blk == mapImageBlock1   ? &mapPage1
                                      : blk == mapImageBlock2 ? &mapPage2
                                                              : nullptr;
  if (!bufs) return 0;
  mode = per_socket;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = (*bufs)[s].get();
  return 0;
}

BBM_SCHEME(BBMgr_TD_HIFFS, "MTK_MTD_MP", 214, "BBMgr_TD_HIFFS");
