#include "bbm/schemes/BBMgr_MBBS_MPF_BCH4.h"

#include <cstring>
#include <string>

#include "bbm/ecc/bch52.h"
#include "bbm/kit/bad_list.h"
#include "bbm/kit/partition_checks.h"
#include "bbm/kit/socket_fail.h"
#include "bbm/kit/two_copy_bbt.h"
#include "hostif/format.h"
#include "hw/lm_phapi.h"

namespace {

constexpr u32 kNone = 0xFFFFFFFFu;

}  // namespace

BBMgr_MBBS_MPF_BCH4::BBMgr_MBBS_MPF_BCH4(BBM_CTOR_PARAMS)
    : PartitionMapLayout(BBM_CTOR_ARGS), m_bbtLocation(m_dev_blocks - 1) {}

BBMgr_MBBS_MPF_BCH4::~BBMgr_MBBS_MPF_BCH4() { LM_Phapi::fc_printf("BBMgr_MBBS_MPF_BCH4: dtor\n"); }

u32 BBMgr_MBBS_MPF_BCH4::Initialize() {
  BadBlockMgr::Initialize();
  const u32 d = m_dev_blocks;
  if (m_mainarea_sz_bytes != 2048)
    Raise(553, __LINE__, kSchemeFile, "This BBM only support large page device.");
  if (u64{m_mainarea_sz_bytes} * 4 < d)
    Raise(553, __LINE__, kSchemeFile, "BBTable format is wrong.");
  // The device layout of the table page is four chunks with their codes and 32 spare bytes.
  if (m_page_sz_bytes < kPhysBytes)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("The BB-Table page needs %u bytes, the page has %u", kPhysBytes,
                         m_page_sz_bytes)
              .c_str());
  bbm::kit::ReadMbbsLayout(*this, m_layout, kSchemeFile, 1);
  // The layout keeps partitions 1 .. 15 in ascending order, but not partition 0: a window
  // sharing blocks with partition 0's would give one device block to two image blocks (the
  // skipped partitions move their data onto the next good blocks).
  for (u32 n = 1; n < kPartitions; ++n)
    bbm::kit::RefuseOverlap(*this, m_layout.parts, n, kSchemeFile);
  for (u32 n = 0; n < kPartitions; ++n) {
    const bbm::kit::Window& w = m_layout.parts[n];
    if (w.used())
      LM_Phapi::fc_printf("Partition %d Start 0x%X Length 0x%X Size 0x%X\n", n, w.start, w.length,
                          m_layout.size[n]);
  }
  const u32 last = m_layout.last[0];
  LM_Phapi::fc_printf("BBS %d End block 0x%X\n", 0, m_layout.parts[last].end);

  u32 v = 0;
  if (m_api_p->ParamValueGet("MBBS BCH4: Blocks Group for U-Boot", &v)) m_uBootGroup = v;
  const u32 length = m_layout.parts[last].length;
  if (m_uBootGroup == 0 ? length != 0 : length % m_uBootGroup != 0)
    Raise(553, __LINE__, kSchemeFile, "U-Boot Size must be multiple of Blocks Group.");
  // A group reaching past its partition would take blocks of the next one.
  for (u32 n = 0; m_uBootGroup != 0 && n <= last; ++n)
    if (m_layout.parts[n].used() && m_layout.size[n] % m_uBootGroup != 0)
      Raise(553, __LINE__, kSchemeFile,
            hostif::Format("%s = %u is not a multiple of the %u blocks of a U-Boot group",
                           m_layout.sizeNames[n], m_layout.size[n], m_uBootGroup)
                .c_str());
  LM_Phapi::fc_printf("MBBS BCH4: Blocks Group for U-Boot %d\n", m_uBootGroup);

  if (m_api_p->ParamValueGet("MBBS BCH4: BB-Table Init Version", &v)) {
    m_bbtInitVersion = v;
    if (v != 0) m_bbtResetVersion = 1;
  }
  LM_Phapi::fc_printf("MBBS BCH4: BB-Table Init Version %d\n", m_bbtInitVersion);
  if (m_bbtResetVersion)
    LM_Phapi::fc_printf("MBBS BCH4: Reset BB-Table Version %d\n", m_bbtInitVersion);

  m_layout.gaps = m_layout.parts.DeselectGaps(m_api_p, d);

  if (m_api_p->ParamValueGet("BB-Table location", &v)) m_bbtLocation = v;
  if (m_api_p->ParamValueGet("BB-Table reserved block number", &v)) m_bbtReservedBlocks = v;
  LM_Phapi::fc_printf("BB-Table location %d\n", m_bbtLocation);
  LM_Phapi::fc_printf("BB-Table reserved block number %d\n", m_bbtReservedBlocks);
  if (m_bbtLocation >= d || m_bbtReservedBlocks - 1 > m_bbtLocation || m_bbtReservedBlocks < 2)
    Raise(553, __LINE__, kSchemeFile, "BB-Table location or reserved block number error.");

  for (u32 j = 0; j < 2; ++j) {
    if (m_api_p->BlockSelected(1, d - 1 - j))
      m_api_p->LogWrite(
          hostif::Format("Warning: BBT reserved block %d may be replaced with BBT information!\n",
                         d - j)
              .c_str());
    m_api_p->BlockSelect(1, d - 1 - j, 1);
  }
  m_api_p->BlockSelectDone();

  AllocMaps();
  for (u32 s = 0; s < kMaxSockets; ++s) {
    if ((m_badFlags[s].empty() && !m_badFlags[s].Alloc(m_api_p, d)) ||
        (m_pBbtPage[s].empty() && !m_pBbtPage[s].Alloc(m_api_p, m_page_sz_bytes)) ||
        (m_pPhysPage[s].empty() && !m_pPhysPage[s].Alloc(m_api_p, m_page_sz_bytes)))
      Raise(553, __LINE__, kSchemeFile, "Allocation of the BB-Table buffers failed.");
    // Pages start erased until a table is read.
    m_pBbtPage[s].FillBytes(0xFF);
    m_pPhysPage[s].FillBytes(0xFF);
  }
  if (!m_goodRequired.Alloc(m_api_p, d))
    Raise(553, __LINE__, kSchemeFile, "Allocation of the BB-Table buffers failed.");
  m_goodRequired.FillBytes(0);

  m_api_p->LogWrite("Good block information start");
  for (u32 i = 0; i < d; ++i) {
    if (!m_api_p->ParamValueGet(hostif::Format("Good Block %d number", i).c_str(), &v)) break;
    if (v >= d) continue;
    m_goodRequired[v] = 1;
    if (i < 20)
      m_api_p->LogWrite(hostif::Format("%d. block %d must be good", i, v).c_str());
    else if (i == 20)
      m_api_p->LogWrite("Only 20 items listed");
  }
  m_api_p->LogWrite("Good block information end");
  return 0;
}

bool BBMgr_MBBS_MPF_BCH4::BadBlocksReadNotify() {
  if (const bool failed = BadBlockMgr::BadBlocksReadNotify()) return failed;
  const u32 d = m_dev_blocks;
  u32 mask = 0;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    m_badFlags[s].FillBytes(0);
    for (const auto& e : bbm::kit::BadList::Of(*this, s)) {
      if (e.blockNum >= d) continue;
      m_badFlags[s][e.blockNum] = 1;
      if (m_goodRequired[e.blockNum]) {
        m_api_p->LogWrite(hostif::Format("Dut %d found bad block at %d", s, e.blockNum).c_str());
        mask |= 1u << s;
        break;
      }
    }
  }
  if (mask != 0 && !m_api_p->SocketFail(AlgorithmTypes::DEV_OP_MISC, mask, 0, 255)) return true;
  const bool stop = MapBlocks();
  CreateBBT();
  return stop;
}

bool BBMgr_MBBS_MPF_BCH4::MapBlocks() {
  bool stop = false;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    m_block_map_p[s].FillBytes(0xFF);
    const int si = static_cast<int>(s);
    if (MapBlocks_Branch1(si, 0, m_layout.last[0])) stop = true;
    if (MapBlocks_Branch2(si, m_layout.last[0] + 1)) stop = true;
    if (MapBlocks_BBT(si, m_bbtReservedBlocks)) stop = true;
  }
  return stop;
}

bool BBMgr_MBBS_MPF_BCH4::MapBlocks_Branch1(int s, u32 first, u32 last) {
  const auto u = static_cast<u32>(s);
  return bbm::kit::MapKeptGroups(
      *this, m_layout, u, first, last, m_uBootGroup, m_block_map_p[u].get(), m_badFlags[u].get(),
      bbm::kit::NotEnoughBlocks(m_api_p, "Not enough blocks in partition %d on SKT %d \n"));
}

bool BBMgr_MBBS_MPF_BCH4::MapBlocks_Branch2(int s, u32 first) {
  const auto u = static_cast<u32>(s);
  return bbm::kit::MapSkipped(
      *this, m_layout, u, first, m_block_map_p[u].get(),
      bbm::kit::NotEnoughBlocks(m_api_p, "Not enough blocks in partition %d on SKT %d \n"),
      kSchemeFile);
}

bool BBMgr_MBBS_MPF_BCH4::MapBlocks_BBT(int s, u32 count) {
  const auto u = static_cast<u32>(s);
  const u32 d = m_dev_blocks;
  u32* map = m_block_map_p[u].get();
  // The table copies' image blocks take only the reserve's good blocks: what the data walk
  // gave them goes, so a copy without a good block gets no block on this socket and never
  // shares one with the other copy.
  map[d - 1] = map[d - 2] = kNone;
  u32 found = 0;
  for (u32 i = 0; i < count && i <= m_bbtLocation && found < 2; ++i) {
    const u32 b = m_bbtLocation - i;
    if (!m_badFlags[u][b]) map[d - 1 - found++] = b;
  }
  if (found == 0) {
    m_api_p->LogWrite(
        hostif::Format("Not enough blocks to store BBTable on SKT %d \n", SocketNumChange(u + 1))
            .c_str());
    return bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, u, 0, 1);
  }
  // A data block the host programs must not share a block with a table copy.
  for (u32 L = 0; L + 2 < d; ++L)
    if (map[L] != kNone && (map[L] == map[d - 1] || map[L] == map[d - 2]) &&
        m_api_p->BlockSelected(1, L))
      return bbm::kit::FailTablesMeetData(*this, u);
  return false;
}

void BBMgr_MBBS_MPF_BCH4::CreateBBT() {
  const u32 d = m_dev_blocks;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    u8* page = m_pBbtPage[s].get();
    u8& version = page[m_mainarea_sz_bytes + kVersion];
    ++version;
    LM_Phapi::fc_printf("BBMgr_MBBS_MPF_BCH4::CreateBB dut %d BB-Table version %d\n", s, version);
    if (!(m_BBTExist & (1u << s))) {
      std::memset(page, 0xFF, m_page_sz_bytes);
      LM_Phapi::fc_printf("BBMgr_MBBS_MPF_BCH4::CreateBB dut %d Update BB-Table\n", s);
      for (u32 b = 0; b < d; ++b)
        if (m_badFlags[s][b]) page[b / 4] &= m_saBBMark[b % 4];
    }
    if (m_bbtResetVersion) version = static_cast<u8>(m_bbtInitVersion);
  }
}

void BBMgr_MBBS_MPF_BCH4::ConvertLogicPageToPhysicalPage(u8* physical, const u8* logical) {
  if (!physical || !logical)
    Raise(553, __LINE__, kSchemeFile, "ConvertLogicPageToPhysicalPage() Parameter error");
  const u8* spare = logical + m_mainarea_sz_bytes;
  for (u32 k = 0; k < 4; ++k) {
    std::memcpy(physical + k * (kChunk + kCode), logical + k * kChunk, kChunk);
    std::memcpy(physical + k * (kChunk + kCode) + kChunk, spare + k * kCode, kCode);
  }
  // Spare bytes 32 on, and whatever a larger spare area holds past them, keep their order.
  std::memcpy(physical + 4 * (kChunk + kCode), spare + 4 * kCode, m_page_sz_bytes - 2080);
}

void BBMgr_MBBS_MPF_BCH4::ConvertPhysicalPageToLogicPage(u8* logical, const u8* physical) {
  if (!physical || !logical)
    Raise(553, __LINE__, kSchemeFile, "ConvertPhysicalPageToLogicPage() Parameter error");
  u8* spare = logical + m_mainarea_sz_bytes;
  for (u32 k = 0; k < 4; ++k) {
    std::memcpy(logical + k * kChunk, physical + k * (kChunk + kCode), kChunk);
    std::memcpy(spare + k * kCode, physical + k * (kChunk + kCode) + kChunk, kCode);
  }
  std::memcpy(spare + 4 * kCode, physical + 4 * (kChunk + kCode), m_page_sz_bytes - 2080);
}

bool BBMgr_MBBS_MPF_BCH4::BB_InitialHandleBBMark() {
  LM_Phapi::fc_printf("BBMgr_MBBS_MPF_BCH4::BB_InitialHandleBBMark\n");
  m_BBTExist = 0xF0;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    if (m_api_p->SocketStateGet(SocketNumChange(s + 1)) != 1) m_BBTExist |= 1u << s;
    m_pBbtPage[s].FillBytes(0xFF);
    m_pPhysPage[s].FillBytes(0xFF);
  }
  LM_Phapi::fc_printf("BBMgr_MBBS_MPF_BCH4::BB_InitialHandleBBMark m_BBTExist 0x%X\n", m_BBTExist);
  return true;
}

int BBMgr_MBBS_MPF_BCH4::BB_TableQueryPage(int index, int& block, int& page) {
  LM_Phapi::fc_printf("BBMgr_MBBS_MPF_BCH4::BB_TableQueryPage pageindex %d\n", index);
  block = static_cast<int>(m_bbtLocation) - index;
  page = 0;
  return 1;
}

bool BBMgr_MBBS_MPF_BCH4::BB_TableAnalyzeResult(int index, u16** pages) {
  LM_Phapi::fc_printf("BBMgr_MBBS_MPF_BCH4::BB_TableAnalyzeResult pageindex %d\n", index);
  for (u32 s = 0; s < kMaxSockets; ++s) {
    if ((m_BBTExist & (1u << s)) || !pages[s]) continue;
    BBTable_Flexmemcpy(m_pPhysPage[s].get(), reinterpret_cast<u8*>(pages[s]), 0, 0);
    ConvertPhysicalPageToLogicPage(m_pBbtPage[s].get(), m_pPhysPage[s].get());
    BBMgr_SwapEndian(m_pBbtPage[s].get(), 0, nullptr, 0);
    const u8* sig = m_pBbtPage[s].get() + m_mainarea_sz_bytes + kSignature;
    if (std::memcmp(sig, m_sTableMagic[0], 4) == 0 || std::memcmp(sig, m_sTableMagic[1], 4) == 0) {
      m_BBTExist |= 1u << s;
      LM_Phapi::fc_printf("BBMgr_MBBS_MPF_BCH4::BB_TableAnalyzeResult dut %d BB-Table found\n", s);
    }
  }
  return (m_BBTExist & 0x0F) != 0x0F;
}

bool BBMgr_MBBS_MPF_BCH4::BB_GetBadBlockInfo(u8* info) {
  LM_Phapi::fc_printf("BBMgr_MBBS_MPF_BCH4::BB_GetBadBlockInfo m_BBTExist 0x%X\n", m_BBTExist);
  if ((m_BBTExist & 0x0F) != 0x0F) return false;
  if (!info) return true;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    if (m_api_p->SocketStateGet(SocketNumChange(s + 1)) != 1) continue;
    const u8* page = m_pBbtPage[s].get();
    for (u32 b = 0; b < m_dev_blocks; ++b)
      if (((page[b / 4] >> (2 * (b % 4))) & 3) == 0) info[b] |= static_cast<u8>(1u << s);
  }
  return true;
}

int BBMgr_MBBS_MPF_BCH4::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                     ImagePageInfo& info) {
  mode = common;
  const int r = BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  const u32 d = m_dev_blocks;
  if (blk != d - 1 && blk != d - 2) {
    WithholdUnmapped(blk, mode, data);
    return r;
  }
  if (page != 0) {
    mode = common;
    for (u32 s = 0; s < kMaxSockets; ++s) data[s] = nullptr;
    return r;
  }
  const u32 j = d - 1 - blk;
  u32 phys[kMaxSockets];
  m_block_map_p.Translate(blk, phys);
  for (u32 s = 0; s < kMaxSockets; ++s) {
    data[s] = nullptr;
    if (phys[s] == kNone) continue;  // no block for this copy on the socket
    u8* logical = m_pBbtPage[s].get();
    u8* spare = logical + m_mainarea_sz_bytes;
    std::memcpy(spare + kSignature, m_sTableMagic[j], 4);
    for (u32 k = 0; k < 4; ++k)
      BCH_4bits_m13(logical + k * kChunk, spare + k * kCode, kChunk, kCode);
    ConvertLogicPageToPhysicalPage(m_pPhysPage[s].get(), logical);
    BBMgr_SwapEndian(m_pPhysPage[s].get(), 0, nullptr, 0);
    data[s] = m_pPhysPage[s].get();
  }
  mode = per_socket;
  return r;
}

BBM_SCHEME(BBMgr_MBBS_MPF_BCH4, "Multi bad block scheme multi partition style", 249,
           "BBMgr_MBBS_MPF_BCH4");
