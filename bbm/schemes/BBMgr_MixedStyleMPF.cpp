#include "bbm/schemes/BBMgr_MixedStyleMPF.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "bbm/kit/bad_list.h"
#include "bbm/kit/bus_words.h"
#include "bbm/kit/image_read.h"
#include "bbm/kit/partition_checks.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"
#include "hw/lm_phapi.h"

namespace {

constexpr u32 kNone = 0xFFFFFFFFu;
constexpr u32 kSectorBytes = 528;
constexpr u32 kSectorData = 512;
constexpr u32 kSignatureAt = 514;
constexpr u32 kVersionAt = 512;  // in sector 1
constexpr u32 kParityAt = 518;
constexpr u32 kBlocksPerSector = 2048;
constexpr u32 kJobProgram = 3;
constexpr u32 kJobProgramVerify = 10;

int AsInt(u64 v) { return static_cast<int>(static_cast<u32>(v)); }

bool IsTableStyle(u32 style) { return style == 2 || style == 3; }

}  // namespace

BBMgr_MixedStyleMPF::BBMgr_MixedStyleMPF(BBM_CTOR_PARAMS) : BadBlockMgr(BBM_CTOR_ARGS) {
  LM_Phapi::fc_printf("BBMgr_MixedStyleMPF: construct\n");
  for (auto& p : m_last_table_pages) p = -1;
}

BBMgr_MixedStyleMPF::~BBMgr_MixedStyleMPF() {
  LM_Phapi::fc_printf("BBMgr_MixedStyleMPF: dtor\n");
  for (auto& p : m_table_page_p) p.reset();
  m_BadBlockInfo_p.reset();
  m_table_src_p.reset();
}

bool BBMgr_MixedStyleMPF::IsPartitionUsed(u32 i) const {
  return i < kMaxParts && m_part_start[i] != kNone && m_part_len[i] != 0 && m_part_len[i] != kNone;
}

u32 BBMgr_MixedStyleMPF::FindPartition(int block) const {
  const u32 b = static_cast<u32>(block);
  for (u32 i = 0; i < kMaxParts; ++i) {
    if (!IsPartitionUsed(i)) continue;
    if (m_part_style[i] == 2) {
      // The table blocks: the last Length blocks of the window, at the image blocks that the
      // no-padding partitions below leave them.
      const u32 p = DeviceBlock(i, b);
      if (b >= m_part_file_start[i] && p >= m_part_start[i] && p <= m_part_end[i] &&
          p > m_part_end[i] - m_part_len[i])
        return i;
    } else if (b >= m_part_file_start[i] && b - m_part_file_start[i] < m_part_len[i]) {
      // The data-file blocks, which lie below the window when an earlier partition leaves out
      // its padding.
      return i;
    }
  }
  return kMaxParts;
}

u32 BBMgr_MixedStyleMPF::NumBlocksProgGet() { return std::min(m_dev_blocks, m_img_blocks); }

u32 BBMgr_MixedStyleMPF::NumBlocksReadGet() { return NumBlocksProgGet(); }

u32 BBMgr_MixedStyleMPF::Initialize() {
  LM_Phapi::fc_printf("*******RirEdur was built at %s*******************\n", __DATE__ " " __TIME__);
  BadBlockMgr::Initialize();
  m_table_block = -1;
  for (auto& p : m_table_page_p)
    if (p.empty() && !p.Alloc(m_api_p, m_page_bytes))
      Raise(553, __LINE__, kSchemeFile, "Mixed style: no memory for the table pages");
  if (m_table_src_p.empty() && !m_table_src_p.Alloc(m_api_p, m_page_bytes))
    Raise(553, __LINE__, kSchemeFile, "Mixed style: no memory for the table pages");

  // Partitions: Start, End, Length; the style, the no-padding flag and the allowance from the
  // Style, Attribute and maxBB parameters.
  bool no_padding[kMaxParts] = {};
  for (u32 i = 0; i < kMaxParts; ++i) {
    const auto get = [this](const char* name, u32 fallback, bool* present = nullptr) {
      u32 v = 0;
      const bool found = m_api_p->ParamValueGet(name, &v);
      if (present) *present = found;
      return found ? v : fallback;
    };
    m_part_start[i] = get(m_windows.StartName(i), kNone);
    m_part_end[i] = get(m_windows.EndName(i), kNone);
    m_part_len[i] = get(m_windows.LengthName(i), 0);
    m_part_file_start[i] = m_part_start[i];
    bool has_style = false, has_attr = false, has_max = false;
    const u32 style = get(m_style_names[i], 0, &has_style);
    const u32 attr = get(m_attr_names[i], kNone, &has_attr);
    const u32 max_bb = get(m_maxbb_names[i], 0, &has_max);
    if (has_style && style == kNone) {
      m_part_style[i] = kNone;
    } else if (has_attr && (attr & 0xFF) != 0xFF) {
      m_part_style[i] = attr & 0x7F;
      no_padding[i] = (attr & 0x80) != 0;
    } else {
      m_part_style[i] = 1;
    }
    const u32 span = m_part_end[i] - m_part_start[i];
    if (has_max && max_bb == kNone)
      m_part_max_bb[i] = kNone;
    else if (has_attr && (attr >> 16) != 0xFFFF)
      m_part_max_bb[i] = attr >> 16;
    else if (m_part_style[i] == 0)
      m_part_max_bb[i] = span;
    else if (m_part_style[i] == 3)
      m_part_max_bb[i] = span ? span - 1 : 0;
    else
      m_part_max_bb[i] = span - m_part_len[i] + 1;
  }
  for (u32 j = 0; j < kMaxParts; ++j) {
    if (!IsPartitionUsed(j) || !no_padding[j]) continue;
    const u32 gap = m_part_end[j] - m_part_start[j] - m_part_len[j] + 1;
    for (u32 k = 0; k < kMaxParts; ++k)
      if (IsPartitionUsed(k) && m_part_start[j] < m_part_start[k]) m_part_file_start[k] -= gap;
  }
  // A table partition without padding holds only its table blocks in the image: its first image
  // block is the first of its window's last Length blocks.
  for (u32 i = 0; i < kMaxParts; ++i)
    m_part_base[i] = m_part_style[i] == 2 && no_padding[i] && m_part_end[i] != kNone
                         ? m_part_end[i] - m_part_len[i] + 1
                         : m_part_start[i];
  // Each partition's walk keeps to its window, which without an End runs to the device's last
  // block. Windows sharing a block would let one partition's walk, pushed on by a bad block,
  // program a block the other partition programs too: such a layout is refused.
  for (u32 i = 0; i < kMaxParts; ++i) {
    bbm::kit::Window& w = m_windows[i];
    w = {};
    if (!IsPartitionUsed(i)) continue;
    w.start = m_part_start[i];
    w.end = m_part_end[i] == kNone ? m_dev_blocks - 1 : m_part_end[i];
    w.length = m_part_len[i];
  }
  m_windows.set_count(kMaxParts);
  for (u32 i = 0; i < kMaxParts; ++i) {
    if (!IsPartitionUsed(i)) continue;
    if (m_part_end[i] != kNone && m_part_end[i] > m_dev_blocks)
      Raise(553, __LINE__, kSchemeFile, "Partition End Address exceeds device size.");
    bbm::kit::RefuseOverlap(*this, m_windows, i, kSchemeFile);
    std::string line = hostif::Format("Partition#%d: ", AsInt(i));
    line +=
        hostif::Format("start = 0x%X, end = 0x%X, length = 0x%X, (datafile start = #%d) ",
                       m_part_start[i], m_part_end[i], m_part_len[i], AsInt(m_part_file_start[i]));
    if (no_padding[i]) line += "NO PADDING ";
    line += hostif::Format("style = 0x%X, maxBB = #%d [IN BLOCK]\n", m_part_style[i],
                           AsInt(m_part_max_bb[i]));
    m_api_p->LogWrite(line.c_str());
  }
  m_api_p->LogWrite(
      "style: 0x00, None; 0x01, skip bb; 0x02, BB map skip; 0x03, BB map none; other, not "
      "supportted!\n");

  // The host programs only blocks in a partition; the table blocks are selected.
  const u32 n = NumBlocksProgGet();
  for (u32 b = 0; b < n; ++b) {
    const u32 i = FindPartition(static_cast<int>(b));
    if (i == kMaxParts) {
      m_api_p->BlockSelect(1, b, 0);
      m_api_p->BlockSelectDone();
    } else if (IsTableStyle(m_part_style[i])) {
      m_table_block = static_cast<s32>(b);
      LM_Phapi::fc_printf("Found BBMAP block, setting program flag for block #%d\n", AsInt(b));
      m_api_p->BlockSelect(1, b, 1);
      m_api_p->BlockSelectDone();
    }
  }
  RefuseDataOutsideWindows();

  if (m_BadBlockInfo_p.empty()) {
    if (!m_BadBlockInfo_p.Alloc(m_api_p, m_dev_blocks))
      ExcErrorMsg(32, __LINE__, kSchemeFile, "assert failed: m_BadBlockInfo_p");
    m_BadBlockInfo_p.FillBytes(0);
  }

  m_bbmarklocation = m_dev_word_size * static_cast<s32>(m_bb_mark_offset + m_page_size_copy);
  LM_Phapi::fc_printf("BBLocation=%d, bboffset=%d\n", m_bbmarklocation, AsInt(m_bb_mark_offset));
  m_bbmarkmask = 0xFF00;
  m_bbmarklocation = static_cast<s32>(kSectorBytes * (m_page_bytes / kSectorBytes)) - 15;
  LM_Phapi::fc_printf("BBLocation1=%d, lastsparestart=0x%X\n", m_bbmarklocation,
                      static_cast<u32>(m_bbmarklocation - 1));
  if (m_dev_word_size == 2)
    m_api_p->LogWrite(
        "Warning: Mixed style for 16bit device has not been implemented yet. Only support "
        "remapping function under 16bit mode.\n");

  // Table geometry: pages of 4 x main bytes entries per table block, Length table blocks.
  const u64 per_page = 4 * u64{m_mainarea_sz_bytes};
  m_BBTablepagesPerBlock =
      per_page ? static_cast<u32>((m_dev_blocks + per_page - 1) / per_page) : 0;
  m_BBTablepages = 0;
  for (u32 i = 0; i < kMaxParts; ++i) {
    if (IsPartitionUsed(i) && IsTableStyle(m_part_style[i])) {
      m_BBTablepages = m_BBTablepagesPerBlock * m_part_len[i];
      break;
    }
  }
  LM_Phapi::fc_printf("m_BBTablepagesPerBlock = #%d, m_BBTablepages = #%d\n",
                      AsInt(m_BBTablepagesPerBlock), AsInt(m_BBTablepages));
  m_api_p->LogWrite(
      hostif::Format("BB Mark Location = #%d, m_bbmarklocation =%d,m_bbmarkmask = 0x%X\n",
                     (m_bbmarklocation - static_cast<s32>(m_page_size_copy)) / m_dev_word_size,
                     m_bbmarklocation, m_bbmarkmask)
          .c_str());
  return 0;
}

u32 BBMgr_MixedStyleMPF::Swapped(u32 block) const {
  if (m_table_block < 0) return block;
  const u32* op = m_api_p->JobOpGet();
  if (!op || (*op != kJobProgram && *op != kJobProgramVerify)) return block;
  // Image block 0 left out of the programming (in no partition) would take the table block's
  // turn with it: the table block keeps its own.
  if (!m_api_p->BlockSelected(1, 0)) return block;
  const u32 table = static_cast<u32>(m_table_block);
  if (block == 0) return table;
  if (block == table) return 0;
  return block;
}

void BBMgr_MixedStyleMPF::BlockNumTranslate(u32 logical, u32* phys) {
  const u32 blk = Swapped(logical);
  const u32 i = FindPartition(static_cast<int>(blk));
  if (i == kMaxParts) {
    // A block in no partition is never programmed (Initialize deselects it) and has no device
    // block; the algorithm leaves such a block out, so a read of the whole image range passes
    // over it instead of stopping.
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = 0xFFFFFFFFu;
    return;
  }
  const u32 p = DeviceBlock(i, blk);
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = p;
  const u32 style = m_part_style[i];
  if (style == 1)
    BlockNumTranslate_Skip(p, phys, m_part_start[i]);
  else if (style == 2)
    Skip_Rev(p, phys, m_part_end[i]);
  else if (style != 0 && style != 3)
    Raise(40, __LINE__, kSchemeFile);
  // A result outside the partition's window would land in another partition's blocks: it names
  // no block. Initialize refuses programmed blocks outside their windows and the scan fails
  // each socket whose walk pushes a programmed block out, so only blocks the host leaves out
  // come here.
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
    if (phys[s] < m_part_start[i] || phys[s] > WindowEnd(i)) phys[s] = kNone;
}

u32 BBMgr_MixedStyleMPF::WindowEnd(u32 i) const {
  return std::min(m_part_end[i], m_dev_blocks - 1);
}

void BBMgr_MixedStyleMPF::ProgrammedReach(Reach (&reach)[kMaxParts]) const {
  for (Reach& r : reach) r = {kNone, 0};
  const u32 n = std::min(m_dev_blocks, m_img_blocks);  // NumBlocksProgGet()
  for (u32 l = 0; l < n; ++l) {
    if (!m_api_p->BlockSelected(1, l)) continue;
    const u32 b = Swapped(l);
    const u32 i = FindPartition(static_cast<int>(b));
    if (i == kMaxParts) continue;
    const u32 p = DeviceBlock(i, b);
    reach[i].lo = std::min(reach[i].lo, p);
    reach[i].hi = std::max(reach[i].hi, p);
  }
}

void BBMgr_MixedStyleMPF::RefuseDataOutsideWindows() {
  Reach reach[kMaxParts];
  ProgrammedReach(reach);
  for (u32 i = 0; i < kMaxParts; ++i) {
    const Reach& r = reach[i];
    if (r.lo > r.hi || (r.lo >= m_part_start[i] && r.hi <= WindowEnd(i))) continue;
    // Data that lies outside the window on a device without bad blocks: a window whose End
    // lies below its Start, a Length above the window, or a window whose End is the device
    // size, holding a block past the device.
    bbm::kit::RefuseInverted(*this, m_windows, i, kSchemeFile);
    bbm::kit::RefuseOverLength(*this, m_windows, i, 0, kSchemeFile);
    Raise(553, __LINE__, kSchemeFile, "Partition End Address exceeds device size.");
  }
}

bool BBMgr_MixedStyleMPF::FailShortWindows(u32 failed) {
  Reach reach[kMaxParts];
  ProgrammedReach(reach);
  const u32 active = ActiveSockets() & ~failed;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!((active >> s) & 1u)) continue;
    const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, s);
    for (u32 i = 0; i < kMaxParts; ++i) {
      const Reach& r = reach[i];
      if (r.lo > r.hi) continue;
      // The skip walk moves the highest programmed block furthest up, the reverse walk the
      // lowest furthest down.
      bool out = false;
      if (m_part_style[i] == 1)
        out = list.SkipUp(r.hi, m_part_start[i]) > WindowEnd(i);
      else if (m_part_style[i] == 2)
        out = list.SkipDown(r.lo, m_part_end[i]) < s64{m_part_start[i]};
      if (!out) continue;
      m_api_p->LogWrite(
          hostif::Format("Not enough blocks in partition %d on DUT%d \n", AsInt(i), AsInt(s))
              .c_str());
      if (bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_TABLE_STYLE, s, 0, 1))
        return true;
      break;
    }
  }
  return false;
}

void BBMgr_MixedStyleMPF::Skip_Rev(u32 phys, u32* out, u32 end) {
  const u32 active = ActiveSockets();
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    const s64 q = bbm::kit::BadList::Of(*this, s).SkipDown(phys, end);
    out[s] = static_cast<u32>(q);
    if ((q < 0 || q >= m_dev_blocks) && ((active >> s) & 1u)) Raise(40, __LINE__, kSchemeFile);
  }
}

u64 BBMgr_MixedStyleMPF::SectorFirstBlock(u32 page, u32 j) const {
  return 4 * u64{m_mainarea_sz_bytes} * page + u64{kBlocksPerSector} * j;
}

void BBMgr_MixedStyleMPF::BuildTablePage(u32 s, u32 blockP, u32 page, const u8* image) {
  u8* buf = m_table_page_p[s].get();
  std::memcpy(buf, image, m_page_bytes);
  if (m_dev_word_size == 2) BBMgr_SwapEndian(buf, m_page_bytes, nullptr, 16);
  const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, s);
  if (Sectors() > 0)
    std::memcpy(buf + kSignatureAt, blockP == m_dev_blocks - 1 ? "Bbt0" : "1tbB", 4);
  for (u32 j = 0; j < Sectors(); ++j) {
    u8* sector = buf + kSectorBytes * j;
    std::memset(sector, 0xFF, kSectorData);
    if (j == 1) sector[kVersionAt] = 0x01;
    const u64 first = SectorFirstBlock(page, j);
    if (first <= m_dev_blocks) {
      for (const auto& e : list) {
        if (e.blockNum < first || e.blockNum - first >= kBlocksPerSector) continue;
        const u32 entry = static_cast<u32>(e.blockNum - first);
        sector[entry / 4] = static_cast<u8>(sector[entry / 4] & ~(3u << (2 * (entry % 4))));
      }
    }
    m_rs.Parity(sector, sector + kParityAt);
  }
  if (m_dev_word_size == 2) BBMgr_SwapEndian(buf, m_page_bytes, nullptr, 16);
}

int BBMgr_MixedStyleMPF::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                     ImagePageInfo& info) {
  const u32 block = Swapped(blk);
  if (block != blk) {
    // The page of the block served in this one's place comes from the image itself.
    mode = common;
    u8* dst = m_table_src_p.get();
    const u64 offset = (u64{page} + u64{block} * m_pages_per_block) * m_page_sz_bytes;
    if (page >= m_pages_per_block) Raise(40, __LINE__, kSchemeFile);
    if (!bbm::kit::ReadImage(*this, offset, dst, m_page_sz_bytes))
      Raise(553, __LINE__, kSchemeFile,
            hostif::Format("Mixed style: image page %d of block %d not delivered", AsInt(page),
                           AsInt(block))
                .c_str());
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = dst;
  } else {
    BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  }
  const u32 i = FindPartition(static_cast<int>(block));
  if (i == kMaxParts) return 0;
  const u32 p = DeviceBlock(i, block);
  const u32 style = m_part_style[i];
  if (style == 0 || style == 3) {
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
      if (!bbm::kit::BadList::Of(*this, s).Contains(p)) continue;
      if (mode == common)
        for (u32 k = 1; k < MAX_SOCKET_NUM; ++k) data[k] = data[0];
      mode = per_socket;
      data[s] = nullptr;
    }
  }
  if (IsTableStyle(style) && m_dev_blocks >= u64{page} * m_mainarea_sz_bytes * 4) {
    if (mode == common)
      for (u32 k = 1; k < MAX_SOCKET_NUM; ++k) data[k] = data[0];
    mode = per_socket;
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
      if (!data[s]) continue;
      BuildTablePage(s, p, page, data[s]);
      data[s] = m_table_page_p[s].get();
    }
  }
  return 0;
}

int BBMgr_MixedStyleMPF::PageDataGetRead(u32 blk, u32 page, u8*& data, ImagePageInfo& info) {
  // The base's: the image page of the base PageDataGet, without the table pages.
  return BadBlockMgr::PageDataGetRead(blk, page, data, info);
}

bool BBMgr_MixedStyleMPF::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return true;
  u32 failed = 0;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    u32 count[kMaxParts] = {};
    for (const auto& e : bbm::kit::BadList::Of(*this, s)) {
      for (u32 i = 0; i < kMaxParts; ++i) {
        if (IsPartitionUsed(i) && e.blockNum >= m_part_start[i] && e.blockNum <= m_part_end[i]) {
          ++count[i];
          break;
        }
      }
    }
    for (u32 j = 0; j < kMaxParts; ++j) {
      if (!IsPartitionUsed(j) || count[j] <= m_part_max_bb[j]) continue;
      m_api_p->LogWrite(hostif::Format("There are too many bad blocks(%d) in partition#%d on "
                                       "DUT%d, only #%d BB allowed\n",
                                       AsInt(count[j]), AsInt(j), AsInt(s), AsInt(m_part_max_bb[j]))
                            .c_str());
      failed |= 1u << s;
      if (bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_TABLE_STYLE, s, 0, 1))
        return true;
    }
  }
  // Within its allowance a socket may still hold more bad blocks than its window's spare
  // blocks (an allowance given above them, or none): its walk would carry data into the next
  // partition.
  return FailShortWindows(failed);
}

bool BBMgr_MixedStyleMPF::BBMDisturbBlankCheck() {
  if (!m_disturb) {
    bool any = false;
    for (u32 i = 0; i < kMaxParts; ++i)
      if (IsPartitionUsed(i) && (m_part_style[i] == 0 || m_part_style[i] == 3)) any = true;
    m_disturb = any;
  }
  return *m_disturb;
}

int BBMgr_MixedStyleMPF::BB_QueryStyle() {
  for (u32 i = 0; i < kMaxParts; ++i)
    if (IsPartitionUsed(i) && IsTableStyle(m_part_style[i])) return BBMARK_TABLE;
  return BBMARK_DEFAULT;
}

bool BBMgr_MixedStyleMPF::BB_InitialHandleBBMark() {
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    m_last_table_pages[s] = -1;
    m_pages_read[s].assign(m_BBTablepagesPerBlock, false);
  }
  m_BadBlockInfo_p.FillBytes(0);
  return true;
}

int BBMgr_MixedStyleMPF::BB_TableGetNumPages() { return static_cast<int>(m_BBTablepages); }

int BBMgr_MixedStyleMPF::BB_TableQueryPage(int index, int& block, int& page) {
  if (index < 0 || index >= static_cast<int>(m_BBTablepages) || m_BBTablepagesPerBlock == 0)
    return 0;
  const u32 q = static_cast<u32>(index);
  page = static_cast<int>(q % m_BBTablepagesPerBlock);
  const u32 i = q / m_BBTablepagesPerBlock;
  for (u32 k = 0; k < kMaxParts; ++k) {
    if (!IsPartitionUsed(k) || !IsTableStyle(m_part_style[k])) continue;
    if (m_part_style[k] == 3)
      block = static_cast<int>(m_part_start[k] + i);
    else
      block = static_cast<int>(m_part_end[k] - m_BBTablepages / m_BBTablepagesPerBlock + i + 1);
    LM_Phapi::fc_printf("BBMgr_MixedStyleMPF::BB_TableQueryPage check blk#%d, page#%d(0 based)\n",
                        block, page);
    return 1;
  }
  return 0;
}

bool BBMgr_MixedStyleMPF::BB_TableAnalyzeResult(int index, u16** pages) {
  if (index < 0 || index >= static_cast<int>(m_BBTablepages) || m_BBTablepagesPerBlock == 0)
    return false;
  const u32 p = static_cast<u32>(index) % m_BBTablepagesPerBlock;
  const u32 active = ActiveSockets();
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!((active >> s) & 1u) || !pages[s]) continue;
    u8* buf = m_table_page_p[s].get();
    std::memset(buf, 0xFF, m_page_bytes);
    BBTable_Flexmemcpy(buf, reinterpret_cast<u8*>(pages[s]), 0, 0);
    if (m_dev_word_size == 2) BBMgr_SwapEndian(buf, m_page_bytes, nullptr, 16);
    // Every sector that describes blocks of the device must pass before any of them counts:
    // a page with a refused sector gives no information, so the table is never taken with the
    // blocks of a refused sector unknown.
    u32 sectors = 0;
    bool whole = true;
    for (; sectors < Sectors() && SectorFirstBlock(p, sectors) <= m_dev_blocks; ++sectors) {
      const u8* sector = buf + kSectorBytes * sectors;
      const u8* sig = sector + kSignatureAt;
      if (std::memcmp(sig, "Bbt0", 4) != 0 && std::memcmp(sig, "1tbB", 4) != 0) {
        LM_Phapi::fc_printf("BBMgr_MixedStyleMPF::BB_TableAnalyzeResult signature check error\n");
        whole = false;
        break;
      }
      u8 parity[bbm::ecc::bbt_rs::ReedSolomonCode::kParityBytes];
      m_rs.Parity(sector, parity);
      if (std::memcmp(parity, sector + kParityAt, sizeof parity) != 0) {
        LM_Phapi::fc_printf("BBMgr_MixedStyleMPF::BB_TableAnalyzeResult ECC check error\n");
        whole = false;
        break;
      }
    }
    if (!whole) continue;
    for (u32 j = 0; j < sectors; ++j) {
      const u8* sector = buf + kSectorBytes * j;
      const u64 first = SectorFirstBlock(p, j);
      for (u32 e = 0; e < kBlocksPerSector; ++e) {
        if (sector[e / 4] == 0xFF || ((sector[e / 4] >> (2 * (e % 4))) & 3u) == 3u) continue;
        const u64 b = first + e;
        if (b < m_dev_blocks) m_BadBlockInfo_p[static_cast<u32>(b)] |= static_cast<u8>(1u << s);
      }
    }
    if (m_pages_read[s].size() != m_BBTablepagesPerBlock)
      m_pages_read[s].assign(m_BBTablepagesPerBlock, false);
    m_pages_read[s][p] = true;
    m_last_table_pages[s] = std::max(m_last_table_pages[s], static_cast<s32>(p));
  }
  return true;
}

bool BBMgr_MixedStyleMPF::BB_GetBadBlockInfo(u8* info) {
  if (!info || m_BadBlockInfo_p.empty()) return false;
  const u32 active = ActiveSockets();
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!((active >> s) & 1u)) continue;
    if (m_last_table_pages[s] < static_cast<s32>(m_BBTablepagesPerBlock) - 1 ||
        m_pages_read[s].size() != m_BBTablepagesPerBlock)
      return false;
    for (u32 p = 0; p < m_BBTablepagesPerBlock; ++p)
      if (!m_pages_read[s][p]) return false;
  }
  std::memcpy(info, m_BadBlockInfo_p.get(), m_dev_blocks);
  return true;
}

BBM_SCHEME(BBMgr_MixedStyleMPF, "Mixed style Multiple Partition", 156, "BBMgr_MixedStyleMPF");
