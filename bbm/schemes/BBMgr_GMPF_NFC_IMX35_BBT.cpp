#include "bbm/schemes/BBMgr_GMPF_NFC_IMX35_BBT.h"

#include <cstring>

#include "bbm/kit/imx_table.h"

BBM_SCHEME_DTOR(BBMgr_GMPF_NFC_IMX35_BBT)

namespace {

constexpr const char* kNoMemory = "Malloc is not successful.";
// The codes of the empty main and mirror pages' chunk 0, against which the code routine is
// checked before every table page.
constexpr u8 kEmptyMainCode[9] = {0xC8, 0x7C, 0xA1, 0xAC, 0xF5, 0xD9, 0x62, 0xB7, 0xEB};
constexpr u8 kEmptyMirrorCode[9] = {0xC8, 0x2B, 0x8B, 0xC6, 0x30, 0x9A, 0xEB, 0x9B, 0x35};

}  // namespace

u32 BBMgr_GMPF_NFC_IMX35_BBT::Initialize() {
  // Which partitions are mapped depends on it: required, and 0 or 1.
  SFValueGetPrivate("BBT Enabled", &m_bbtEnabled, __LINE__, kSchemeFile);
  if (m_bbtEnabled > 1)
    Refuse(hostif::Format("BBT Enabled = %u must be 0 or 1", m_bbtEnabled).c_str());
  m_debugLevel = 1;
  if (!m_api_p->ParamValueGet("Debug Messages in Eventlog", &m_debugLevel)) m_debugLevel = 1;
  if (m_debugLevel == 0) m_debugLevel = 1;
  Log(hostif::Format("BBMgr_GMPF_NFC_BBT_ECC was built on %s %s    Bbt-P?:%d dbg:%d", __DATE__,
                     __TIME__, static_cast<int>(m_bbtEnabled), static_cast<int>(m_debugLevel)));
  BadBlockMgr::Initialize();
  if (m_page_sz_bytes < bbm::kit::kImx35PageBytes)
    Refuse(hostif::Format("The bad block table page needs %u bytes; the page has %u",
                          bbm::kit::kImx35PageBytes, m_page_sz_bytes)
               .c_str());
  if (m_dev_blocks > bbm::kit::kImx35TableBlocks)
    Refuse(hostif::Format("The bad block table holds %u blocks; the device has %u",
                          bbm::kit::kImx35TableBlocks, m_dev_blocks)
               .c_str());
  AllocBuffers(kNoMemory);
  ReadPartitions([&](u32 p) { CheckQmpWindow(p); });
  if (m_bbtEnabled == 0 && m_maxPartitions > 0) {
    // The case table places the two table blocks among the last partition's top four blocks.
    const bbm::kit::Window& w = m_parts[m_maxPartitions - 1];
    if (w.end == bbm::kit::kImxNoBlock) Refuse("Partition End Address exceeds device size.");
    if (w.size() < 4)
      Refuse(hostif::Format("Partition %d holds the table blocks and needs at least 4 blocks.",
                            m_maxPartitions - 1)
                 .c_str());
  }
  DeselectAll();
  for (u32 p = 0; p < Walked(); ++p)
    if (m_parts[p].used()) SelectRun(m_parts[p].start, m_parts[p].length);
  if (m_bbtEnabled == 0 && m_maxPartitions > 0) {
    // The top Length blocks of the last partition, End first.
    const bbm::kit::Window& w = m_parts[m_maxPartitions - 1];
    for (u32 k = 0; k < w.length; ++k) m_api_p->BlockSelect(1, w.end - k, 1);
  }
  m_api_p->BlockSelectDone();
  AllocMaps(kNoMemory);
  BuildMarks(kNoMemory);
  return 0;
}

bool BBMgr_GMPF_NFC_IMX35_BBT::MapBlocks() {
  bool stop = MapPartitionsBelow(Walked());
  if (m_bbtEnabled != 0 || m_maxPartitions == 0) return stop;
  const u32 last = static_cast<u32>(m_maxPartitions - 1);
  const bbm::kit::Window& w = m_parts[last];
  const u32 e = w.end;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, s);
    const u32 n = list.CountInRange(w.start, w.end);
    m_lastBad[s] = n;
    const u32 a = list.size() > 0 ? list[list.size() - 1].blockNum : bbm::kit::kImxNoBlock;
    const u32 b = list.size() > 1 ? list[list.size() - 2].blockNum : bbm::kit::kImxNoBlock;
    u32 top = e, below = e - 1;
    if (n == 1 && a == e) {
      top = e - 1, below = e - 2;
    } else if (n == 1 && a == e - 1) {
      below = e - 2;
    } else if (n == 2 && a == e && b == e - 1) {
      top = e - 2, below = e - 3;
    } else if (n == 2 && a == e && b == e - 2) {
      top = e - 1, below = e - 3;
    } else if (n == 2 && a == e && b == e - 3) {
      top = e - 1, below = e - 2;
    } else if (n == 2 && a == e - 1 && b == e - 2) {
      below = e - 3;
    }
    bbm::kit::BlockMap& map = m_blockMap[s];
    map[e] = top;
    map[e - 1] = below;
    // Patterns the case table does not list can leave a table block on a bad block.
    const bool tooMany = list.Contains(top) || list.Contains(below);
    if (tooMany) {
      Log(hostif::Format("Too many bad (%d) blocks in partition %d on DUT%d", static_cast<int>(n),
                         static_cast<int>(last), static_cast<int>(SocketNumChange(s + 1))));
      if (bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, n, 0x4444))
        stop = true;
    }
    // With a Length above 2, an image block below the table pair that stays on a bad block or
    // under a moved table block has nowhere to go: the socket cannot hold the image.
    if (UnplaceClashes(s, last, w, std::array<u32, 2>{e, e - 1}, tooMany)) stop = true;
  }
  return stop;
}

bool BBMgr_GMPF_NFC_IMX35_BBT::BadBlocksReadNotify() {
  if (const bool failed = BadBlockMgr::BadBlocksReadNotify()) return failed;
  const bool stop = MapBlocks();
  LogMaps(true);
  // A stop answer to the table read's failures (a fresh device among programmed ones) too.
  return stop || m_infoStop;
}

void BBMgr_GMPF_NFC_IMX35_BBT::LogCode(const char* format, u32 blk, const u8* c) {
  Log(hostif::Format(format, static_cast<int>(blk), c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7],
                     c[8]));
}

void BBMgr_GMPF_NFC_IMX35_BBT::BuildTablePage(u32 s, u32 blk) {
  using namespace bbm::kit;
  u8* buf = m_pageBuf[s].get();
  const bool main = blk == m_dev_blocks - 1;
  const u8* stored = main ? kEmptyMainCode : kEmptyMirrorCode;
  std::memcpy(buf + 512, main ? kImx35MainSpare : kImx35MirrorSpare, 7);
  std::memcpy(buf + kImx35CodeAt, stored, 9);
  // The code routine must reproduce the empty page's code.
  u8 code[9];
  Imx35ChunkCode(buf, 0, code);
  LogCode("ecc-SanityChk blk:%d  %X %X %X %X %X %X %X %X %X", blk, code);
  for (u32 k = 0; k < 9; ++k) {
    if (code[k] == stored[k]) continue;
    Log(hostif::Format("BB-TABLE ECC Calculation Error! %X %X %X ", k, stored[k], code[k]));
    Raise(552, __LINE__, kSchemeFile, "Bbt0 Signature has wrong ECC value.");
  }
  std::memset(buf + kImx35CodeAt, 0xFF, 9);
  for (const auto& e : BadList::Of(*this, s)) {
    const u32 b = e.blockNum;
    if (b >= kImx35TableBlocks) continue;
    const u32 at = Imx35TableOffset(b / 4);
    buf[at] = static_cast<u8>(buf[at] & kTwoBitBadMask[b % 4]);
    if (m_debugLevel > 1)
      Log(hostif::Format("Dut: %x Tbl:%x: Adding B.Blk# %4d loc:%4x dat:%2x %2x", SktNumber(s),
                         m_dev_blocks - blk, static_cast<int>(b), at, buf[at], b % 4));
  }
  constexpr const char* kChecks[kImx35Chunks] = {
      "ecc-tbl0Check blk:%d  %X %X %X %X %X %X %X %X %X",
      "ecc-tbl1Check blk:%d  %X %X %X %X %X %X %X %X %X",
      "ecc-tbl2Check blk:%d  %X %X %X %X %X %X %X %X %X",
      "ecc-tbl3Check blk:%d  %X %X %X %X %X %X %X %X %X"};
  const u32 levels[kImx35Chunks] = {0, 1, 2, 2};  // each chunk's line above this level
  for (u32 c = 0; c < kImx35Chunks; ++c) {
    u8* at = buf + c * kImx35ChunkBytes + kImx35CodeAt;
    Imx35ChunkCode(buf, c, at);
    if (m_debugLevel > levels[c]) LogCode(kChecks[c], blk, at);
  }
  if (m_dev_word_size == 2 && !m_api_p->OptionGet(8))
    BBMgr_SwapEndian(buf, m_page_sz_bytes, nullptr, 16);
}

int BBMgr_GMPF_NFC_IMX35_BBT::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                          ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  mode = common;
  if (blk < m_dev_blocks - 2 || page != 0 || m_bbtEnabled != 0) return 0;
  mode = per_socket;
  for (auto& buf : m_pageBuf) buf.FillBytes(0xFF);
  const u32 active = ActiveSockets();
  for (u32 s = 0; s < kMaxSockets; ++s) {
    if (!(active & (1u << s))) continue;
    BuildTablePage(s, blk);
    data[s] = m_pageBuf[s].get();
  }
  if (data[0])
    Log(hostif::Format("Added BB-TABLE in image.bin %d %d %x %x", static_cast<int>(blk),
                       static_cast<int>(page), data[0][512], data[0][513]));
  return 0;
}

bool BBMgr_GMPF_NFC_IMX35_BBT::BB_TableAnalyzeResult(int index, u16** pages) {
  return ScanTablePage(
      index, pages, "GMPF_NFC_BBT_ECC", index == 0 || (m_debugLevel > 2 && index < 10),
      m_debugLevel > 1, true, [&](u32 s, u32 b, u32 at) {
        const bool disable = m_debugLevel == 1;
        Log(hostif::Format(disable ? "BBmark found: s:%d b:%d i:%d ofst:%x, Disabling Erase & "
                                     "Program for BBTABLE block."
                                   : "BBmark found: s:%d b:%d i:%d ofst:%x, Enabling Erase & "
                                     "Program for BBTABLE block.",
                           static_cast<int>(bbm::kit::SktNumber(s)), static_cast<int>(b), index,
                           at));
        FlagTableBlock(disable ? 0 : 1);
      });
}

BBM_SCHEME(BBMgr_GMPF_NFC_IMX35_BBT, "Generic MPF NFC BBT ECC", 220, "BBMgr_GMPF_NFC_IMX35_BBT");
