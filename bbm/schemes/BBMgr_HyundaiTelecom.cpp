#include "bbm/schemes/BBMgr_HyundaiTelecom.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "bbm/ecc/ecc_gen.h"
#include "bbm/kit/bad_list.h"
#include "bbm/kit/block_select.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"
#include "hw/lm_phapi.h"

namespace {

int AsInt(u32 v) { return static_cast<int>(v); }

constexpr u32 kSpareBytes = 64;

}  // namespace

BBMgrHYUNDAI::~BBMgrHYUNDAI() {
  LM_Phapi::fc_printf("BBMgrHYUNDAI: dtor\n");
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    m_tablePage[s].reset();
    dwBlockMap[s].reset();
  }
}

u32 BBMgrHYUNDAI::Initialize() {
  const u32 a = m_dev_blocks;
  m_rbaBlocks = 20 * (a / 1024);
  m_usRBAStart = a - m_rbaBlocks - 2;
  m_tableBlock1 = a - 2;
  m_tableBlock2 = a - 1;
  LM_Phapi::fc_printf("%d , %d \n", AsInt(a - 2), AsInt(a - 1));
  m_api_p->LogWrite(hostif::Format("Device Total Blocks=%d, Reserved Area Blocks = %d", AsInt(a),
                                   AsInt(m_rbaBlocks))
                        .c_str());
  m_api_p->LogWrite(hostif::Format("User Block Start=%d", 0).c_str());
  if (m_img_blocks > a) Raise(553, __LINE__, kSchemeFile, "Image blks exceed device blks");
  if (a == 0) Raise(553, __LINE__, kSchemeFile, "UBA area exceeds device size.");
  if (u64{m_usRBAStart} + m_rbaBlocks > a)
    Raise(553, __LINE__, kSchemeFile, "RBA area exceeds device size.");
  if (m_usRBAStart == 0) Raise(553, __LINE__, kSchemeFile, "UBA start block is in RBA area.");
  // The table blocks sit on the device's last two blocks only for these sizes; elsewhere they
  // would fall into the user area.
  if (a != 1024 && a != 2048 && a != 4096)
    Raise(
        553, __LINE__, kSchemeFile,
        hostif::Format("HYUNDAI table blocks need a device of 1024, 2048 or 4096 blocks, not %u", a)
            .c_str());
  // The table and its code take the first 512 bytes and 64 spare bytes of page 0.
  if (m_mainarea_sz_bytes < 512 || m_page_sz_bytes < m_mainarea_sz_bytes + kSpareBytes)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("HYUNDAI table page needs 512 main and 64 spare bytes, the page has %u "
                         "and %u",
                         m_mainarea_sz_bytes, m_page_sz_bytes - m_mainarea_sz_bytes)
              .c_str());
  if (m_blk_bad_max > m_rbaBlocks) m_blk_bad_max = m_rbaBlocks;
  BadBlockMgr::Initialize();

  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (dwBlockMap[s].empty() && !dwBlockMap[s].Alloc(m_api_p, a))
      Raise(553, __LINE__, kSchemeFile, "HYUNDAI: no memory for the block maps");
    dwBlockMap[s].FillBytes(0xFF);
  }
  if (!bbm::kit::AllocPageBuffers(m_tablePage, m_api_p, m_page_sz_bytes, 0xFF))
    Raise(553, __LINE__, kSchemeFile, "HYUNDAI: no memory for the table pages");

  for (const u32 b : {a - 2, a - 1}) {
    m_api_p->BlockSelect(1, b, 1);
    LM_Phapi::fc_printf("%d devices set enabled for BBT program\n", AsInt(b));
  }
  m_api_p->BlockSelectDone();
  bbm::kit::SelectAscending(m_api_p, 1, m_usRBAStart, a - 2, 0);
  m_api_p->BlockSelectDone();
  return 0;
}

void BBMgrHYUNDAI::BlockNumTranslate(u32 blk, u32* phys) {
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
    phys[s] = blk < dwBlockMap[s].size() ? dwBlockMap[s][blk] : 0xFFFFFFFFu;
}

int BBMgrHYUNDAI::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                              ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  mode = common;
  if (page == 0 && (blk == m_tableBlock1 || blk == m_tableBlock2)) {
    LM_Phapi::fc_printf("Map Block = %d\n", AsInt(blk));
    mode = per_socket;
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = m_tablePage[s].get();
  }
  return 0;
}

bool BBMgrHYUNDAI::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return true;
  const bool stop = MapBlocks();
  BMPBufferGenerate();
  return stop;
}

bool BBMgrHYUNDAI::MapBlocks() {
  LM_Phapi::fc_printf("MapBlocks()\n");
  const u32 a = m_dev_blocks;
  bool stop = false;
  const auto fail = [&](u32 s, const std::string& text) {
    m_api_p->LogWrite(text.c_str());
    if (bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1)) stop = true;
  };
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    const int dut = AsInt(bbm::kit::SktNumber(s));
    BadBlkTable* L = m_bb_table_p[s];
    const u32 n = m_bb_count[s];
    const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, s);
    LM_Phapi::fc_printf("BadBlockNum[%d] = %d\n", AsInt(s), AsInt(n));
    LM_Phapi::fc_printf("m_usRBAStart#%d\n", AsInt(m_usRBAStart));
    for (u32 i = 0; i < n; ++i) L[i].replBlock = 0;
    // Replacements from the top of the reserved area down, passing over listed blocks; a
    // candidate is a reserved block only while it lies above the area's first block.
    u32 j = 0, used = 0, c = a - 3;
    while (n > 0 && j < n && c > m_usRBAStart) {
      while (j < n && L[j].blockNum > m_usRBAStart) ++j;
      if (j >= n) break;
      while (c > m_usRBAStart && list.Contains(c)) {
        --c;
        ++used;
      }
      if (c <= m_usRBAStart) break;
      L[j].replBlock = c;
      LM_Phapi::fc_printf("Skt#%d: Rererved alloc Blk#%d to Blk#%d\n", dut, AsInt(L[j].blockNum),
                          AsInt(c));
      ++j;
      --c;
      ++used;
    }
    m_badBlkCnt[s] = static_cast<u16>(used);
    LM_Phapi::fc_printf("dwBadBlkCnt : %4X \n", used);
    LM_Phapi::fc_printf("m_stBadBlkInfo[skt].dwBadBlkCnt : %4X (%4X)\n",
                        ((used & 0xFF) << 8) | ((used >> 8) & 0xFF), used);

    auto& map = dwBlockMap[s];
    for (u32 k = 0; k < a && k < map.size(); ++k) {
      map[k] = k;
      if (const BadBlkTable* e = list.Find(k)) {
        map[k] = e->replBlock;
        LM_Phapi::fc_printf(
            "Skt#%d: fill a Replace Block of Invalid Block:: InvalidBlock#%d, "
            "RelocatedBlock#%d\n",
            dut, AsInt(k), AsInt(e->replBlock));
      }
    }
    LM_Phapi::fc_printf("fill a dwBlockMap End\n");

    // A listed user block left without a replacement would be programmed into block 0.
    for (u32 i = 0; i < n; ++i) {
      if (L[i].blockNum >= m_usRBAStart || L[i].replBlock != 0) continue;
      fail(s, hostif::Format("Not enough reserved blocks for bad block %d on DUT%d \n",
                             AsInt(L[i].blockNum), dut));
      break;
    }
    u32 entries = 0;
    for (u32 i = 0; i < n; ++i) entries += L[i].blockNum < m_tableBlock1 ? 1 : 0;
    if (entries > kMaxEntries)
      fail(s, hostif::Format("Bad block table holds %d entries, %d needed on DUT%d \n",
                             AsInt(kMaxEntries), AsInt(entries), dut));

    const u32 tableBlk = a == 2048 ? 2046 : a == 4096 ? 4094 : 1022;
    LM_Phapi::fc_printf("dwDeviceBlk : %d\n", AsInt(tableBlk));
    for (const u32 b : {tableBlk, tableBlk + 1})
      if (list.Contains(b))
        fail(s, hostif::Format("Not enough blocks for bad block table area %d on DUT%d \n",
                               AsInt(b), dut));
    map[a - 2] = tableBlk;
    map[a - 1] = tableBlk + 1;
  }
  LM_Phapi::fc_printf("============Bad Block ReAlocate Debug Log============\n");
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    LM_Phapi::fc_printf("SOCKET = %d\n", AsInt(bbm::kit::SktNumber(s)));
    for (u32 k = 0; k < dwBlockMap[s].size(); ++k)
      if (dwBlockMap[s][k] != k)
        LM_Phapi::fc_printf("Log Block#%d\t Phy Block#%d\n", AsInt(k), AsInt(dwBlockMap[s][k]));
    LM_Phapi::fc_printf("-------------------------\n");
  }
  return stop;
}

void BBMgrHYUNDAI::SetSpareAreaValues(const u8* page, u8* spare) { EccGen_S(page, spare + 6); }

void BBMgrHYUNDAI::BMPBufferGenerate() {
  LM_Phapi::fc_printf("BBMgrRBA4LGE::BMPBufferGenerate()\n");
  LM_Phapi::fc_printf("BBMgrRBA4LGE::Make BadBlock Table Data\n");
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    u8* page = m_tablePage[s].get();
    if (!page) continue;
    m_tablePage[s].FillBytes(0xFF);
    page[0] = static_cast<u8>(kSignature >> 8);
    page[1] = static_cast<u8>(kSignature);
    store_le16(page + 2, m_badBlkCnt[s]);
    // The listed blocks below the first table block, compacted, as many as the 512 bytes hold
    // (a socket with more has been failed).
    u32 k = 0;
    for (const auto& e : bbm::kit::BadList::Of(*this, s)) {
      if (e.blockNum >= m_tableBlock1 || k >= kMaxEntries) continue;
      store_le16(page + 4 + 4 * k, static_cast<u16>(e.blockNum));
      store_le16(page + 6 + 4 * k, static_cast<u16>(e.replBlock));
      ++k;
    }
    u8 spare[kSpareBytes];
    std::memset(spare, 0xFF, sizeof spare);
    SetSpareAreaValues(page, spare);
    std::memcpy(page + m_mainarea_sz_bytes, spare, sizeof spare);

    LM_Phapi::fc_printf("=========== Bad Block Information Page View ===================\n");
    for (u32 row = 0; row < 10; ++row) {
      std::string line = hostif::Format("0x%8Xh : ", row * 16);
      for (u32 i = 0; i < 16; ++i) line += hostif::Format("%3X ", page[row * 16 + i]);
      LM_Phapi::fc_printf("%s\n", line.c_str());
    }
    LM_Phapi::fc_printf("=========== Bad Block Information Spare View ===================\n");
    for (u32 row = 0; row < 4; ++row) {
      std::string line;
      for (u32 i = 0; i < 16; ++i) line += hostif::Format("%3X", spare[row * 16 + i]);
      LM_Phapi::fc_printf("%s\n", line.c_str());
    }
  }
}

BBM_SCHEME(BBMgrHYUNDAI, "HYUNDAI", 218, "BBMgr_HyundaiTelecom");
