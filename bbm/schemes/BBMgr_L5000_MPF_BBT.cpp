#include "bbm/schemes/BBMgr_L5000_MPF_BBT.h"

#include <algorithm>
#include <utility>

#include "bbm/ecc/bch_parity.h"
#include "bbm/kit/bad_list.h"
#include "bbm/kit/map_lookup.h"
#include "bbm/kit/qmp_marks.h"
#include "bbm/kit/reserved_top.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"

namespace {

constexpr u32 kSector = 519;  // 512 data bytes and 7 parity bytes
constexpr u32 kTail = 2076;   // 29 bytes and their parity
constexpr u32 kTailBytes = 29;
constexpr u32 kTableMark = 2084;  // BB BB AC AC in the tail
constexpr u8 kMark[4] = {0xBB, 0xBB, 0xAC, 0xAC};

void Parity(const u8* data, u32 len, u8* out) { BchParityMsbLeft(13, 4, data, len, out); }

}  // namespace

BBMgr_L5000_MPF_BBT::BBMgr_L5000_MPF_BBT(BBM_CTOR_PARAMS) : QmpTemplate(BBM_CTOR_ARGS) {
  LM_Phapi::fc_printf("BBMgr_L5000_MPF_BBT: ctor\n");
}

BBM_SCHEME_DTOR(BBMgr_L5000_MPF_BBT)

u32 BBMgr_L5000_MPF_BBT::Initialize() {
  LM_Phapi::fc_printf("BBMgr_L5000_MPF_BBT: Initialize\n");
  InitializePartitions();
  // The table pages are laid out for 2048 + 64-byte pages and list blocks 0 to 1023 only.
  if (m_page_size * m_dev_word_size != 2048 || m_spare_size * m_dev_word_size != 64)
    Raise(553, __LINE__, kSchemeFile, "Page Size is not supported");
  if (m_dev_blocks > kTableBlocks)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("Device of %u blocks is not supported: the table lists %u blocks",
                         m_dev_blocks, kTableBlocks)
              .c_str());
  // The last block is the table area on every socket: partition data there would be replaced.
  bbm::kit::RefuseAnyDataReaching(*this, m_parts, m_dev_blocks - 1, "the bad block tables",
                                  kSchemeFile);
  if (m_sig_page.empty()) {
    LM_Phapi::fc_printf("Write the signature in the 1st page of the last block.\n");
    m_sig_page.assign(m_page_sz_bytes, 0xFF);
    m_sig_page[3] = 0x00;
    std::copy(std::begin(kMark), std::end(kMark), m_sig_page.begin() + 28);
    MakeSpare(m_sig_page.data());
    SwapPairs(m_sig_page);
  }
  for (auto& page : m_bbt_page) {
    if (!page.empty()) continue;
    LM_Phapi::fc_printf("Write the signature in the 2nd page of the last block.\n");
    page.assign(m_page_sz_bytes, 0xFF);
    std::copy(std::begin(kMark), std::end(kMark), page.begin() + kTableMark);
    Parity(page.data() + kTail, kTailBytes, page.data() + kTail + kTailBytes);
  }
  m_api_p->BlockSelect(1, m_dev_blocks - 1, 1);
  m_api_p->BlockSelectDone();
  if (m_special_mark_p.empty())
    bbm::kit::BuildSpareByteMarks(*this, m_special_mark_p, {512, 2048, 4096},
                                  "device data width specified niether 16 nor 8!?", kSchemeFile);
  return 0;
}

int BBMgr_L5000_MPF_BBT::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data,
                                     ImagePageInfo& info) {
  mode = common;
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  if (block != m_dev_blocks - 1 || m_sig_page.empty()) return 0;
  if (page == 0) {
    LM_Phapi::fc_printf("BBMgr_L5000_MPF_BBT: PageDataGet : 1st page\n");
    mode = common;
    for (u32 s = 0; s < kMaxSockets; ++s) data[s] = m_sig_page.data();
  } else if (page == 1) {
    LM_Phapi::fc_printf("BBMgr_L5000_MPF_BBT: PageDataGet : 2nd page\n");
    mode = per_socket;
    for (u32 s = 0; s < kMaxSockets; ++s) data[s] = m_bbt_page[s].data();
  }
  return 0;
}

bool BBMgr_L5000_MPF_BBT::BadBlocksReadNotify() {
  LM_Phapi::fc_printf("BBMgr_L5000_MPF_BBT: BadBlocksReadNotify\n");
  if (const bool failed = BadBlockMgr::BadBlocksReadNotify()) return failed;
  bool stop = false;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, s);
    if (list.size() < 2) continue;
    u32 run = 0;
    for (u32 k = 1; k < list.size(); ++k) {
      run = list[k].blockNum == list[k - 1].blockNum + 1 ? run + 1 : 0;
      if (run < 3) continue;
      m_api_p->LogWrite(hostif::Format("There are 4 bad blocks straight on SKT %d \n",
                                       static_cast<int>(SocketNumChange(s + 1)))
                            .c_str());
      if (bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1)) stop = true;
      break;
    }
  }
  if (stop) return true;
  return MapBlocks();
}

bool BBMgr_L5000_MPF_BBT::MapBlocks() {
  LM_Phapi::fc_printf("BBMgr_L5000_MPF_BBT: MapBlocks\n");
  bbm::kit::MapRules rules = FitRules();
  u32 table_failed = 0;  // sockets the table placement failed
  rules.socketDone = [this, &table_failed](u32 s, bbm::kit::BlockMap& map) {
    DropPastDevice(map);
    BuildTablePage(s);
    bool failed = false;
    const bool stop = PlaceTableBlock(s, map, failed);
    if (failed) table_failed |= 1u << s;
    return stop;
  };
  // A table block on a selected block's data has failed the socket already: the claim the maps
  // settle there is not reported again.
  rules.lostClaim = [&table_failed, lost = rules.lostClaim](u32 s, u32 first, u32 second,
                                                            u32 block) {
    return !((table_failed >> s) & 1u) && lost(s, first, second, block);
  };
  return BuildMaps(m_parts, rules, kShortText);
}

// 0x3F in the second byte of the pair of every listed block below 1024 (block b of sector
// b / 256 at 519 * (b / 256) + 2 * (b % 256) + 1), the mark in the tail, the parities.
void BBMgr_L5000_MPF_BBT::BuildTablePage(u32 s) {
  std::vector<u8>& page = m_bbt_page[s];
  page.assign(m_page_sz_bytes, 0xFF);
  std::copy(std::begin(kMark), std::end(kMark), page.begin() + kTableMark);
  for (const auto& e : bbm::kit::BadList::Of(*this, s)) {
    if (e.blockNum >= kTableBlocks) continue;
    const u32 k = e.blockNum / 256;
    page[kSector * k + 2 * (e.blockNum - 256 * k) + 1] = 0x3F;
  }
  MakeSpare(page.data());
  SwapPairs(page);
}

// The highest good block among the last four takes image block D - 1: down from D - 1 past the
// listed blocks at the list's end; every step below D - 4 fails the socket. A table block that
// another selected block's data are mapped to (bad top blocks pushing the last partition's
// data up to it) would lose those data: the socket fails (`failed` set).
bool BBMgr_L5000_MPF_BBT::PlaceTableBlock(u32 s, bbm::kit::BlockMap& map, bool& failed) {
  const u32 last = m_dev_blocks - 1;
  if (last >= map.size()) return false;
  bool stop = false;
  u32 c = last;
  map[last] = c;
  const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, s);
  for (u32 k = list.size(); k > 0 && list[k - 1].blockNum == c; --k) {
    map[last] = --c;
    if (c + 4 >= m_dev_blocks) continue;
    m_api_p->LogWrite(hostif::Format("There is no block for the bad block table on SKT %d. \n",
                                     static_cast<int>(SocketNumChange(s + 1)))
                          .c_str());
    if (bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1)) stop = true;
    failed = true;
  }
  if (failed || !((ActiveSockets() >> s) & 1u) ||
      !bbm::kit::SelectedBlockMapsTo(m_api_p, map, {map[last]}, {last}))
    return stop;
  m_api_p->LogWrite(
      hostif::Format("No good block for the bad block table above the partitions on SKT %d. \n",
                     static_cast<int>(SocketNumChange(s + 1)))
          .c_str());
  failed = true;
  return bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1);
}

void BBMgr_L5000_MPF_BBT::MakeSpare(u8* page) {
  LM_Phapi::fc_printf("BBMgr_L5000_MPF_BBT: PageDataGet : MakeSpare\n");
  for (u32 k = 0; k < 4; ++k) Parity(page + kSector * k, 512, page + kSector * k + 512);
  Parity(page + kTail, kTailBytes, page + kTail + kTailBytes);
}

void BBMgr_L5000_MPF_BBT::SwapPairs(std::vector<u8>& page) const {
  if (m_dev_word_size != 2) return;
  for (size_t i = 0; i + 1 < page.size(); i += 2) std::swap(page[i], page[i + 1]);
}

BBM_SCHEME(BBMgr_L5000_MPF_BBT, "L5000 Multiple Partition style", 117, "BBMgr_L5000_MPF_BBT");
