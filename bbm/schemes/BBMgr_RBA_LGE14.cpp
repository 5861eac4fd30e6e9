#include "bbm/schemes/BBMgr_RBA_LGE14.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "bbm/ecc/rs10_sector.h"
#include "bbm/kit/list_checks.h"
#include "bbm/kit/map_lookup.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"

namespace {

constexpr u32 kData = rs10_sector::kDataBytes;

int AsInt(u64 v) { return static_cast<int>(static_cast<u32>(v)); }

}  // namespace

BBMgrRBALGE14::~BBMgrRBALGE14() = default;

u32 BBMgrRBALGE14::PageBytes() const {
  return static_cast<u32>(m_dev_word_size) * (m_page_size + m_spare_size);
}

u32 BBMgrRBALGE14::Sectors() const {
  return (m_page_size * static_cast<u32>(m_dev_word_size) + kData - 1) / kData;
}

u32 BBMgrRBALGE14::Initialize() {
  m_usUBAStartNo = 1;
  m_usRBAStartNo = 960;
  m_dwBBTBlk = 0;
  m_usUBABlkAmount = 959;
  m_usRBABlkAmount = m_dev_blocks - m_usRBAStartNo;
  bbm::kit::LogReserveLayout(*this, m_usRBABlkAmount, m_usUBAStartNo);
  bbm::kit::CheckReserveLayout(*this, m_usUBAStartNo, kSchemeFile);
  // The user area and a reserve must lie inside the device.
  bbm::kit::CheckReserveAbove(*this, m_usRBAStartNo, kSchemeFile);
  bbm::kit::CheckReserveImage(*this, NumBlocksProgGet(), kSchemeFile);
  if (m_blk_bad_max > m_usRBABlkAmount) m_blk_bad_max = m_usRBABlkAmount;
  // The table spreads over the sectors' data parts; every sector is a whole 528 bytes.
  bbm::kit::CheckReserveTableFits(*this, bbm::kit::ReserveTableBytes(m_blk_bad_max),
                                  u64{kData} * Sectors(),
                                  u64{kSectorBytes} * Sectors() <= PageBytes(), kSchemeFile);
  BadBlockMgr::Initialize();

  const u32 bytes = PageBytes();
  bbm::kit::AllocReserveBuffers(*this, m_dwBlockMap, m_pBMPBuffer, bytes, kSchemeFile);
  if (m_PBankpage.empty()) {
    if (!m_PBankpage.Alloc(m_api_p, bytes))
      Raise(553, __LINE__, kSchemeFile, "No enough space for malloc m_PBankpage.");
    u8* p = m_PBankpage.get();
    std::memset(p, 0x00, bytes);
    for (u32 i = 0; i < Sectors(); ++i) std::memset(p + kSectorBytes * i + kData, 0xFF, 16);
    for (u32 i = 0; i < Sectors(); ++i)
      Calculate_ECC(p + kSectorBytes * i, p + kSectorBytes * i + kData);
  }

  m_api_p->BlockSelect(1, m_dwBBTBlk, 1);
  m_api_p->BlockSelectDone();
  for (u32 b = m_usRBAStartNo; b < m_dev_blocks; ++b) m_api_p->BlockSelect(1, b, 0);
  m_api_p->BlockSelectDone();
  if (m_dev_word_size != 1 && m_dev_word_size != 2)
    Raise(553, __LINE__, kSchemeFile, "device data width specified niether 16 nor 8!?");
  return 0;
}

void BBMgrRBALGE14::BlockNumTranslate(u32 logical, u32* phys) {
  if (logical == 0) {
    for (u32 s = 0; s < kMaxSockets; ++s) phys[s] = 0;
    return;
  }
  bbm::kit::LookUpMaps(m_dwBlockMap, logical, phys);
}

u32 BBMgrRBALGE14::NumBlocksProgGet() { return m_usUBABlkAmount + 1; }

u32 BBMgrRBALGE14::NumBlocksReadGet() { return NumBlocksProgGet(); }

int BBMgrRBALGE14::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                               ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  if (blk != m_dwBBTBlk) return 0;
  bbm::kit::ServeTableBlock(page, mode, data, m_pBMPBuffer, m_PBankpage.get());
  return 0;
}

bool BBMgrRBALGE14::BadBlocksReadNotify() {
  // The framework's list checks with block 0 (the table block) left to the mapping.
  if (bbm::kit::CheckBadBlockLists(*this, bbm::kit::Block0::kTolerated)) return true;
  if (m_dwBlockMap[0].empty()) Raise(32, __LINE__, kSchemeFile, "not intialized");
  const bool stop = MapBlocks();
  BMPBufferGenerate();
  return stop;
}

bool BBMgrRBALGE14::MapBlocks() {
  bool stop = false;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, s);
    bbm::kit::ReserveHeader& info = m_stBadBlkInfo[s];
    info.dwSignature = kSignature;
    const int dut = AsInt(SocketNumChange(s + 1));
    auto fail = [&](const std::string& text) {
      m_api_p->LogWrite(text.c_str());
      if (bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1)) stop = true;
    };
    if (list.Contains(0)) fail(hostif::Format("0 block is bad block on DUT%d \n", dut));
    const u32 below = list.CountInRange(0, m_usRBAStartNo - 1);
    const bbm::kit::ReserveWalkResult walk =
        bbm::kit::ReserveWalk(*this, s, {m_usRBAStartNo, m_usRBAStartNo, false}, below);
    info.dwBadBlkCnt = walk.count;
    info.dwReDirectBlkIdx = walk.next;

    bbm::kit::BlockMap& map = m_dwBlockMap[s];
    for (u32 m = 0; m < m_dev_blocks; ++m) {
      const u64 l = u64{m_usUBAStartNo} + m;
      map[m] = l < m_dev_blocks ? static_cast<u32>(l) : bbm::kit::kNoBlock;
    }
    for (u32 i = 0; i < list.size(); ++i) {
      const u32 l = list[i].blockNum;
      if (l < m_usUBAStartNo || l >= m_usRBAStartNo || list.Find(l) != &list[i]) continue;
      map[l - m_usUBAStartNo] = i < walk.visited ? list[i].replBlock : bbm::kit::kNoBlock;
    }
    map[m_dwBBTBlk] = 0;

    // The last image block lies on the reserve's first block, which the walk hands out last:
    // when the walk handed it to a bad block, or the block is bad, the image does not fit.
    const u32 last = m_usUBABlkAmount;
    const u32 home = m_usUBAStartNo + last;
    if (walk.next < home) {
      fail(hostif::Format("To many bad blocks on Skt%d, need:%d blocks",
                          AsInt(bbm::kit::SktNumber(s)), AsInt(u64{list.size()} + 1)));
      map[last] = bbm::kit::kNoBlock;
    } else if (list.Contains(home)) {
      fail(hostif::Format("Block %d of image block %d is bad on DUT%d \n", AsInt(home), AsInt(last),
                          dut));
      map[last] = bbm::kit::kNoBlock;
    }
  }
  return stop;
}

void BBMgrRBALGE14::BMPBufferGenerate() {
  const u32 sectors = Sectors();
  std::vector<u8> content(std::size_t{kData} * sectors);
  for (u32 s = 0; s < kMaxSockets; ++s) {
    std::fill(content.begin(), content.end(), 0);
    bbm::kit::WriteReserveTable(content.data(), static_cast<u32>(content.size()), m_stBadBlkInfo[s],
                                bbm::kit::BadList::Of(*this, s), m_usRBAStartNo, false);
    u8* page = m_pBMPBuffer[s].get();
    for (u32 i = 0; i < sectors; ++i) {
      u8* sector = page + kSectorBytes * i;
      std::memcpy(sector, content.data() + std::size_t{kData} * i, kData);
      std::memset(sector + kData, 0xFF, kSectorBytes - kData);
      Calculate_ECC(sector, sector + kData);
    }
  }
}

void BBMgrRBALGE14::Calculate_ECC(u8* sector, u8* spare) {
  rs10_sector::SectorCode(sector, spare, spare + rs10_sector::kSpareBytes);
}

BBM_SCHEME(BBMgrRBALGE14, "RBALGE14", 277, "BBMgr_RBA_LGE14");
