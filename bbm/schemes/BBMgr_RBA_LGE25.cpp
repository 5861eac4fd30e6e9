#include "bbm/schemes/BBMgr_RBA_LGE25.h"

#include <cstring>

#include "bbm/ecc/bch_general.h"
#include "bbm/kit/map_lookup.h"
#include "bbm/kit/raise.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"

namespace {

constexpr u32 kSector = 512;
constexpr u32 kSpareBytesPerSector = 16;
constexpr u32 kCodedSpare = 9;  // spare bytes of a sector the code covers
constexpr u32 kCodeBytes = 7;

}  // namespace

BBMgrRBALGE25::~BBMgrRBALGE25() = default;

u32 BBMgrRBALGE25::PageBytes() const {
  return static_cast<u32>(m_dev_word_size) * (m_page_size + m_spare_size);
}

u32 BBMgrRBALGE25::Initialize() { return InitializeLayout(kLayout, kSchemeFile); }

u32 BBMgrRBALGE25::InitializeLayout(const Layout& layout, const char* file) {
  m_usUBAStartNo = 0;
  m_dwBBTBlk = layout.bbtBlk;
  m_usRBAStartNo = layout.rbaStart;
  m_dwBBTDupBlk = layout.bbtBlk + 1;
  m_usUBABlkAmount = layout.bbtBlk;
  m_usRBABlkAmount = m_dev_blocks - m_usRBAStartNo;
  bbm::kit::LogReserveLayout(*this, m_usRBABlkAmount, m_usUBAStartNo);
  bbm::kit::CheckReserveLayout(*this, m_usUBAStartNo, file);
  // The table window and a reserve must lie inside the device.
  bbm::kit::CheckReserveAbove(*this, m_usRBAStartNo, file);
  // Both table copies fetch their pages through the image as well.
  bbm::kit::CheckReserveImage(*this, NumBlocksProgGet(), file);
  if (m_blk_bad_max > m_usRBABlkAmount) m_blk_bad_max = m_usRBABlkAmount;
  bbm::kit::CheckReserveTableFits(*this, bbm::kit::ReserveTableBytes(m_blk_bad_max),
                                  m_mainarea_sz_bytes,
                                  bbm::kit::SectorSpareFits(*this, kSpareBytesPerSector), file);
  BadBlockMgr::Initialize();

  const u32 bytes = PageBytes();
  bbm::kit::AllocReserveBuffers(*this, m_dwBlockMap, m_pBMPBuffer, bytes, file);
  if (m_PBankpage.empty() && !m_PBankpage.Alloc(m_api_p, bytes))
    Raise(553, __LINE__, file, "Malloc is not successful.");
  std::memset(m_PBankpage.get(), 0x00, m_mainarea_sz_bytes);
  std::memset(m_PBankpage.get() + m_mainarea_sz_bytes, 0xFF, bytes - m_mainarea_sz_bytes);
  SetSpareAreaValues(m_PBankpage.get(), m_PBankpage.get() + m_mainarea_sz_bytes);

  for (u32 b = m_dwBBTBlk; b < m_dev_blocks; ++b) m_api_p->BlockSelect(1, b, 0);
  m_api_p->BlockSelectDone();
  m_api_p->BlockSelect(1, m_dwBBTBlk, 1);
  m_api_p->BlockSelect(1, m_dwBBTDupBlk, 1);
  m_api_p->BlockSelectDone();
  return 0;
}

void BBMgrRBALGE25::BlockNumTranslate(u32 logical, u32* phys) {
  bbm::kit::LookUpMaps(m_dwBlockMap, logical, phys);
}

u32 BBMgrRBALGE25::NumBlocksProgGet() { return m_usUBABlkAmount + 2; }

u32 BBMgrRBALGE25::NumBlocksReadGet() { return NumBlocksProgGet(); }

int BBMgrRBALGE25::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                               ImagePageInfo& info) {
  mode = common;
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  if (blk != m_dwBBTBlk && blk != m_dwBBTDupBlk) return 0;
  bbm::kit::ServeTableBlock(page, mode, data, m_pBMPBuffer, m_PBankpage.get());
  return 0;
}

bool BBMgrRBALGE25::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return true;
  if (m_dwBlockMap[0].empty()) Raise(32, __LINE__, kSchemeFile, "not intialized");
  const bool stop = MapBlocks();
  BMPBufferGenerate();
  return stop;
}

bool BBMgrRBALGE25::MapBlocks() {
  bool stop = false;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, s);
    bbm::kit::ReserveHeader& info = m_stBadBlkInfo[s];
    info.dwSignature = kSignature;
    if (list.Contains(0)) {
      m_api_p->LogWrite(hostif::Format("0 block is bad block on DUT%d \n",
                                       static_cast<int>(SocketNumChange(s + 1)))
                            .c_str());
      if (bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1)) stop = true;
    }
    const u32 below = m_dwBBTBlk == 0 ? 0 : list.CountInRange(0, m_dwBBTBlk - 1);
    const bbm::kit::ReserveWalkResult walk =
        bbm::kit::ReserveWalk(*this, s, {m_usRBAStartNo, m_usRBAStartNo, false}, below);
    info.dwBadBlkCnt = walk.count;
    info.dwReDirectBlkIdx = walk.next;

    // Each block maps to itself; a bad one below the reserve to its replacement (the walk
    // gives every one of them a replacement: the lists hold no more blocks than the reserve).
    bbm::kit::BlockMap& map = m_dwBlockMap[s];
    for (u32 m = 0; m < m_dev_blocks; ++m) map[m] = m_usUBAStartNo + m;
    for (u32 i = 0; i < list.size(); ++i) {
      const u32 l = list[i].blockNum;
      if (l < m_usUBAStartNo || l >= m_usRBAStartNo || list.Find(l) != &list[i]) continue;
      map[l - m_usUBAStartNo] = i < walk.visited ? list[i].replBlock : bbm::kit::kNoBlock;
    }

    // The first copy on the first good block of the window, the duplicate on the highest good
    // block above it.
    u32 first = m_dwBBTBlk;
    while (first + 1 < m_usRBAStartNo && list.Contains(first)) ++first;
    u32 dup = m_usRBAStartNo - 1;
    while (dup > first && list.Contains(dup)) --dup;
    if (first + 1 >= m_usRBAStartNo || dup <= first)
      Raise(553, __LINE__, BBMgrRBALGE25::kSchemeFile, ".");
    map[m_dwBBTBlk] = first;
    map[m_dwBBTDupBlk] = dup;
  }
  return stop;
}

void BBMgrRBALGE25::BMPBufferGenerate() {
  for (u32 s = 0; s < kMaxSockets; ++s) {
    u8* page = m_pBMPBuffer[s].get();
    std::memset(page, 0x00, m_mainarea_sz_bytes);
    bbm::kit::WriteReserveTable(page, m_mainarea_sz_bytes, m_stBadBlkInfo[s],
                                bbm::kit::BadList::Of(*this, s), m_usRBAStartNo, true);
    std::memset(page + m_mainarea_sz_bytes, 0xFF, PageBytes() - m_mainarea_sz_bytes);
    SetSpareAreaValues(page, page + m_mainarea_sz_bytes);
  }
}

void BBMgrRBALGE25::SetSpareAreaValues(u8* main, u8* spare) {
  const u32 sectors = (m_mainarea_sz_bytes + kSector - 1) / kSector;
  u8 message[kSector + kCodedSpare];
  for (u32 c = 0; c < sectors; ++c) {
    std::memcpy(message, main + kSector * c, kSector);
    std::memcpy(message + kSector, spare + kSpareBytesPerSector * c, kCodedSpare);
    BCH_ECC_General(message, spare + kSpareBytesPerSector * c + kCodedSpare, 4, nullptr);
  }
  static_assert(kCodedSpare + kCodeBytes == kSpareBytesPerSector);
}

BBM_SCHEME(BBMgrRBALGE25, "RBALGE25", 275, "BBMgr_RBA_LGE25");
