#include "bbm/schemes/BBMgr_MPF_BTTS.h"

#include <cstring>

#include "bbm/ecc/bch_parity.h"
#include "bbm/ecc/crc16_msb.h"
#include "bbm/kit/bad_list.h"
#include "bbm/kit/data_select.h"
#include "bbm/kit/partition_checks.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"

namespace {

constexpr ecc::Crc16Msb kCrc(0x8005);
constexpr u16 kCrcStart = 0x4F4E;
constexpr u32 kChunk = 512;
constexpr u32 kParityAt = 4;       // spare offset of chunk 0's parity
constexpr u32 kParityStride = 14;  // one spare byte between the chunks' parities

// The CRC of `len` bytes stored at `at` low byte first.
void PutCrc(u8* page, u32 len, u32 at) {
  const u16 crc = kCrc(page, len, kCrcStart);
  page[at] = static_cast<u8>(crc);
  page[at + 1] = static_cast<u8>(crc >> 8);
}

void PutWord(u8* page, u32 at, u16 v) {
  page[at] = static_cast<u8>(v >> 8);
  page[at + 1] = static_cast<u8>(v);
}

}  // namespace

BBM_SCHEME_DTOR(BBMgr_MPF_BTTS)

u32 BBMgr_MPF_BTTS::Initialize() {
  BadBlockMgr::Initialize();
  // The chunk parities, the spare slots and the status page's CRC offset are fixed to this
  // page geometry.
  if (m_pageDataSize != kDataBytes || m_pageSpareSize != kSpareBytes)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("Page Size is not supported: the block 0 pages need %u data and %u "
                         "spare bytes, the device has %u and %u",
                         kDataBytes, kSpareBytes, m_pageDataSize, m_pageSpareSize)
              .c_str());
  // A Length above its window would leave data blocks past End without a block.
  m_parts.Read(*this, kPartitions, 1, kSchemeFile,
               [&](u32 i) { bbm::kit::RefuseOverLength(*this, m_parts, i, 0, kSchemeFile); });
  bbm::kit::SelectPartitionData(*this, m_parts, kSchemeFile, {0});  // block 0 always programmed
  m_workSpaceSize = m_api_p->WorkSpaceGet(&m_workSpace);
  if (m_workSpace == nullptr || m_workSpaceSize < kWorkSpaceBytes)
    Raise(545, __LINE__, kSchemeFile, "Work Space not large enough, check Database !!!");
  AllocMaps();
  return 0;
}

bool BBMgr_MPF_BTTS::MapBlocks() {
  bool stop = BuildMaps(m_parts, {}, "Not enough blocks in partition %d on DUT%d \n");
  for (u32 s = 0; s < kMaxSockets; ++s) {
    bbm::kit::BlockMap& map = m_block_map_p[s];
    if (!map.empty() && map[0] == 0xFFFFFFFFu && !bbm::kit::BadList::Of(*this, s).Contains(0))
      map[0] = 0;
  }
  return stop;
}

bool BBMgr_MPF_BTTS::BadBlocksReadNotify() {
  bool stop = BadBlockMgr::BadBlocksReadNotify();
  if (!stop) stop = MapBlocks();
  std::memset(m_workSpace, 0xFF, m_workSpaceSize);
  for (u32 s = 0; s < kMaxSockets; ++s) {
    if (BuildPages(s)) continue;
    m_api_p->LogWrite(hostif::Format("Too many bad blocks for the block 0 list page on DUT%d: "
                                     "%u, at most %u \n",
                                     static_cast<int>(bbm::kit::SktNumber(s)), m_bb_count[s],
                                     kMaxListed)
                          .c_str());
    if (bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1)) stop = true;
  }
  return stop;
}

bool BBMgr_MPF_BTTS::BuildPages(u32 s) {
  const bbm::kit::BadList bad = bbm::kit::BadList::Of(*this, s);
  const u32 c = bad.size();
  if (c > kMaxListed) return false;
  u8* list = ListPage(s);
  u8* status = StatusPage(s);
  const u8 list_magic[4] = {0xBA, 0xDD, 0xB1, 0x0C};
  std::memcpy(list, list_magic, 4);
  PutWord(list, 4, static_cast<u16>(c));
  for (u32 j = 0; j < c; ++j) PutWord(list, 6 + 2 * j, static_cast<u16>(bad[j].blockNum));

  const u8 status_head[16] = {'S', 'T', 'A', 'T', 0, 0, 0x00, 0x01, 0x00, 0x01};
  std::memcpy(status, status_head, sizeof status_head);
  PutWord(status, 4, static_cast<u16>(c));
  std::memset(status + 1266, 0x00, 4);

  PutCrc(list, 6 + 2 * c, 6 + 2 * c);
  PutCrc(status, kStatusCrcAt, kStatusCrcAt);
  CalcECC(list);
  CalcECC(status);
  return true;
}

void BBMgr_MPF_BTTS::CalcECC(u8* page) {
  for (u32 i = 0; i < kDataBytes / kChunk; ++i)
    BchParityMsbLeft(13, 8, page + i * kChunk, kChunk,
                     page + kDataBytes + kParityAt + i * kParityStride);
}

int BBMgr_MPF_BTTS::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                ImagePageInfo& info) {
  if (blk == 0 && page <= 3) {
    mode = per_socket;
    for (u32 s = 0; s < kMaxSockets; ++s) data[s] = page < 3 ? ListPage(s) : StatusPage(s);
    return 0;
  }
  return BadBlockMgr::PageDataGet(blk, page, mode, data, info);
}

BBM_SCHEME(BBMgr_MPF_BTTS, "Skip MPF BTSS", 237, "BBMgr_Skip_MPF_BTSS");
