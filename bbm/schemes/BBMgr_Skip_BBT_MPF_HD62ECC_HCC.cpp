#include "bbm/schemes/BBMgr_Skip_BBT_MPF_HD62ECC_HCC.h"

#include <cstring>

namespace {
constexpr u32 kAreaBlocks = 9;  // two table blocks per socket and the marker block
constexpr u32 kNone = 0xFFFFFFFFu;
}  // namespace

BBM_SCHEME_DTOR(BBMgr_Skip_BBT_MPF_HD62ECC_HCC)

u32 BBMgr_Skip_BBT_MPF_HD62ECC_HCC::Initialize() {
  BadBlockMgr::Initialize();
  AllocSocketMask();
  if (m_blk_prog_flag.empty() && !m_blk_prog_flag.Alloc(m_api_p, m_dev_blocks))
    Raise(553, __LINE__, kSchemeFile, "No memory for m_blk_prog_flag");
  if (m_page_copy.empty() && !m_page_copy.Alloc(m_api_p, m_page_sz_bytes))
    Raise(553, __LINE__, kSchemeFile, "No memory for the clean-marker page");
  // The table signature, its version byte and the clean marker lie in the first 20 spare bytes
  // of a layout made for 64 spare bytes.
  if (m_spare_sz_bytes < 64)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("Spare area of %u bytes: the table and clean-marker pages need 64",
                         m_spare_sz_bytes)
              .c_str());
  OnePageCheck();
  ReadPartitions();
  u32 spare_in_file = 0;
  SFValueGetPrivate("Spare area size in data file", &spare_in_file, __LINE__, kSchemeFile);
  if (u64{m_mainarea_sz_bytes} + spare_in_file + 4 > m_page_sz_bytes)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("Spare area size in data file = %u puts the table signature outside "
                         "the %u-byte page",
                         spare_in_file, m_page_sz_bytes)
              .c_str());
  m_bbt_sig_pos = m_mainarea_sz_bytes + spare_in_file;
  AllocMaps();
  FlagGaps(true);
  SelectTableBlocks();
  m_api_p->BlockSelectDone();
  // Every block is programmed; the flags remember which ones carry image data.
  for (u32 b = 0; b < m_dev_blocks; ++b) {
    m_blk_prog_flag[b] = m_api_p->BlockSelected(1, b) ? 1 : 0;
    if (!m_blk_prog_flag[b]) m_api_p->BlockSelect(1, b, 1);
  }
  m_api_p->BlockSelectDone();
  TakeWorkSpace(kAreaBlocks * m_blk_sz_bytes, kWorkSpace);
  m_bbt0_seen = {};
  m_bbt1_seen = {};
  return 0;
}

void BBMgr_Skip_BBT_MPF_HD62ECC_HCC::NewDevicesNotify() {
  NewTableDevices(kAreaBlocks * m_blk_sz_bytes);
}

void BBMgr_Skip_BBT_MPF_HD62ECC_HCC::MapBlocksWithoutData(u32 s) {
  bbm::kit::BlockMap& map = m_dwBlockMap[s];
  const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, s);
  u32 last_used = kNone;
  for (u32 j = 0; j < kPartitions; ++j) {
    const bbm::kit::Window& w = m_parts[j];
    if (!w.used()) continue;
    last_used = j;
    const u64 data_end = u64{w.start} + w.length;  // first reserve block
    if (data_end > w.end || w.end >= map.size()) continue;
    // The reserve follows the physical block of the partition's last data block one by one (a
    // partition without data: the block in front of its window); a listed bad block there, or
    // one past the window, gets no block.
    const u64 base = w.length ? u64{map[static_cast<u32>(data_end - 1)]} : u64{w.start} - 1;
    for (u64 u = data_end; u <= w.end; ++u) {
      const u64 v = base + (u - data_end) + 1;
      const bool none = (w.length && map[static_cast<u32>(data_end - 1)] == kNone) || v > w.end ||
                        list.Contains(static_cast<u32>(v));
      map[static_cast<u32>(u)] = none ? 0 : static_cast<u32>(v);
    }
  }
  if (last_used == kNone) return;
  for (u64 u = u64{m_parts[last_used].end} + 1; u + 4 < m_dev_blocks && u < map.size(); ++u)
    map[static_cast<u32>(u)] = list.Contains(static_cast<u32>(u)) ? 0 : static_cast<u32>(u);
}

bool BBMgr_Skip_BBT_MPF_HD62ECC_HCC::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return true;
  ForgetFailures();
  bool stop = BuildMaps(NotEnough(), {}, [this](u32 s) {
    return RejectTopBlocks(s, "Reject NAND as more than 2 blocks are bad, for BBT!");
  });
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) MapBlocksWithoutData(s);
  PlaceTables();
  const u32 d = m_dev_blocks;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    bbm::kit::BlockMap& map = m_dwBlockMap[s];
    const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, s);
    for (const u32 u : {d - 3, d - 4}) {
      // A block with image data keeps its place: where a table went there too, the target
      // check below fails the socket instead of dropping the data.
      if (u >= map.size() || m_blk_prog_flag[u]) continue;
      const bool table = map[d - 1] == u || map[d - 2] == u;
      map[u] = table || list.Contains(u) ? 0 : u;
    }
  }
  // The spare-signature pages; every other page of the table blocks stays 0xFF.
  std::memset(m_workspace, 0xFF, 8 * m_blk_sz_bytes);
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    u8* page = TwoBlockPage(s, 0, 0);
    bbm::kit::BbtMarkListed(page, d / 4 + (d % 4 != 0), bbm::kit::BadList::Of(*this, s));
    std::memcpy(page + m_mainarea_sz_bytes + bbm::kit::kSpareSigAt, bbm::kit::kBbtMainSig, 4);
    page[m_mainarea_sz_bytes + bbm::kit::kSpareSigAt + 4] = 0x01;
    std::memcpy(TwoBlockPage(s, 1, 0), page, m_blk_sz_bytes);
    std::memcpy(TwoBlockPage(s, 1, 0) + m_mainarea_sz_bytes + bbm::kit::kSpareSigAt,
                bbm::kit::kBbtMirrorSig, 4);
  }
  if (CheckTargets(true, true)) stop = true;
  // A stop answer to the table read's failures (a fresh device among programmed ones) too.
  return stop || m_info_stop;
}

int BBMgr_Skip_BBT_MPF_HD62ECC_HCC::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                                ImagePageInfo& info) {
  const u32 d = m_dev_blocks;
  if (blk >= d || blk >= m_blk_prog_flag.size())
    return BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  if (ServeTableBlock(blk, page, mode, data)) return 0;
  if (page >= m_pages_per_block) Raise(40, __LINE__, kSchemeFile);
  if (m_blk_prog_flag[blk]) {
    BadBlockMgr::PageDataGet(blk, page, mode, data, info);
    mode = common;
    if (page != 0) return 0;
    // The marker goes into a copy of the image page, not into the host's image.
    std::memcpy(m_page_copy.get(), data[0], m_page_sz_bytes);
    std::memcpy(m_page_copy.get() + m_mainarea_sz_bytes + kMarkerAt, kCleanMarker, 8);
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = m_page_copy.get();
    return 0;
  }
  // A block without image data: a page 0 holding only the marker, nothing else, and nothing on a
  // socket where the block names no device block.
  mode = per_socket;
  u8* marker = MarkerPage();
  std::memset(marker, 0xFF, m_page_sz_bytes);
  std::memcpy(marker + m_mainarea_sz_bytes + kMarkerAt, kCleanMarker, 8);
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    const bool somewhere = m_dwBlockMap[s].size() > blk && (m_dwBlockMap[s][blk] != 0 || blk == 0);
    data[s] = page == 0 && somewhere ? marker : nullptr;
  }
  return 0;
}

int BBMgr_Skip_BBT_MPF_HD62ECC_HCC::BB_TableQueryPage(int index, int& block, int& page) {
  if (index < 0 || index > 3) return 0;
  block = static_cast<int>(m_dev_blocks - 1 - static_cast<u32>(index));
  page = 0;
  return 1;
}

bool BBMgr_Skip_BBT_MPF_HD62ECC_HCC::BB_TableAnalyzeResult(int index, u16** pages) {
  if (index < 0 || index > 3) return false;
  const u32 active = ActiveSockets();
  if (!active) return false;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!((active >> s) & 1u) || m_bbt_found_blk[s] != 0 || !pages[s]) continue;
    if (bbm::kit::SignatureAt(pages[s], m_bbt_sig_pos, bbm::kit::kBbtMainSig, Wide()))
      m_bbt0_seen[s] = 1;
    if (bbm::kit::SignatureAt(pages[s], m_bbt_sig_pos, bbm::kit::kBbtMirrorSig, Wide()))
      m_bbt1_seen[s] = 1;
    if (!m_bbt0_seen[s] && !m_bbt1_seen[s]) continue;
    Parse(s, pages[s], m_mainarea_sz_bytes, m_dev_blocks, Wide(), false, bbm::kit::LogFoundBad);
    m_bbt_found_blk[s] = m_dev_blocks - static_cast<u32>(index) - 1;
    m_bbt_index = static_cast<u32>(index);
  }
  return true;
}

BBM_SCHEME(BBMgr_Skip_BBT_MPF_HD62ECC_HCC, "Skip BBT MPF HD62ECC HCC", 0x143,
           "BBMgr_Skip_BBT_MPF_HD62ECC_HCC");
