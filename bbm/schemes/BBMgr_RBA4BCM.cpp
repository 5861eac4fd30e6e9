#include "bbm/schemes/BBMgr_RBA4BCM.h"

#include <cstring>

#include "bbm/ecc/bch_general.h"
#include "bbm/kit/image_read.h"
#include "bbm/kit/map_lookup.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"

namespace {

constexpr u32 kSector = 512;
constexpr u32 kSpareBytesPerSector = 16;
constexpr u32 kCodedFill = 9;  // 0xFF bytes that complete each sector's message
constexpr u32 kCodeBytes = 7;
static_assert(kCodedFill + kCodeBytes == kSpareBytesPerSector);

int AsInt(u64 v) { return static_cast<int>(static_cast<u32>(v)); }

}  // namespace

BBMgrRBA4BCM::~BBMgrRBA4BCM() = default;

u32 BBMgrRBA4BCM::PageBytes() const {
  return static_cast<u32>(m_dev_word_size) * (m_page_size + m_spare_size);
}

u32 BBMgrRBA4BCM::Initialize() {
  const u32 reserve = m_dev_blocks / 1024 * 32;
  m_usRBAStartNo = m_usUBABlkAmount = m_dev_blocks - reserve;
  const u32 tableOffset = m_page_size * static_cast<u32>(m_dev_word_size) <= 2048 ? 32 : 16;
  m_dwBBTBlk = m_usRBAStartNo - tableOffset;
  m_dwBBTDupBlk = m_usRBAStartNo - 1;
  m_usRBABlkAmount = reserve;
  m_api_p->LogWrite(
      hostif::Format("Device Total Blocks=%d, Reserved Area Blocks", AsInt(m_dev_blocks)).c_str());
  m_usUBAStartNo = 0;
  m_api_p->LogWrite(hostif::Format("User Block Start=%d", 0).c_str());
  bbm::kit::CheckReserveLayout(*this, m_usUBAStartNo, kSchemeFile);
  // The two table blocks must lie below the reserve inside the device.
  if (m_usRBAStartNo < tableOffset)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("Device Total Blocks=%u leaves no room for the bad block table blocks "
                         "%u blocks below the reserved area",
                         m_dev_blocks, tableOffset)
              .c_str());
  // Every block below the reserve is programmed from the image, the table blocks' other pages
  // included.
  bbm::kit::CheckReserveImage(*this, m_usRBAStartNo, kSchemeFile);
  if (m_blk_bad_max > m_usRBABlkAmount) m_blk_bad_max = m_usRBABlkAmount;
  bbm::kit::CheckReserveTableFits(
      *this, bbm::kit::ReserveTableBytes(m_blk_bad_max), m_mainarea_sz_bytes,
      bbm::kit::SectorSpareFits(*this, kSpareBytesPerSector), kSchemeFile);
  BadBlockMgr::Initialize();
  bbm::kit::AllocReserveBuffers(*this, m_dwBlockMap, m_pBMPBuffer, PageBytes(), kSchemeFile);

  m_api_p->BlockSelect(1, m_dwBBTBlk, 1);
  m_api_p->BlockSelect(1, m_dwBBTDupBlk, 1);
  m_api_p->BlockSelectDone();
  for (u32 b = m_usRBAStartNo; b < m_dev_blocks; ++b) m_api_p->BlockSelect(1, b, 0);
  m_api_p->BlockSelectDone();
  return 0;
}

void BBMgrRBA4BCM::BlockNumTranslate(u32 logical, u32* phys) {
  bbm::kit::LookUpMaps(m_dwBlockMap, logical, phys);
}

u32 BBMgrRBA4BCM::NumBlocksProgGet() { return m_usUBABlkAmount + 2; }

u32 BBMgrRBA4BCM::NumBlocksReadGet() { return NumBlocksProgGet(); }

int BBMgrRBA4BCM::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                              ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  if (page != 0 || (blk != m_dwBBTBlk && blk != m_dwBBTDupBlk)) return 0;
  bbm::kit::ServeTableBlock(page, mode, data, m_pBMPBuffer, nullptr);
  return 0;
}

bool BBMgrRBA4BCM::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return true;
  if (m_dwBlockMap[0].empty()) Raise(32, __LINE__, kSchemeFile, "not intialized");
  const bool stop = MapBlocks();
  BMPBufferGenerate();
  return stop;
}

bool BBMgrRBA4BCM::MapBlocks() {
  bool stop = false;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, s);
    const int dut = AsInt(SocketNumChange(s + 1));
    auto fail = [&](const std::string& text) {
      m_api_p->LogWrite(text.c_str());
      if (bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1)) stop = true;
    };
    bbm::kit::ReserveHeader& info = m_stBadBlkInfo[s];
    info.dwSignature = kSignature;
    // Replacements from the top down for the bad blocks up to the first table block; the
    // reserve's first block is never handed out.
    const bbm::kit::ReserveWalkResult walk =
        bbm::kit::ReserveWalk(*this, s, {m_usRBAStartNo + 1, m_dwBBTBlk + 1, true}, 0);
    info.dwBadBlkCnt = walk.count;
    info.dwReDirectBlkIdx = walk.next;
    if (walk.exhausted) fail(hostif::Format("Not enough blocks in reserved area on DUT%d \n", dut));

    // Each block maps to itself, a replaced one to its replacement. A bad image block that got
    // no replacement (above the first table block, or past the end of the reserve) is not
    // programmed on this socket.
    bbm::kit::BlockMap& map = m_dwBlockMap[s];
    for (u32 m = 0; m < m_dev_blocks; ++m) map[m] = m;
    for (u32 i = 0; i < list.size(); ++i) {
      const u32 b = list[i].blockNum;
      if (b >= m_usRBAStartNo || list.Find(b) != &list[i]) continue;
      map[b] = i < walk.visited && b <= m_dwBBTBlk ? list[i].replBlock : bbm::kit::kNoBlock;
    }

    // The first copy on the first good block from the first table block up (below the
    // duplicate block), the duplicate on the highest good block above it.
    const std::string shortText = hostif::Format(
        "Not enough blocks for bad block table area %d on DUT%d \n", AsInt(m_dwBBTBlk), dut);
    u32 first = m_dwBBTBlk;
    while (first < m_dwBBTDupBlk && list.Contains(first)) ++first;
    u32 dup = m_dwBBTDupBlk;
    while (dup > first && list.Contains(dup)) --dup;
    if (first >= m_dwBBTDupBlk || dup <= first) {
      fail(shortText);
      map[m_dwBBTBlk] = first < m_dwBBTDupBlk ? first : bbm::kit::kNoBlock;
      map[m_dwBBTDupBlk] = bbm::kit::kNoBlock;
      continue;
    }
    // A copy that moved takes the block of the image block there, which is then not programmed
    // on this socket. When the host programs that image block and it holds data, those data
    // would be lost: the socket fails. A blank one loses nothing.
    const auto holdsData = [&](u32 moved, u32 home) {
      return moved != home && m_api_p->BlockSelected(1, moved) &&
             bbm::kit::ImageBlockHoldsData(*this, moved, kSchemeFile);
    };
    if (holdsData(first, m_dwBBTBlk) || holdsData(dup, m_dwBBTDupBlk))
      fail(hostif::Format("The bad block table blocks of DUT%d meet its data blocks \n", dut));
    if (first != m_dwBBTBlk) map[first] = bbm::kit::kNoBlock;
    if (dup != m_dwBBTDupBlk) map[dup] = bbm::kit::kNoBlock;
    map[m_dwBBTBlk] = first;
    map[m_dwBBTDupBlk] = dup;
  }
  return stop;
}

void BBMgrRBA4BCM::BMPBufferGenerate() {
  for (u32 s = 0; s < kMaxSockets; ++s) {
    u8* page = m_pBMPBuffer[s].get();
    std::memset(page, 0x00, m_mainarea_sz_bytes);
    bbm::kit::WriteReserveTable(page, m_mainarea_sz_bytes, m_stBadBlkInfo[s],
                                bbm::kit::BadList::Of(*this, s), m_dwBBTBlk, true);
    std::memset(page + m_mainarea_sz_bytes, 0xFF, PageBytes() - m_mainarea_sz_bytes);
    SetSpareAreaValues(page, page + m_mainarea_sz_bytes);
  }
}

void BBMgrRBA4BCM::SetSpareAreaValues(u8* main, u8* spare) {
  const u32 sectors = (m_mainarea_sz_bytes + kSector - 1) / kSector;
  u8 message[kSector + kCodedFill];
  std::memset(message + kSector, 0xFF, kCodedFill);
  for (u32 c = 0; c < sectors; ++c) {
    std::memcpy(message, main + kSector * c, kSector);
    BRCM_bch(message, spare + kSpareBytesPerSector * c + kCodedFill, 13, 4224, 4172, 4,
             kSector + kCodedFill, kCodeBytes);
  }
}

BBM_SCHEME(BBMgrRBA4BCM, "BCM Rererved Style", 193, "BBMgr_RBA4BCM");
