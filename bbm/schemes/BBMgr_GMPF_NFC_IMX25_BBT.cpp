#include "bbm/schemes/BBMgr_GMPF_NFC_IMX25_BBT.h"

#include <cstring>

#include "bbm/ecc/flash_bbt_ecc.h"
#include "bbm/kit/imx_table.h"
#include "bbm/kit/partition_checks.h"
#include "bbm/kit/qmp_marks.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"
#include "hw/lm_phapi.h"

namespace {

constexpr const char* kNoMemory = "Malloc is not successful.";
// Sector 0's spare bytes of each copy as the controller reads them for an erased table: the
// header and the code of the erased sector carrying it.
constexpr u8 kMainSpare[16] = {0x42, 0x62, 0x74, 0x30, 0x01, 0xFF, 0xFF, 0xC8,
                               0x7C, 0xA1, 0xAC, 0xF5, 0xD9, 0x62, 0xB7, 0xEB};
constexpr u8 kMirrorSpare[16] = {0x31, 0x74, 0x62, 0x42, 0x01, 0xFF, 0xFF, 0xC8,
                                 0x2B, 0x8B, 0xC6, 0x30, 0x9A, 0xEB, 0x9B, 0x35};

}  // namespace

u32 BBMgr_GMPF_NFC_IMX25_BBT::Initialize() {
  BadBlockMgr::Initialize();
  // The table holds 4096 blocks in two sectors; a device of more than 2048 blocks needs both.
  bbm::kit::RefuseLargerDevice(*this, kTableBlocks, kSchemeFile);
  const u32 sectors = m_dev_blocks > 2048 ? 2 : 1;
  if (m_page_sz_bytes < sectors * kSectorBytes)
    Raise(553, __LINE__, kSchemeFile, "Page Size is not supported");
  AllocTableBuffers(kNoMemory);

  bbm::kit::QmpChecks checks;
  checks.lengthText = "Partition length exceeds part size.";
  bbm::kit::ReadQmp(*this, m_parts, kPartitions, checks, kSchemeFile);
  m_num_partitions = bbm::kit::UsedEntries(m_parts);
  // The table copies are image blocks D - 1 and D - 2, selected only from the area's End down.
  if (m_num_partitions > 0 && m_dev_blocks > 0)
    bbm::kit::RefuseEndBelow(*this, m_parts, m_num_partitions - 1, m_dev_blocks - 1, kSchemeFile);
  // The data of every entry below the table area, then the table area's top four blocks.
  const u32 data = m_num_partitions > 0 ? m_num_partitions - 1 : 0;
  bbm::kit::SelectQmpData(m_api_p, m_parts, data, m_dev_blocks);
  const u32 top = m_parts[data].end;
  for (u32 k = 0; k < 4; ++k)
    if (top >= k && top - k < m_dev_blocks) m_api_p->BlockSelect(1, top - k, 1);
  m_api_p->BlockSelectDone();
  AllocMaps(kNoMemory);
  if (m_special_mark_p.empty())
    bbm::kit::BuildPositionMarks(*this, m_special_mark_p, kMarkCodes, "Bad Block Marker Offset",
                                 "device data width specified niether 16 nor 8!?", kSchemeFile);
  return 0;
}

bool BBMgr_GMPF_NFC_IMX25_BBT::TooManyBad(u32 s) {
  const u32 last = m_num_partitions - 1;
  m_api_p->LogWrite(hostif::Format("Too many bad (%d) blocks in part %d on DUT%d",
                                   static_cast<int>(m_last_bad[s]), static_cast<int>(last),
                                   static_cast<int>(bbm::kit::SktNumber(s)))
                        .c_str());
  return bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, m_last_bad[s], 0x4444);
}

// Image blocks D - 1 .. D - 4 from the top of the device down, each on the next block the
// socket does not list; a block pushed more than four below its own number, or a table area
// that ends before four were placed, fails the socket.
bool BBMgr_GMPF_NFC_IMX25_BBT::MapTableArea(u32 s, bbm::kit::BlockMap& map) {
  const bbm::kit::Window& w = m_parts[m_num_partitions - 1];
  const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, s);
  bool stop = false;
  m_last_bad[s] = list.CountInRange(w.start, w.end);
  if (m_last_bad[s] > w.size() - w.length) {
    m_api_p->LogWrite(hostif::Format("Not enough blocks in part %d on DUT%d \n",
                                     static_cast<int>(m_num_partitions - 1),
                                     static_cast<int>(bbm::kit::SktNumber(s)))
                          .c_str());
    if (bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1)) stop = true;
  }
  s64 p = static_cast<s64>(m_dev_blocks) - 1;
  s64 k = static_cast<s64>(list.size()) - 1;
  u32 placed = 0;
  for (s64 l = p; placed < 4 && l >= 0 && l >= static_cast<s64>(w.start); --l, --p) {
    while (k >= 0 && list[static_cast<u32>(k)].blockNum == p) --p, --k;
    map[static_cast<u32>(l)] = p >= 0 ? static_cast<u32>(p) : bbm::kit::kImxNoBlock;
    ++placed;
    if (l - p > 4 && TooManyBad(s)) stop = true;
  }
  if (placed < 4 && TooManyBad(s)) stop = true;
  const u32 d = m_dev_blocks;
  bbm::kit::UnplaceTableAreaClashes(map, list, w.start, w.end, {d - 1, d - 2, d - 3, d - 4});
  return stop;
}

bool BBMgr_GMPF_NFC_IMX25_BBT::MapBlocks() {
  bbm::kit::MapRules rules;
  rules.presetIdentity = true;
  rules.partitionLimit = m_num_partitions > 0 ? m_num_partitions - 1 : 0;
  if (m_num_partitions > 0)
    rules.socketDone = [this](u32 s, bbm::kit::BlockMap& map) { return MapTableArea(s, map); };
  return BuildMaps(m_parts, rules, "Not enough blocks in part %d on DUT%d \n");
}

bool BBMgr_GMPF_NFC_IMX25_BBT::BadBlocksReadNotify() {
  if (const bool failed = BadBlockMgr::BadBlocksReadNotify()) return failed;
  return MapBlocks() || m_read.stop();
}

u32 BBMgr_GMPF_NFC_IMX25_BBT::GetPreProgBlock(u32 index, u32* phys) {
  (void)index;
  BlockNumTranslate(m_dev_blocks - 1, phys);
  return m_dev_blocks - 1;
}

void BBMgr_GMPF_NFC_IMX25_BBT::BuildTablePage(u32 s, bool mirror) {
  u8* page = m_page_buf[s].get();
  std::memcpy(page + 512, mirror ? kMirrorSpare : kMainSpare, sizeof(kMainSpare));
  // The code routine checked against the stored code of the erased header sector.
  u8 code[9];
  ComputeNFC_ECC_IMX25(page, code, 0);
  for (u32 i = 0; i < 9; ++i) {
    if (code[i] == page[519 + i]) continue;
    m_api_p->LogWrite(hostif::Format("BB-TABLE ECC Calculation Error! %X %X %X ",
                                     static_cast<int>(i), page[519 + i], code[i])
                          .c_str());
    Raise(552, __LINE__, kSchemeFile, "Bbt0 Signature has wrong ECC value.");
  }
  bbm::kit::WriteFlashBbt(page, m_page_sz_bytes, kLayout, mirror, bbm::kit::BadList::Of(*this, s));
  if (m_dev_word_size == 2)
    for (u32 i = 0; i + 1 < m_page_sz_bytes; i += 2) std::swap(page[i], page[i + 1]);
  ComputeNFC_ECC_IMX25(page, page + 519, 0);
  if (m_dev_blocks / 4 > 512) ComputeNFC_ECC_IMX25(page, page + kSectorBytes + 519, kSectorBytes);
}

int BBMgr_GMPF_NFC_IMX25_BBT::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                          ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  mode = common;
  if (blk < m_dev_blocks - 2) return 0;
  if (page == 0) mode = per_socket;
  const u32 active = ::ActiveDUTMaskGet();
  for (u32 s = 0; s < kMaxSockets; ++s) {
    m_page_buf[s].FillBytes(0xFF);
    if (page == 0 && (active & (1u << s))) BuildTablePage(s, blk == m_dev_blocks - 2);
    data[s] = m_page_buf[s].get();
  }
  return 0;
}

bool BBMgr_GMPF_NFC_IMX25_BBT::BB_TableAnalyzeResult(int index, u16** pages) {
  if (index < 0 || index > 3) return false;
  const u32 reading = m_dev_blocks - 4 + static_cast<u32>(index);
  for (u32 s = 0; s < kMaxSockets; ++s) {
    const u8* p = ReadPage(s, pages, "Flexmemcpy Error\n");
    // Only the main copy is taken.
    if (!p || bbm::kit::FlashBbtHeader(p, m_page_sz_bytes, kLayout.header) !=
                  bbm::kit::FlashBbtCopy::kMain)
      continue;
    // The block being read is erased and programmed again whatever its table says.
    m_read.Take(m_dev_blocks, s, index, reading, p, m_page_sz_bytes, kLayout, m_mainarea_sz_bytes,
                [this](u32 b) {
                  m_api_p->BlockSelect(0, b, 1);
                  m_api_p->BlockSelect(1, b, 1);
                  m_api_p->BlockSelectDone();
                });
  }
  return true;
}

BBM_SCHEME(BBMgr_GMPF_NFC_IMX25_BBT, "Generic MPF NFC IMX25 BBT", 252, "BBMgr_GMPF_NFC_IMX25_BBT");
