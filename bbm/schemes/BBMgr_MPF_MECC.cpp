/*
 * Maps partitions around each socket's bad blocks and, when m_bbtEnabled is 0, puts a bad-block
 * table and its mirror into the last partition. Initialize checks the settings and geometry,
 * selects the blocks to program and allocates buffers and maps. After the bad blocks have been
 * read, BadBlocksReadNotify rebuilds the maps through MapBlocks, which uses PlaceTables for a
 * socket's two table blocks. PageDataGet then has BuildTablePage compose their page 0 from the
 * socket's bad list, so that list must be complete before the pages are fetched.
 */
#include "bbm/schemes/BBMgr_MPF_MECC.h"

#include <cstring>
#include <utility>

#include "bbm/ecc/ecc_v1.h"
#include "bbm/kit/imx_table.h"

BBM_SCHEME_DTOR(BBMgr_MPF_MECC)

namespace {

constexpr const char* kNoMemory = "Malloc is not successful.";
// Bytes 512-527 of the empty table and mirror pages: the signature, 01 FF FF and the code of
// the empty first sector, against which the code routine is checked before every table page.
constexpr u8 kMainSpare[16] = {0x42, 0x62, 0x74, 0x30, 0x01, 0xFF, 0xFF, 0xC8,
                               0x7C, 0xA1, 0xAC, 0xF5, 0xD9, 0x62, 0xB7, 0xEB};
constexpr u8 kMirrorSpare[16] = {0x31, 0x74, 0x62, 0x42, 0x01, 0xFF, 0xFF, 0xC8,
                                 0x2B, 0x8B, 0xC6, 0x30, 0x9A, 0xEB, 0x9B, 0x35};
constexpr u32 kSectorBytes = bbm::kit::kImx35ChunkBytes;  // 528
constexpr u32 kCodeAt = bbm::kit::kImx35CodeAt;           // 519 in each sector

}  // namespace

u32 BBMgr_MPF_MECC::Initialize() {
  // Which partitions are mapped depends on it: required, and 0 or 1.
  SFValueGetPrivate("BBT Enabled", &m_bbtEnabled, __LINE__, kSchemeFile);
  if (m_bbtEnabled > 1)
    Refuse(hostif::Format("BBT Enabled = %u must be 0 or 1", m_bbtEnabled).c_str());
  if (!m_api_p->ParamValueGet("Debug Messages in Eventlog", &m_debugLevel)) m_debugLevel = 1;
  Log(hostif::Format("BBMgr_MPF_MECC was built on %s %s    Bbt-P?:%d dbg:%d", __DATE__, __TIME__,
                     static_cast<int>(m_bbtEnabled), static_cast<int>(m_debugLevel)));
  BadBlockMgr::Initialize();
  if (m_page_sz_bytes < kSectors * kSectorBytes)
    Refuse(hostif::Format("The bad block table page needs %u bytes; the page has %u",
                          kSectors * kSectorBytes, m_page_sz_bytes)
               .c_str());
  // The table stands in one of the last four blocks.
  if (m_dev_blocks < kTablePages)
    Refuse(hostif::Format("The bad block table needs the last %u blocks; the device has %u",
                          kTablePages, m_dev_blocks)
               .c_str());
  if (m_dev_blocks > kTableBlocks)
    Refuse(hostif::Format("The bad block table holds %u blocks; the device has %u", kTableBlocks,
                          m_dev_blocks)
               .c_str());
  AllocBuffers(kNoMemory);
  ReadPartitions([&](u32 p) { CheckQmpWindow(p); });
  // PlaceTables and the countdown below both start from this End, so the last partition needs a
  // real one when it holds the tables.
  if (m_bbtEnabled == 0 && m_maxPartitions > 0 &&
      m_parts[m_maxPartitions - 1].end == bbm::kit::kImxNoBlock)
    Refuse("Partition End Address exceeds device size.");
  DeselectAll();
  // Walked() leaves the last partition out when m_bbtEnabled is 0: its blocks are selected from
  // End downwards further below instead of from Start upwards.
  for (u32 p = 0; p < Walked(); ++p)
    if (m_parts[p].used()) SelectRun(m_parts[p].start, m_parts[p].length);
  if (m_bbtEnabled == 0 && m_maxPartitions > 0) {
    // The last partition's data counted down from its End.
    const bbm::kit::Window& w = m_parts[m_maxPartitions - 1];
    // End 1023 with Length 4 selects 1023, 1022, 1021 and 1020. The test k <= w.end stops the walk
    // at block 0, where w.end - k would otherwise wrap.
    for (u32 k = 0; k < w.length && k <= w.end; ++k) m_api_p->BlockSelect(1, w.end - k, 1);
  }
  m_api_p->BlockSelectDone();
  AllocMaps(kNoMemory);
  BuildMarks(kNoMemory);
  return 0;
}

// A plain shortage is reported and the placing goes on, while a partition without room for both
// table blocks ends the method early. Either way the return value says only whether the host
// answered stop, not whether the tables were placed.
bool BBMgr_MPF_MECC::PlaceTables(u32 s, bbm::kit::BlockMap& map) {
  const u32 last = static_cast<u32>(m_maxPartitions - 1);
  const bbm::kit::Window& w = m_parts[last];
  const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, s);
  const u32 n = list.CountInRange(w.start, w.end);
  m_lastBad[s] = n;
  bool stop = false;
  const auto fail = [&](u32 address, u32 data) {
    if (bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, address, data))
      stop = true;
  };
  // The spare blocks are size less Length: with a size of 100 and a Length of 90, ten bad blocks
  // still fit and the eleventh is a shortage.
  const bool shortOfBlocks = n > w.size() - w.length;
  if (shortOfBlocks) {
    Log(hostif::Format(kNotEnoughText, static_cast<int>(last),
                       static_cast<int>(SocketNumChange(s + 1))));
    fail(0, 1);
  }
  const auto too_many = [&] {
    Log(hostif::Format("Too many bad (%d) blocks in partition %d on DUT%d", static_cast<int>(n),
                       static_cast<int>(last), static_cast<int>(SocketNumChange(s + 1))));
    fail(n, 0x4444);
  };
  if (w.end <= w.start) {
    too_many();
    return stop;
  }
  // The highest good block of the partition, then the next good one below it. The list is
  // walked down from the top, passing over entries above the candidate first, so the table
  // never lands on a listed block above the partition's End.
  const auto next_good = [&](s64 from) {
    // The signed 64-bit counter lets the walk end below a Start of 0, where an unsigned one would
    // wrap and run on.
    for (s64 c = from; c >= static_cast<s64>(w.start); --c)
      if (!list.Contains(static_cast<u32>(c))) return c;
    return s64{-1};
  };
  const s64 table = next_good(w.end);
  // With End 1023 and blocks 1023 and 1021 bad, the table goes to 1022 and the mirror, searched
  // from 1021 down, to 1020.
  const s64 mirror = table < 0 ? -1 : next_good(table - 1);
  const u32 d = m_dev_blocks;
  if (table >= 0) {
    map[d - 1] = static_cast<u32>(table);
    if (table != d - 1)
      Log(hostif::Format("Mapped socket: %d  BB/PP-table blocks to: %d ",
                         static_cast<int>(bbm::kit::SktNumber(s)), static_cast<int>(table)));
  }
  if (mirror < 0) {
    too_many();
    return stop;
  }
  map[d - 2] = static_cast<u32>(mirror);
  // A data block below the tables on a bad block or under a moved table block has nowhere to
  // go.
  if (UnplaceClashes(s, last, w, std::array<u32, 2>{d - 1, d - 2}, shortOfBlocks)) stop = true;
  return stop;
}

bool BBMgr_MPF_MECC::MapBlocks() {
  bbm::kit::MapRules rules;
  rules.presetIdentity = true;
  rules.shortage = bbm::kit::Shortage::kOverSpare;
  rules.partitionLimit = Walked();
  // Walked() keeps the partition walk off the last partition in this mode, so its table entries
  // come from this hook.
  if (m_bbtEnabled == 0 && m_maxPartitions > 0)
    rules.socketDone = [&](u32 s, bbm::kit::BlockMap& map) { return PlaceTables(s, map); };
  return m_blockMap.Build(*this, m_parts, rules, bbm::kit::NotEnoughBlocks(m_api_p, kNotEnoughText),
                          kSchemeFile);
}

bool BBMgr_MPF_MECC::BadBlocksReadNotify() {
  if (const bool failed = BadBlockMgr::BadBlocksReadNotify()) return failed;
  const bool stop = MapBlocks();
  LogMaps(false);
  // A stop answer to the table read's failures (a fresh device among programmed ones) too.
  return stop || m_infoStop;
}

void BBMgr_MPF_MECC::ComputeECC_V1(u8* data, u8* code, int offset) {
  bbm::ecc::ComputeEccV1(data, code, offset);
}

void BBMgr_MPF_MECC::SwapEndianBuff(u8* buf, u32 count) {
  for (u32 i = 0; i + 1 < count; i += 2) std::swap(buf[i], buf[i + 1]);
}

void BBMgr_MPF_MECC::LogCode(const char* format, const u8* c) {
  Log(hostif::Format(format, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8]));
}

void BBMgr_MPF_MECC::BuildTablePage(u32 s, u32 blk) {
  using namespace bbm::kit;
  u8* buf = m_pageBuf[s].get();
  const bool main = blk == m_dev_blocks - 1;
  const u8* spare = main ? kMainSpare : kMirrorSpare;
  // PageDataGet has just filled the buffer with 0xFF, so with this spare in place it is an empty
  // table page. The check has to come before the bad blocks are entered, because the stored code
  // belongs to the empty sector.
  std::memcpy(buf + 512, spare, 16);
  // The code routine must reproduce the empty page's stored code.
  u8 code[9];
  Imx35ChunkCode(buf, 0, code);
  if (m_debugLevel >= 1) LogCode("ecc-SanityChk %X %X %X %X %X %X %X %X %X", code);
  for (u32 k = 0; k < 9; ++k) {
    if (code[k] == spare[7 + k]) continue;
    Log(hostif::Format("BB-TABLE ECC Calculation Error! %X %X %X ", k, spare[7 + k], code[k]));
    Raise(552, __LINE__, kSchemeFile, "Bbt0 Signature has wrong ECC value.");
  }
  for (const auto& e : BadList::Of(*this, s)) {
    const u32 b = e.blockNum;
    if (b >= kTableBlocks) continue;
    const u32 at = Imx35TableOffset(b / 4);
    // Each byte holds four blocks of two bits: block 4095 is table byte 1023, pair 3. The AND can
    // only clear bits, so a block listed twice leaves the same result.
    buf[at] = static_cast<u8>(buf[at] & kTwoBitBadMask[b % 4]);
    if (m_debugLevel >= 2)
      Log(hostif::Format("Dut: %x Tbl:%x: Adding B.Blk# %4d loc:%4x dat:%2x %2x", SktNumber(s),
                         m_dev_blocks - blk, static_cast<int>(b), at, buf[at], b % 4));
  }
  if (m_dev_word_size == 2) SwapEndianBuff(buf, m_page_sz_bytes);
  // The codes come last because they are computed over the bytes as the bad marks and any swap
  // have left them. The second sector's code starts at byte 528 + 519 = 1047.
  for (u32 c = 0; c < kSectors; ++c) {
    u8* at = buf + c * kSectorBytes + kCodeAt;
    Imx35ChunkCode(buf, c, at);
    if (m_debugLevel >= (c == 0 ? 2u : 1u))
      LogCode(c == 0 ? "ecc-tbl0Check %X %X %X %X %X %X %X %X %X"
                     : "ecc-tbl1Check %X %X %X %X %X %X %X %X %X",
              at);
  }
}

int BBMgr_MPF_MECC::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  mode = common;
  if (m_bbtEnabled != 0 || page != 0 || blk < m_dev_blocks - 2) return 0;
  Log(hostif::Format("PageDataGet Blk:%d P:%d S:%d BBT-enabled? %X", static_cast<int>(blk),
                     static_cast<int>(page), static_cast<int>(m_page_sz_bytes), m_bbtEnabled));
  mode = per_socket;
  // Each socket has its own entry in per-socket mode, so the image page is first spread from entry
  // 0 to the others; active sockets then get their own buffer.
  for (u32 s = 1; s < kMaxSockets; ++s) data[s] = data[0];
  // The same buffers serve the table and the mirror, and BuildTablePage only clears bits in the
  // table area, so marks from the earlier page have to be wiped first.
  for (auto& buf : m_pageBuf) buf.FillBytes(0xFF);
  const u32 active = ActiveSockets();
  for (u32 s = 0; s < kMaxSockets; ++s) {
    if (!(active & (1u << s))) continue;  // keeps the image page
    BuildTablePage(s, blk);
    data[s] = m_pageBuf[s].get();
  }
  if (m_debugLevel >= 1)
    Log(hostif::Format("Added BB-TABLE in image.bin %d %d %x %x", static_cast<int>(blk),
                       static_cast<int>(page), m_pageBuf[0][512], m_pageBuf[0][513]));
  return 0;
}

bool BBMgr_MPF_MECC::BB_TableAnalyzeResult(int index, u16** pages) {
  const bool searching = (index == 0 && m_debugLevel >= 1) || (m_debugLevel >= 3 && index < 10);
  // The callback flags the table block whatever the debug level is; only the log text depends on
  // it.
  return ScanTablePage(
      index, pages, "BBMgr_MPF_MECC", searching, m_debugLevel >= 2, m_debugLevel >= 1,
      [&](u32 s, u32 b, u32) {
        if (m_debugLevel >= 1)
          Log(
              hostif::Format("BBmark found: s:%d b:%d i:%d, Enabling Erase & "
                             "Program for BBTABLE block.",
                             static_cast<int>(bbm::kit::SktNumber(s)), static_cast<int>(b), index));
        FlagTableBlock(1);
      });
}

BBM_SCHEME(BBMgr_MPF_MECC, "MPF MECC", 234, "BBMgr_MPF_MECC");
