#include "bbm/schemes/BBMgr_BBM_ZIMG.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bbm/ecc/stm_ecc.h"
#include "bbm/ecc/zimg_crc.h"
#include "bbm/kit/field_fit.h"
#include "bbm/kit/no_partition.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"

BBM_SCHEME_DTOR(BBMgr_BBM_ZIMG)

namespace {

constexpr u32 kNoBlock = 0xFFFFFFFFu;
constexpr u8 kMainSignature[5] = {0x42, 0x62, 0x74, 0x30, 0x01};    // "Bbt0" 01
constexpr u8 kMirrorSignature[5] = {0x31, 0x74, 0x62, 0x42, 0x01};  // "1tbB" 01

void Reverse4(u8* p, u32 len) {
  for (u32 i = 0; i + 3 < len; i += 4) {
    std::swap(p[i], p[i + 3]);
    std::swap(p[i + 1], p[i + 2]);
  }
}

}  // namespace

u32 BBMgr_BBM_ZIMG::Initialize() {
  LM_Phapi::fc_printf("Build ALGO data and time : %s  %s\n", __DATE__, __TIME__);
  const u32 d = m_dev_blocks;
  const u32 m = m_mainarea_sz_bytes;
  // Each sector's code, letters and parity byte in its share of the spare area, the signature
  // at spare byte 8 beside the first sector's.
  if (m == 0 || m % 512 != 0 || m_spare_sz_bytes / (m / 512) < 13)
    Raise(553, __LINE__, kSchemeFile, "Page Size is not supported");
  bbm::kit::RefuseLargerDevice(*this, 4 * kMapBytes, kSchemeFile);
  if (d < 4) Raise(553, __LINE__, kSchemeFile, "BBM ZIMG needs at least 4 blocks");
  InitializePartitions();
  bbm::kit::DeselectAllWithoutPartitions(m_api_p, m_parts, d);
  m_api_p->BlockSelect(1, d - 1, 1);
  m_api_p->BlockSelect(1, d - 2, 1);
  m_SwVersion = 0;
  m_TotalBlocks = 0;
  m_BlockHeadStartPartition = 2;
  m_api_p->ParamValueGet("ZIMG: SwVersion", &m_SwVersion);
  m_api_p->ParamValueGet("ZIMG: TotalBlocks", &m_TotalBlocks);
  m_api_p->ParamValueGet("ZIMG: BlockHeadStartPartition", &m_BlockHeadStartPartition);
  LM_Phapi::fc_printf("ZIMG: SwVersion = 0x%X\n", m_SwVersion);
  LM_Phapi::fc_printf("ZIMG: TotalBlocks = 0x%X\n", m_TotalBlocks);
  LM_Phapi::fc_printf("ZIMG: BlockHeadStartPartition = 0x%X\n", m_BlockHeadStartPartition);
  // Heads in partitions H and H + 1 of the sixteen; a head's entries name the blocks after its
  // three blocks, all on the device, and fill at most the words between the version and the CRC.
  if (m_BlockHeadStartPartition < 1 || m_BlockHeadStartPartition > kPartitions - 1)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("ZIMG: BlockHeadStartPartition = %u is outside 1 to %u",
                         m_BlockHeadStartPartition, kPartitions - 1)
              .c_str());
  if (m_TotalBlocks > kHeadWords - 2)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("ZIMG: TotalBlocks = %u exceeds the %u entries of a block head",
                         m_TotalBlocks, kHeadWords - 2)
              .c_str());
  bool heads = false;
  for (u32 k = 0; k < 2; ++k) {
    const u32 s = HeadStart(k);
    if (s == kNoBlock) continue;
    heads = true;
    if (u64{s} + kHeadBlocks + m_TotalBlocks > d)
      Raise(553, __LINE__, kSchemeFile,
            hostif::Format("ZIMG: TotalBlocks = %u: the head from block %u reaches past the "
                           "device's %u blocks",
                           m_TotalBlocks, s, d)
                .c_str());
  }
  if (heads && u64{m_pages_per_block} * m < kHeadBytes)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("A block of %u main bytes cannot hold the %u-byte block head",
                         m_pages_per_block * m, kHeadBytes)
              .c_str());
  LM_Phapi::fc_printf("BLOCKHEADTOTAL = 0x%X\n", kHeadBlocks);
  for (u32 k = 0; k < 2; ++k) {
    const u32 s = HeadStart(k);
    if (s == kNoBlock) continue;
    for (u32 b = s; b < s + kHeadBlocks; ++b) m_api_p->BlockSelect(1, b, 1);
  }
  m_api_p->BlockSelectDone();
  if (!bbm::kit::AllocPageBuffers(m_bbt_map, m_api_p, kMapBytes, 0xFF) ||
      !bbm::kit::AllocPageBuffers(m_page_buf, m_api_p, m_page_sz_bytes + 100, 0xFF) ||
      !bbm::kit::AllocPageBuffers(m_kfs0_head, m_api_p, kHeadBytes, 0) ||
      !bbm::kit::AllocPageBuffers(m_kfs1_head, m_api_p, kHeadBytes, 0) ||
      !bbm::kit::AllocPageBuffers(m_read_buf, m_api_p, m_page_sz_bytes, 0xFF) ||
      !m_read.Alloc(m_api_p, d))
    Raise(553, __LINE__, kSchemeFile, "Malloc is not successful.");
  return 0;
}

u32 BBMgr_BBM_ZIMG::HeadStart(u32 k) const {
  const u32 i = m_BlockHeadStartPartition - 1 + k;
  return i < kPartitions && m_parts[i].used() ? m_parts[i].start : kNoBlock;
}

bool BBMgr_BBM_ZIMG::BadBlocksReadNotify() {
  const bool failed = BadBlockMgr::BadBlocksReadNotify();
  bool stop = false;
  if (!failed) stop = MapBlocks();
  mapBBT();
  GenerateBlockHead();
  return failed || stop;
}

bool BBMgr_BBM_ZIMG::MapBlocks() {
  bbm::kit::MapRules rules = FitRules();
  rules.socketDone = [this](u32 s, bbm::kit::BlockMap& map) {
    bool stop = false;
    const u32 d = m_dev_blocks;
    DropPastDevice(map);
    const u32 first = GETBBTBLOCK(s, d - 1, &stop);
    const u32 second = GETBBTBLOCK(s, d - 2, &stop);
    // A partition's data that reached a table block gives it up: the table is written there.
    // A block the host programs would then be left out, so its socket fails (once), unless it
    // has left the job already (its shortage or its table search failed it).
    bool failed = !bbm::kit::SocketInJob(s);
    for (u32 l = 0; l < d - 2; ++l) {
      if (map[l] == kNoBlock || (map[l] != first && map[l] != second)) continue;
      if (!failed && m_api_p->BlockSelected(1, l)) {
        failed = true;
        if (bbm::kit::FailSharedBlock(m_api_p, s, l, map[l] == first ? d - 1 : d - 2, map[l]))
          stop = true;
      }
      map[l] = kNoBlock;
    }
    map[d - 1] = first;
    map[d - 2] = second;
    return stop;
  };
  return BuildMaps(m_parts, rules, kShortText);
}

u32 BBMgr_BBM_ZIMG::GETBBTBLOCK(u32 s, u32 block, bool* stop) {
  const u32 d = m_dev_blocks;
  if (block != d - 1 && block != d - 2)
    Raise(553, __LINE__, kSchemeFile, "Paremeter Out of range only could be 2 choices");
  const bbm::kit::BadList bad = bbm::kit::BadList::Of(*this, s);
  // The list is ascending: going down it from its last entry steps over a run of bad blocks at
  // the top.
  s64 c = s64{d} - 1;
  u32 found = 0;
  for (u32 pass = 0; pass < (block == d - 1 ? 1u : 2u); ++pass) {
    if (pass) --c;
    for (u32 k = bad.size(); k-- > 0;)
      if (s64{bad[k].blockNum} == c) --c;
  }
  found = c < 0 ? kNoBlock : static_cast<u32>(c);
  if (c < s64{d} - 4) {
    m_api_p->LogWrite(
        hostif::Format("Dut %d BB in the BBT area exceed 2, cause BBT to block %d\n", s, found)
            .c_str());
    if (bbm::kit::SocketInJob(s) &&
        bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_PROGRAM, s, d - 1,
                                  (d - 5) & 0xFFFFu) &&
        stop)
      *stop = true;
  }
  return found;
}

int BBMgr_BBM_ZIMG::mapBBT() {
  for (u32 s = 0; s < kMaxSockets; ++s) {
    u8* map = m_bbt_map[s].get();
    if (!map) continue;
    std::memset(map, 0xFF, kMapBytes);
    for (const BadBlkTable& e : bbm::kit::BadList::Of(*this, s))
      if (e.blockNum < 4 * kMapBytes)
        map[e.blockNum / 4] &= static_cast<u8>(~(3u << (2 * (e.blockNum % 4))));
    Reverse4(map, kMapBytes);
  }
  return 1;
}

int BBMgr_BBM_ZIMG::GenerateBlockHead() {
  LM_Phapi::fc_printf("m_TotalBlocks = %d\n", m_TotalBlocks);
  std::vector<u32> words(kHeadWords);
  for (u32 k = 0; k < 2; ++k) {
    const u32 start = HeadStart(k);
    for (u32 s = 0; s < kMaxSockets; ++s) {
      u8* head = (k == 0 ? m_kfs0_head : m_kfs1_head)[s].get();
      if (!head) continue;
      std::memset(head, 0, kHeadBytes);
      if (start == kNoBlock) continue;  // no head for a partition that is not defined
      u32 phys[kMaxSockets];
      BlockNumTranslate(start, phys);
      const u32 base = phys[s];
      std::fill(words.begin(), words.end(), 0);
      words[0] = m_SwVersion;
      for (u32 j = 0; j < m_TotalBlocks; ++j) {
        BlockNumTranslate(start + kHeadBlocks + j, phys);
        words[1 + j] = phys[s] - base;
      }
      words[kHeadWords - 1] = ecc::ZimgHeadCrc(words.data(), kHeadWords - 1);
      LM_Phapi::fc_printf(k == 0 ? "KFS0 tmp_CRC = 0x%X\n" : "KFS1 tmp_CRC = 0x%X\n",
                          words[kHeadWords - 1]);
      for (u32 w = 0; w < kHeadWords; ++w) store_le32(head + 4 * w, words[w]);
    }
  }
  return 1;
}

void BBMgr_BBM_ZIMG::SetSpareECC(u8* page) const {
  const u32 m = m_mainarea_sz_bytes;
  const u32 share = m_spare_sz_bytes / (m / 512);
  u8 copy[512];
  for (u32 i = 0; i < m / 512; ++i) {
    std::memcpy(copy, page + 512 * i, 512);
    Reverse4(copy, 512);
    u8* sp = page + m + share * i;
    ecc::StmEccGen(copy, sp, 512);
    sp[3] = 0x41;
    sp[4] = 0x46;
    sp[5] = 0x4D;
    sp[6] = ecc::StmAfmLp1617(copy);
  }
}

void BBMgr_BBM_ZIMG::SetSpareBBTSignature(u8* page, u32 block) const {
  const u32 d = m_dev_blocks;
  if (block != d - 1 && block != d - 2)
    Raise(553, __LINE__, kSchemeFile,
          "Paremeter Out of range int SetSpareBBTSignature :only could be 2 choices");
  std::memcpy(page + m_mainarea_sz_bytes + 8, block == d - 1 ? kMainSignature : kMirrorSignature,
              5);
}

void BBMgr_BBM_ZIMG::HeadPage(u8* buf, const u8* head, u32 page) const {
  const u32 m = m_mainarea_sz_bytes;
  std::memset(buf, 0xFF, m_page_sz_bytes);
  // Pages past the head's 131072 bytes hold 0xFF.
  const u64 at = u64{page} * m;
  if (at < kHeadBytes) std::memcpy(buf, head + at, std::min<u64>(m, kHeadBytes - at));
  SetSpareECC(buf);
}

u32 BBMgr_BBM_ZIMG::GetPreProgBlock(u32 index, u32* phys) {
  if (index > 1) Raise(553, __LINE__, kSchemeFile, "GetPreProgBlock =>Paremeter Out of range");
  const u32 block = m_dev_blocks - 1 - index;
  // A table block past the image's end is programmed from 0xFF by the pre-program step, which
  // leaves it selected: out of the main pass, so that its pages are not programmed twice.
  const char* env = m_api_p->EnvStringGet(18);
  const u64 image = env ? std::strtoull(env, nullptr, 10) : 0;
  if ((u64{block} + 1) * m_pages_per_block * m_page_sz_bytes > image) {
    m_api_p->BlockSelect(1, block, 0);
    m_api_p->BlockSelectDone();
  }
  BlockNumTranslate(block, phys);
  m_api_p->LogWrite(
      hostif::Format("BBMgr_BBM_ZIMG- PreProgram (BB-table) Block # %d ", block).c_str());
  return block;
}

void BBMgr_BBM_ZIMG::NewDevicesNotify() {
  QmpTemplate::NewDevicesNotify();
  m_read.Forget();
}

int BBMgr_BBM_ZIMG::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  mode = common;
  const u32 d = m_dev_blocks;
  const u32 m = m_mainarea_sz_bytes;
  if ((blk == d - 1 || blk == d - 2) && page == 0) {
    const u32 active = ActiveSockets();
    LM_Phapi::fc_printf("%d ActiveDUTMaskGet = 0x%X\n", blk, active);
    mode = per_socket;
    for (u32 s = 0; s < kMaxSockets; ++s) {
      u8* p = m_page_buf[s].get();
      if (!((active >> s) & 1u) || !p || m_bbt_map[s].empty()) {
        data[s] = nullptr;
        continue;
      }
      std::memset(p, 0xFF, m_page_sz_bytes);
      std::memcpy(p, m_bbt_map[s].get(), std::min(m, kMapBytes));
      SetSpareECC(p);
      SetSpareBBTSignature(p, blk);
      Reverse4(p, std::min(m, kMapBytes));  // the map back in its natural byte order
      data[s] = p;
    }
    return 0;
  }
  for (u32 k = 0; k < 2; ++k) {
    const u32 start = HeadStart(k);
    if (start == kNoBlock || blk < start || blk - start >= kHeadBlocks) continue;
    mode = per_socket;
    for (u32 s = 0; s < kMaxSockets; ++s) {
      const u8* head = (k == 0 ? m_kfs0_head : m_kfs1_head)[s].get();
      u8* p = m_page_buf[s].get();
      if (!head || !p) {
        data[s] = nullptr;
        continue;
      }
      HeadPage(p, head, page);
      data[s] = p;
    }
    return 0;
  }
  return 0;
}

int BBMgr_BBM_ZIMG::BB_TableQueryPage(int index, int& block, int& page) {
  if (index < 0 || index > 1) return 0;
  block = static_cast<int>(m_dev_blocks - 1 - static_cast<u32>(index));
  page = 0;
  return 1;
}

bool BBMgr_BBM_ZIMG::BB_InitialHandleBBMark() {
  m_read.Begin();
  return true;
}

bool BBMgr_BBM_ZIMG::BB_TableAnalyzeResult(int index, u16** pages) {
  m_api_p->ParamValueGet("Debug Messages in Eventlog", &m_debug);
  if (index < 0 || index >= 2) return false;
  const u32 d = m_dev_blocks;
  const u32 m = m_mainarea_sz_bytes;
  const u32 reading = d - 1 - static_cast<u32>(index);
  const u32 active = ActiveSockets();
  bool missing = false;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    if (!((active >> s) & 1u)) continue;
    u8* page = m_read_buf[s].get();
    if (page && pages && pages[s]) {
      bbm::kit::FlashBbtReader::CopyPage(*this, page, pages[s], "Flexmemcpy Error\n", kSchemeFile);
      const bool main_copy = std::memcmp(page + m + 8, kMainSignature, 5) == 0;
      const bool mirror = std::memcmp(page + m + 8, kMirrorSignature, 5) == 0;
      if (main_copy || (mirror && m_read.m_bbt_block[s] == 0)) {
        if (m_debug > 1)
          m_api_p->LogWrite(hostif::Format("BB-Signature found in device: %d  block: %d  index: %d",
                                           4 - s, reading, index)
                                .c_str());
        // The table block recorded bad in its own table: the debug setting says whether it is
        // left out of erase and program or put back in.
        const auto own = [&](u32 b) {
          if (m_debug == 0) return;
          const bool on = m_debug >= 2;
          m_api_p->LogWrite(
              hostif::Format(on ? "BBmark found: s:%d b:%d i:%d, Enabling Erase & Program for "
                                  "BBTABLE block."
                                : "BBmark found: s:%d b:%d i:%d, Disabling Erase & Program for "
                                  "BBTABLE block.",
                             4 - s, b, index)
                  .c_str());
          m_api_p->BlockSelect(0, b, on ? 1 : 0);
          m_api_p->BlockSelect(1, b, on ? 1 : 0);
          m_api_p->BlockSelectDone();
        };
        m_read.Take(d, s, index, reading, page, m, bbm::kit::FlashBbtLayout{}, m, own);
      }
    }
    if (m_read.m_bbt_block[s] == 0) missing = true;
  }
  return missing;
}

BBM_SCHEME(BBMgr_BBM_ZIMG, "BBM ZIMG", 75, "BBMgr_BBM_ZIMG");
