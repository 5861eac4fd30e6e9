#include "bbm/schemes/BBMgr_GMPF_NFC_IMX_ECC_BBT.h"

#include <cstring>

#include "bbm/kit/imx_table.h"

BBM_SCHEME_DTOR(BBMgr_GMPF_NFC_IMX_ECC_BBT)

namespace {
constexpr const char* kNoMemory = "Malloc is not successful.";
}  // namespace

u32 BBMgr_GMPF_NFC_IMX_ECC_BBT::Initialize() {
  Log(hostif::Format("BBMgr_GMPF_NFC_IMX_ECC_BBT was built on %s %s", __DATE__, __TIME__));
  BadBlockMgr::Initialize();
  // The codes cover the first 512 bytes of the page, and the table must not reach the pattern.
  if (m_page_sz_bytes < 512)
    Refuse(
        hostif::Format("The bad block table page needs 512 bytes; the page has %u", m_page_sz_bytes)
            .c_str());
  if (m_dev_blocks > 4 * TableBytes())
    Refuse(hostif::Format("The bad block table holds %u blocks; the device has %u",
                          4 * TableBytes(), m_dev_blocks)
               .c_str());
  AllocBuffers(kNoMemory);
  ReadPartitions([&](u32 p) {
    const bbm::kit::Window& w = m_parts[p];
    if (w.end >= m_dev_blocks && w.end != bbm::kit::kImxNoBlock)
      Refuse("Partition End Address exceeds device size.");
    if (w.end < w.start) Refuse("Partition Start address exceeds end address.");
    if (p > 0 && w.start <= m_parts[p - 1].end && w.used()) Refuse("Partition overlap.");
    // A Length beyond the window would select the next partition's blocks for this one's data.
    if (w.used() && w.end != bbm::kit::kImxNoBlock && w.length > w.size())
      Refuse("Partition length exceeds partition size.");
  });
  // The table partition places the table block below its End: an End of all ones names no
  // block of the device.
  if (m_maxPartitions > 0 && m_parts[m_maxPartitions - 1].end == bbm::kit::kImxNoBlock)
    Refuse("Partition End Address exceeds device size.");
  DeselectAll();
  for (u32 p = 0; p < static_cast<u32>(m_maxPartitions); ++p)
    if (m_parts[p].used()) SelectRun(m_parts[p].start, m_parts[p].length);
  m_api_p->BlockSelectDone();
  AllocMaps(kNoMemory);
  BuildMarks(kNoMemory);
  return 0;
}

bool BBMgr_GMPF_NFC_IMX_ECC_BBT::MapBlocks() {
  ReadDebug();
  if (m_maxPartitions == 0) return MapPartitionsBelow(0);
  const u32 last = static_cast<u32>(m_maxPartitions - 1);
  bool stop = MapPartitionsBelow(last);
  const bbm::kit::Window& w = m_parts[last];
  const u32 top = m_dev_blocks - 1;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, s);
    const u32 bad = list.CountInRange(w.start, w.end);
    m_lastBad[s] = bad;
    const bool shortOfBlocks = bad > w.size() - w.length;
    if (shortOfBlocks) {
      Log(hostif::Format(kNotEnoughText, static_cast<int>(last),
                         static_cast<int>(SocketNumChange(s + 1))));
      if (bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1)) stop = true;
    }
    const s64 good = list.NextGoodDown(w.end);
    if (good >= static_cast<s64>(w.start)) {
      m_blockMap[s][top] = static_cast<u32>(good);
      if (good != top)
        Log(hostif::Format("Mapped socket: %d  BB/PP-table blocks to: %d ",
                           static_cast<int>(bbm::kit::SktNumber(s)), static_cast<int>(good)));
    } else {
      Log(hostif::Format("Too many bad (%d) blocks in partition %d on DUT%d", static_cast<int>(bad),
                         static_cast<int>(last), static_cast<int>(SocketNumChange(s + 1))));
      if (bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, bad, 0x4444))
        stop = true;
    }
    // A data block of the partition on a bad block or under the moved table block has nowhere
    // to go (the partition keeps its blocks on their own numbers).
    if (UnplaceClashes(s, last, w, std::array<u32, 1>{top}, shortOfBlocks)) stop = true;
  }
  return stop;
}

bool BBMgr_GMPF_NFC_IMX_ECC_BBT::BadBlocksReadNotify() {
  if (const bool failed = BadBlockMgr::BadBlocksReadNotify()) return failed;
  const bool stop = MapBlocks();
  ReadDebug();
  if (m_algDebug != 0) LogMaps(false);
  // A stop answer to the table read's failures (a fresh device among programmed ones) too.
  return stop || m_infoStop;
}

int BBMgr_GMPF_NFC_IMX_ECC_BBT::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                            ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  mode = common;
  if (blk < m_dev_blocks - 1 || page != 0) return 0;
  mode = per_socket;
  const u8* image = data[0];
  for (auto& buf : m_pageBuf) {
    if (image)
      std::memcpy(buf.get(), image, m_page_sz_bytes);
    else
      buf.FillBytes(0xFF);
  }
  if (!image || std::memcmp(image, bbm::kit::kBbtPattern, sizeof(bbm::kit::kBbtPattern)) != 0) {
    Log(hostif::Format("BB-TABLE not found in image.bin - %d", static_cast<int>(page)));
    Raise(552, __LINE__, kSchemeFile, "Bbt0 Signature not found in image.bin");
  }
  const u32 t = TableBytes();
  for (u32 s = 0; s < kMaxSockets; ++s) {
    u8* buf = m_pageBuf[s].get();
    std::memset(buf, 0xFF, t);
    std::memcpy(buf + t, bbm::kit::kBbtPattern, sizeof(bbm::kit::kBbtPattern));
    for (const auto& e : bbm::kit::BadList::Of(*this, s))
      if (e.blockNum < 4 * t) bbm::kit::TwoBitMarkBad(buf, e.blockNum);
    if (m_dev_word_size == 2) BBMgr_SwapEndian(buf, m_page_sz_bytes, nullptr, 16);
    bbm::kit::StoreImxTableCodes(buf, t);
    data[s] = buf;
  }
  return 0;
}

bool BBMgr_GMPF_NFC_IMX_ECC_BBT::BB_TableAnalyzeResult(int index, u16** pages) {
  if (index == 0)
    Log(hostif::Format("GMPF_NFC_IMX_ECC- Searching BBTABLE pageindex:#%d %x", index, m_page_size));
  ReadDebug();
  if (index < 0 || static_cast<u32>(index) >= kTablePages) return false;
  const u32 active = ActiveSockets();
  const u32 reading = static_cast<u32>(index) + m_dev_blocks - kTablePages;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    if (!(active & (1u << s)) || !pages[s]) continue;
    ReadBackPage(s, pages[s]);
    if (!HasPattern(s, TableBytes())) continue;
    const int shown = static_cast<int>(bbm::kit::SktNumber(s));
    if (m_algDebug > 1)
      Log(hostif::Format("BB-Signature found in device: %d  block: %d  index: %d", shown,
                         static_cast<int>(reading), index));
    CollectBad(
        s, index, [](u32 i) { return i; },
        [&](u32 b, u32) {
          if (m_algDebug == 1) {
            Log(hostif::Format(
                "BBmark found: s:%d b:%d i:%d, Disabling Erase & Program for BBTABLE block.", shown,
                static_cast<int>(b), index));
            FlagTableBlock(0);
          } else if (m_algDebug >= 2) {
            Log(hostif::Format(
                "BBmark found: s:%d b:%d i:%d, Enabling Erase & Program for BBTABLE block.", shown,
                static_cast<int>(b), index));
            FlagTableBlock(1);
          }
        });
  }
  return true;
}

BBM_SCHEME(BBMgr_GMPF_NFC_IMX_ECC_BBT, "Generic MPF NFC_IMX_ECC & BBT", 173,
           "BBMgr_GMPF_NFC_IMX_ECC_BBT");
