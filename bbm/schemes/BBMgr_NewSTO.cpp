#include "bbm/schemes/BBMgr_NewSTO.h"

#include <cstdlib>
#include <cstring>

#include "bbm/ecc/talvane_ecc.h"
#include "bbm/kit/bad_list.h"
#include "bbm/kit/mark_codes.h"
#include "bbm/kit/partition_checks.h"
#include "bbm/kit/skip.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"
#include "hw/lm_phapi.h"

namespace {

constexpr u32 kNone = 0xFFFFFFFFu;
constexpr u32 kSector = 512;
constexpr u32 kMarkerAt = 8;      // spare offset of "Bbt0" / "1tbB"
constexpr u32 kVersionAt = 12;    // spare offset of the version byte
constexpr u32 kSectorSpare = 16;  // spare bytes per sector; the code at 2, 3, 4 of each
constexpr const char* kNoMemory = "No Enough memory allocated\n";
constexpr const char* kWidthText = "device data width specified niether 16 nor 8!?";

}  // namespace

BBM_SCHEME_DTOR(BBMgr_NewSTO)

u32 BBMgr_NewSTO::DataStart(u32 j) const {
  const bbm::kit::Window& w = m_parts[j];
  return m_parts.extra(j) == kForward ? w.start : w.end - w.length + 1;
}

u32 BBMgr_NewSTO::DataEnd(u32 j) const {
  const bbm::kit::Window& w = m_parts[j];
  return m_parts.extra(j) == kForward ? w.start + w.length : w.end + 1;
}

u32 BBMgr_NewSTO::Initialize() {
  BadBlockMgr::Initialize();
  // The used partitions come first and in ascending order, each range holding its data: the
  // selection and the walks below take them so, and no block is claimed by two partitions.
  bbm::kit::ReadOrderedPartitions(*this, m_parts, kPartitions, kSchemeFile);
  for (u32 j = 0; j < kPartitions; ++j) m_part_size[j] = m_parts[j].size();
  SFValueGetPrivate("Version Number", &m_version, __LINE__, kSchemeFile);

  // The blocks outside the data areas carry no image data: the gap rule over the data areas
  // (below each one, behind the last), index by index from the top.
  bbm::kit::PartitionSet data{kFormat, kPartitions};
  for (u32 j = 0; j < kPartitions; ++j)
    if (IsPartitionUsed(j)) data[j] = {DataStart(j), DataEnd(j) - 1, m_parts[j].length};
  data.set_count(kPartitions);
  m_part_gap_blocks = data.DeselectGaps(m_api_p, m_dev_blocks);
  RefuseUnwrittenTables();

  if (!m_read.Alloc(m_api_p, m_dev_blocks))
    ExcErrorMsg(32, __LINE__, kSchemeFile, "assert failed: m_BadBlockInfo_p");
  if (!bbm::kit::AllocEmptyMaps(m_block_map, m_api_p, m_dev_blocks) ||
      !bbm::kit::AllocPageBuffers(m_bbt_page, m_api_p, m_page_bytes, 0xFF) ||
      !bbm::kit::AllocPageBuffers(m_bbt_read_page, m_api_p, m_page_bytes, 0xFF))
    Raise(553, __LINE__, kSchemeFile, kNoMemory);

  const u32 main = MainBytes();
  if (main != 512 && main != 2048 && main != 4096 && main != 8192)
    Raise(553, __LINE__, kSchemeFile, "Page Size is not supported");
  // The table page must hold its sector codes, marker and version, and a bit pair for every
  // block of the device.
  const u32 spare = static_cast<u32>(m_dev_word_size) * m_spare_size;
  const u32 need = main / kSector * kSectorSpare;
  if (spare < need)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("The bad block table page needs %u spare bytes; the page has %u", need,
                         spare)
              .c_str());
  bbm::kit::RefuseLargerDevice(*this, 4 * main, kSchemeFile);

  if (m_special_bbmark.empty())
    bbm::kit::BuildMarkCodes(*this, m_special_bbmark,
                             {.entries = 0, .widthError = kWidthText, .allocError = kNoMemory},
                             kSchemeFile);
  return 0;
}

void BBMgr_NewSTO::BlockNumTranslate(u32 logical, u32* phys) {
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    const bbm::kit::BlockMap& map = m_block_map[s];
    phys[s] = logical < map.size() ? map[logical] : kNone;
  }
}

bool BBMgr_NewSTO::MapBlocks() {
  bool stop = false;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    bbm::kit::BlockMap& map = m_block_map[s];
    if (map.empty()) continue;
    for (u32 b = 0; b < map.size(); ++b) map[b] = kNone;
    m_part_bad[s].fill(0);
    const bbm::kit::BadList bad = bbm::kit::BadList::Of(*this, s);
    bool failed = false;
    // A walk that passes the device's end (behind a partition's data) gives no block.
    auto put = [&](u32 k, u32 candidate) {
      if (k < map.size()) map[k] = candidate < m_dev_blocks ? candidate : kNone;
    };
    for (u32 j = 0; j < kPartitions; ++j) {
      if (!IsPartitionUsed(j)) continue;
      const bbm::kit::Window& w = m_parts[j];
      m_part_bad[s][j] = bad.CountInRange(w.start, w.end);
      if (m_part_bad[s][j] > m_part_size[j] - w.length) {
        m_api_p->LogWrite(hostif::Format("Not enough blocks in partition %d on SKT %d \n", j,
                                         SocketNumChange(s + 1))
                              .c_str());
        if (bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1)) stop = true;
        failed = true;
      }
      if (m_parts.extra(j) == kForward) {
        if (w.end >= m_dev_blocks)
          ExcErrorMsg(32, __LINE__, kSchemeFile, "assert failed: endBlock < m_dev_blocks");
        if (static_cast<s32>(w.start) < 0)
          ExcErrorMsg(32, __LINE__, kSchemeFile, "assert failed: logBlock >= 0");
        u32 candidate = w.start;
        u32 k = 0;
        for (u32 l = w.start; l <= w.end; ++l) {
          while (k < bad.size() && bad[k].blockNum < w.start) ++k;
          while (k < bad.size() && bad[k].blockNum == candidate) ++candidate, ++k;
          put(l, candidate++);
        }
      } else {
        if (static_cast<s32>(w.start) < 0)
          ExcErrorMsg(32, __LINE__, kSchemeFile, "assert failed: startBlock >= 0");
        if (w.end >= m_dev_blocks)
          ExcErrorMsg(32, __LINE__, kSchemeFile, "assert failed: logBlock < m_dev_blocks");
        u32 candidate = w.end;
        s64 k = static_cast<s64>(bad.size()) - 1;
        for (u32 l = w.end + 1; l-- > w.start;) {
          while (k >= 0 && bad[static_cast<u32>(k)].blockNum > w.end) --k;
          while (k >= 0 && bad[static_cast<u32>(k)].blockNum == candidate) --candidate, --k;
          put(l, candidate--);
        }
      }
    }
    if (!failed && FailUnplacedTables(s)) stop = true;
  }
  return stop;
}

u64 BBMgr_NewSTO::ImageBytes() const {
  const char* env = m_api_p->EnvStringGet(18);
  return env ? std::strtoull(env, nullptr, 10) : 0;
}

void BBMgr_NewSTO::RefuseUnwrittenTables() {
  // Every socket's tables go into the last two logical blocks through its map. One outside
  // every partition has a block on no socket; one the gap rule took out of the selection while
  // the image covers it is passed over by the pre-program step (it programs such a block only
  // beyond the image's end). Either way no socket would get that table.
  const u64 block_bytes = u64{m_pages_per_block} * m_page_sz_bytes;
  for (u32 i = 0; i < GetNumBlocksPreProg() && i < m_dev_blocks; ++i) {
    const u32 b = m_dev_blocks - 1 - i;
    u32 in = kPartitions;
    for (u32 j = 0; j < kPartitions && in == kPartitions; ++j)
      if (IsPartitionUsed(j) && m_parts[j].start <= b && b <= m_parts[j].end) in = j;
    if (in == kPartitions)
      Raise(553, __LINE__, kSchemeFile,
            hostif::Format("The bad block table block %u lies in no partition", b).c_str());
    if (!m_api_p->BlockSelected(1, b) && (u64{b} + 1) * block_bytes <= ImageBytes())
      Raise(553, __LINE__, kSchemeFile,
            hostif::Format("The bad block table block %u lies outside the data of %s = %u, "
                           "inside the image: it would not be programmed",
                           b, m_parts.LengthName(in), m_parts[in].length)
                .c_str());
  }
}

bool BBMgr_NewSTO::FailUnplacedTables(u32 s) {
  // A socket whose bad blocks push a table block past the device, or onto the other table's
  // block, would lose a table.
  const bbm::kit::BlockMap& map = m_block_map[s];
  if (m_dev_blocks < 2 || map.size() < m_dev_blocks) return false;
  const u32 main = m_dev_blocks - 1, mirror = m_dev_blocks - 2;
  const u32 to_main = map[main], to_mirror = map[mirror];
  if (to_main == kNone || to_mirror == kNone) {
    m_api_p->LogWrite(hostif::Format("The bad block table block %u has no device block on DUT%u",
                                     to_main == kNone ? main : mirror, SocketNumChange(s + 1))
                          .c_str());
    return bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1);
  }
  // (The data walks of the other blocks stay inside their windows unless the socket failed for
  // too few blocks: only the other table can meet a table block.)
  if (to_main == to_mirror) return bbm::kit::FailSharedBlock(m_api_p, s, mirror, main, to_main);
  return false;
}

[[noreturn]] void BBMgr_NewSTO::Refuse16Bit() const {
  LM_Phapi::fc_printf("16 bit width is not supported in BBMgr_NewSTO at this version!!!");
  Raise(553, __LINE__, kSchemeFile, "16 bit width is not supported!");
}

void BBMgr_NewSTO::CreateBBT() {
  const u32 main = MainBytes();
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    bbm::kit::HostArray<u8>& page = m_bbt_page[s];
    if (page.empty()) continue;
    page.FillBytes(0xFF);
    for (const auto& e : bbm::kit::BadList::Of(*this, s)) {
      if (m_dev_word_size != 1) Refuse16Bit();
      const u32 b = e.blockNum;
      // The device fits the table (checked at Initialize); a listed block beyond it is passed
      // over rather than written outside the main area.
      if (b / 4 >= main) continue;
      page[b / 4] = static_cast<u8>(page[b / 4] & ~(1u << (2 * (b % 4))));
    }
  }
}

void BBMgr_NewSTO::CompleteTable(u32 s, bool mirror) {
  const u32 main = MainBytes();
  u8* const page = m_bbt_page[s].get();
  u8* const spare = page + main;
  std::memcpy(spare + kMarkerAt, mirror ? bbm::kit::k1tbBSignature : bbm::kit::kBbt0Signature, 4);
  spare[kVersionAt] = static_cast<u8>(m_version);
  for (u32 c = 0; c < main / kSector; ++c) {
    if (m_dev_word_size != 1) Refuse16Bit();
    u8 ecc[3];
    ECC_Talvane_3BYTE(page + kSector * c, kSector, ecc);
    spare[kSectorSpare * c + 2] = ecc[1];
    spare[kSectorSpare * c + 3] = ecc[0];
    spare[kSectorSpare * c + 4] = ecc[2];
  }
}

int BBMgr_NewSTO::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                              ImagePageInfo& info) {
  if (blk >= NumBlocksProgGet() || page >= m_pages_per_block) Raise(40, __LINE__, kSchemeFile);
  mode = common;
  const int r = BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  if (blk != m_dev_blocks - 1 && blk != m_dev_blocks - 2) return r;
  if (page != 0) {
    bbm::kit::NoPage(data);
    return r;
  }
  mode = per_socket;
  const u32 active = ::ActiveDUTMaskGet();
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!((active >> s) & 1u) || m_bbt_page[s].empty()) continue;
    CompleteTable(s, blk == m_dev_blocks - 2);
    data[s] = m_bbt_page[s].get();
  }
  return r;
}

int BBMgr_NewSTO::PageDataGetRead(u32 blk, u32 page, u8*& data, ImagePageInfo& info) {
  return BadBlockMgr::PageDataGetRead(blk, page, data, info);
}

bool BBMgr_NewSTO::BadBlocksReadNotify() {
  const bool failed = BadBlockMgr::BadBlocksReadNotify();
  if (failed) return failed;
  const bool stop = MapBlocks();
  CreateBBT();
  KeepTablesFromTheMainPass();
  return stop;
}

void BBMgr_NewSTO::KeepTablesFromTheMainPass() {
  // The pre-program step writes the two table blocks. It takes a table block out of the main
  // pass only when the image reaches it; one beyond the image's end would be programmed a
  // second time by the main pass, so it is taken out here.
  const u64 image = ImageBytes();
  const u64 block_bytes = u64{m_pages_per_block} * m_page_sz_bytes;
  bool changed = false;
  for (u32 i = 0; i < GetNumBlocksPreProg() && i < m_dev_blocks; ++i) {
    const u32 b = m_dev_blocks - 1 - i;
    if ((u64{b} + 1) * block_bytes <= image || !m_api_p->BlockSelected(1, b)) continue;
    m_api_p->BlockSelect(1, b, 0);
    changed = true;
  }
  if (changed) m_api_p->BlockSelectDone();
}

u32 BBMgr_NewSTO::GetPreProgBlock(u32 index, u32* phys) {
  const u32 logical = m_dev_blocks - 1 - index;
  BlockNumTranslate(logical, phys);
  m_api_p->LogWrite(hostif::Format("PreProgram (BB-table) Block # %d ", logical).c_str());
  return logical;
}

bool BBMgr_NewSTO::BB_InitialHandleBBMark() {
  m_read.Begin();
  m_read.Forget();
  return true;
}

int BBMgr_NewSTO::BB_TableQueryPage(int index, int& block, int& page) {
  if (index < 0 || static_cast<u32>(index) >= m_blk_bad_max ||
      static_cast<u32>(index) >= m_dev_blocks)
    return 0;
  block = static_cast<int>(m_dev_blocks - 1 - static_cast<u32>(index));
  page = 0;
  return 1;
}

bool BBMgr_NewSTO::BB_TableAnalyzeResult(int index, u16** pages) {
  if (index < 0 || static_cast<u32>(index) >= m_blk_bad_max ||
      static_cast<u32>(index) >= m_dev_blocks || !pages)
    return false;
  const u32 main = MainBytes();
  const u32 active = ::ActiveDUTMaskGet();
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!((active >> s) & 1u) || !pages[s] || m_bbt_read_page[s].empty()) continue;
    m_bbt_read_page[s].FillBytes(0xFF);
    const u8* page = bbm::kit::FlashBbtReader::CopyPage(*this, m_bbt_read_page[s].get(), pages[s],
                                                        kWidthText, kSchemeFile);
    const u8* marker = page + main + kMarkerAt;
    if (std::memcmp(marker, bbm::kit::kBbt0Signature, 4) != 0 &&
        std::memcmp(marker, bbm::kit::k1tbBSignature, 4) != 0)
      continue;
    for (u32 p = 0; p < main && u64{4} * p < m_dev_blocks; ++p) {
      if (page[p] == 0xFF) continue;
      for (u32 e = 0; e < 4; ++e) {
        const u32 b = 4 * p + e;
        if (((page[p] >> (2 * e)) & 3u) == 2u && b < m_dev_blocks)
          m_read.m_bb_flags[b] = static_cast<u8>(m_read.m_bb_flags[b] | (1u << s));
      }
    }
    m_read.m_bbt_block[s] = m_dev_blocks - 1 - static_cast<u32>(index);
    m_read.m_bbt_page_idx = index;
  }
  return true;
}

bool BBMgr_NewSTO::BB_GetBadBlockInfo(u8* info) { return m_read.Info(*this, info); }

BBM_SCHEME(BBMgr_NewSTO, "NewSTO MP With BBT", 0x139, "BBMgr_NewSTO");
