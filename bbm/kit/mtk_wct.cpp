#include "bbm/kit/mtk_wct.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "bbm/ecc/mtk_ecc.h"
#include "bbm/kit/bad_list.h"
#include "bbm/kit/image_read.h"
#include "bbm/kit/mtk.h"
#include "bbm/kit/raise.h"
#include "bbm/kit/skip_reserve.h"
#include "bbm/kit/socket_fail.h"
#include "bbm/kit/spare_layout.h"
#include "hostif/format.h"

namespace bbm::kit {

namespace {

constexpr u32 kNone = 0xFFFFFFFFu;
constexpr u32 kRegionBlocks = 256;
constexpr u32 kRegionUsable = 244;
constexpr u32 kHeaderBytes = 48;
constexpr char kListHeader[] = "MTK_FOTA_SUPER_BLOCK_HEADER_V01";

int AsInt(u64 v) { return static_cast<int>(static_cast<u32>(v)); }
int Dut(u32 s) { return AsInt(BadBlockMgr::SocketNumChange(s + 1)); }

}  // namespace

// ---- FS regions ------------------------------------------------------------------------------

WctRegionHeader ReadWctRegionHeader(const BadBlockMgr& m, const u8* h, u32 start,
                                    const char* file) {
  const bool bus16 = m.m_dev_word_size == 2;
  WctRegionHeader r;
  r.h0 = WctImageWord(h, bus16);
  r.groups = WctImageWord(h + 4, bus16);
  r.phys = WctImageWord(h + 8, bus16);
  r.data = WctImageWord(h + 12, bus16);
  r.rvd = WctImageWord(h + 20, bus16);
  r.size = WctImageWord(h + 28, bus16);
  const auto field = [&](const char* what, u32 v, const char* why) {
    RaiseFor(
        m, 553, __LINE__, file,
        hostif::Format("FS region at image block %u: %s = %u %s", start, what, v, why).c_str());
  };
  if (r.groups == 0 || r.groups > 256) field("GroupNum", r.groups, "is not 1 to 256");
  if (r.phys > m.m_dev_blocks) field("PhysicalBlkNum", r.phys, "exceeds the device's blocks");
  if (r.data > r.phys) field("DataBlknum", r.data, "exceeds the region's block table");
  if (r.rvd > r.phys) field("RvdBlkStartAddr", r.rvd, "lies past the region's block table");
  return r;
}

std::vector<u32> ReadWctRegionTable(const BadBlockMgr& m, const u8* raw, const WctRegionHeader& hdr,
                                    u32 start, const char* file) {
  std::vector<u32> table(hdr.phys);
  for (u32 j = 0; j < hdr.phys; ++j) {
    table[j] = WctImageWord(raw + 4 * j, m.m_dev_word_size == 2);
    if ((table[j] >> 8) >= m.m_dev_blocks || (table[j] & 0xFF) >= hdr.groups)
      RaiseFor(m, 553, __LINE__, file,
               hostif::Format("FS region at image block %u: table entry %u = 0x%08X names no "
                              "block or group of the region",
                              start, j, table[j])
                   .c_str());
  }
  return table;
}

// ---- image reads -----------------------------------------------------------------------------

u32 WctLayout::Word(const u8* p) const { return WctImageWord(p, m_.m_dev_word_size == 2); }

void WctLayout::Fail553(const std::string& text) const {
  RaiseFor(m_, 553, __LINE__, file_, text.c_str());
}

void WctLayout::ReadRaw(u64 offset, u8* dst, u32 length, const char* what) const {
  const u64 area = u64{m_.m_dev_blocks} * m_.m_pages_per_block * m_.m_page_sz_bytes;
  if (offset > area || length > area - offset || !ReadImage(m_, offset, dst, length))
    Fail553(hostif::Format("%s at image offset %llu lies beyond the image", what,
                           static_cast<unsigned long long>(offset)));
}

void WctLayout::ReadData(u64 dataOffset, u8* dst, u32 length, const char* what) const {
  const u32 main = m_.m_mainarea_sz_bytes;
  while (length > 0) {
    const u64 page = dataOffset / main;
    const u32 at = static_cast<u32>(dataOffset % main);
    const u32 n = std::min(length, main - at);
    ReadRaw(page * m_.m_page_sz_bytes + at, dst, n, what);
    dst += n;
    dataOffset += n;
    length -= n;
  }
}

u32 WctLayout::ReadWord(u64 offset) const {
  u8 b[4];
  ReadRaw(offset, b, 4, "An image table word");
  return Word(b);
}

// ---- Initialize ------------------------------------------------------------------------------

void WctLayout::Select(u32 lo, u32 hiExcl, u32 value) const {
  for (u64 b = lo; b < std::min(hiExcl, m_.m_dev_blocks); ++b)
    m_.m_api_p->BlockSelect(1, static_cast<u32>(b), value);
}

u32 WctLayout::ProgBlocks() const { return SkipProgLimit(m_); }

void WctLayout::FailPastProgrammed(const std::string& what) const {
  FailPastSkipLimit(m_, what, file_);
}

void WctLayout::ReadPartitions() {
  u32 n = 0;
  m_.SFValueGetPrivate("Max Partitions", &n, __LINE__, file_);
  if (n == 0) RaiseFor(m_, 553, __LINE__, file_, "Image Error: Number of Partitions set to 0.");
  if (n > kParts)
    Fail553(hostif::Format("Max Partitions = %u exceeds the %u partitions supported", n, kParts));
  m_num_code_partitions = n;
  bool fsFound = false;
  for (u32 i = 0; i < n; ++i) {
    const auto name = [i](const char* what) {
      return hostif::Format("MTK Partition %d %s", AsInt(i), what);
    };
    m_.SFValueGetPrivate(name("Start").c_str(), &m_dwPartitionStartBlock[i], __LINE__, file_);
    m_.SFValueGetPrivate(name("Size").c_str(), &m_dwPartitionSize[i], __LINE__, file_);
    m_.SFValueGetPrivate(name("Attribute").c_str(), &m_dwPartitionAttribute[i], __LINE__, file_);
    m_.SFValueGetPrivate(name("Max Blks").c_str(), &m_dwPartitionMaxblocks[i], __LINE__, file_);
    const u32 start = m_dwPartitionStartBlock[i];
    if (start > m_.m_dev_blocks && start != kNone)
      RaiseFor(m_, 553, __LINE__, file_, "Partition Address exceeds device size.");
    if (FeatureMode() == 1 && !fsFound && (m_dwPartitionAttribute[i] & 4)) {
      m_num_code_partitions = i;
      m_HasFS = 1;
      fsFound = true;
    }
    // Every partition the layout walks must lie inside the device.
    const bool used = start != kNone;
    if (i < m_num_code_partitions && !used)
      Fail553(name("Start") + " is not set: code partitions need a start block");
    if (used && u64{start} + m_dwPartitionSize[i] > m_.m_dev_blocks)
      Fail553(hostif::Format("%s = %u passes the device end (%u blocks)", name("Size").c_str(),
                             m_dwPartitionSize[i], m_.m_dev_blocks));
    if (used && m_dwPartitionSize[i] && u64{start} + m_dwPartitionSize[i] > ProgBlocks())
      FailPastProgrammed(hostif::Format("%s = %u from block %u", name("Size").c_str(),
                                        m_dwPartitionSize[i], start));
    // The maps cover the code partitions from the header's end upward; a start below the
    // previous one's (inside the header, say) would be selected for programming with no block
    // of its own and share the device's last block with every other such start.
    if (i > 0 && i < m_num_code_partitions && start < m_dwPartitionStartBlock[i - 1])
      Fail553(hostif::Format(
          "%s = %u lies below partition %d's start (%u): code partitions must "
          "ascend",
          name("Start").c_str(), start, AsInt(i - 1), m_dwPartitionStartBlock[i - 1]));
  }
  if (m_num_code_partitions == 0)
    Fail553("MTK Partition 0 is a file-system partition: a code partition must come first");
  m_num_fs_partitions = n - m_num_code_partitions;
}

void WctLayout::Initialize() {
  m_.BadBlockMgr::Initialize();
  m_.SFValueGetPrivate("FMD Version", &m_FMDVersion, __LINE__, file_);
  m_.SFValueGetPrivate("ECC Version", &m_ECCVersion, __LINE__, file_);
  m_.SFValueGetPrivate("Feature set", &m_Feature, __LINE__, file_);
  const bool haveMapTable = m_.m_api_p->ParamValueGet("Map Table Offset", &m_MapTableOffset);
  // FMD4 builds its map by feature mode; mode 0 would leave every block unmapped.
  if (!Fmd5() && FeatureMode() == 0)
    Fail553(hostif::Format("Feature set = %u: FMD4 has no block map in feature mode 0", m_Feature));
  // The spare values: a 2048-byte page has four sectors (60 or 64 spare bytes), any other one
  // (at least 512 bytes) 16 spare bytes.
  const bool large = m_.m_mainarea_sz_bytes == 2048;
  const u32 spareNeed = large ? 64 : 16;
  if (m_.m_mainarea_sz_bytes < 512 || m_.m_spare_sz_bytes < spareNeed)
    Fail553(hostif::Format("MTK WCT page layout does not fit a page of %u main and %u spare bytes",
                           m_.m_mainarea_sz_bytes, m_.m_spare_sz_bytes));

  m_HasFS = 0;
  m_FS_Start_L = m_.m_dev_blocks;
  if (FeatureMode() == 1) {
    u32 ex = 0;
    m_.SFValueGetPrivate("Ex-Header Block", &ex, __LINE__, file_);
    m_ex_header0 = static_cast<u16>(ex);
    m_ex_header1 = static_cast<u16>(ex >> 16);
    m_.SFValueGetPrivate("Ex-Header Addr", &m_ex_addr, __LINE__, file_);
    if (v306_) m_ExHeaderBuf.fill(0xFF);
    const u64 blockData = u64{m_.m_pages_per_block} * m_.m_mainarea_sz_bytes;
    if (m_ex_header0 >= m_.m_dev_blocks || m_ex_header1 >= m_.m_dev_blocks)
      Fail553(hostif::Format("Ex-Header Block = 0x%08X names a block beyond the device", ex));
    if (u64{m_ex_addr} + kExHeaderBytes > blockData)
      Fail553(
          hostif::Format("Ex-Header Addr = %u: the ex-header passes its block's data", m_ex_addr));
  } else {
    u32 start = 0;
    m_.SFValueGetPrivate("FielSystem Start Block", &start, __LINE__, file_);
    if (start != kNone) {
      m_HasFS = 1;
      m_FS_Start_L = start;
      if (!haveMapTable) RaiseFor(m_, 553, __LINE__, file_, "Missing parameter: Map Table Offset");
      m_logical_blk_num = ReadWord(m_MapTableOffset);
      m_.SFValueGetPrivate("FielSystem Start Physical Block", &m_FS_Start_P, __LINE__, file_);
      m_.SFValueGetPrivate("FileSystem Physical number of Blocks", &m_FS_PhysBlocks, __LINE__,
                           file_);
      if (u64{m_FS_Start_P} + m_FS_PhysBlocks > m_.m_dev_blocks)
        Fail553(
            hostif::Format("FileSystem Physical number of Blocks = %u from block %u passes "
                           "the device end",
                           m_FS_PhysBlocks, m_FS_Start_P));
      m_region_num = static_cast<u16>(m_FS_PhysBlocks >> 8);
      if (u64{m_FS_Start_L} + m_logical_blk_num + (Fmd5() ? 0 : m_region_num) > m_.m_dev_blocks)
        Fail553(
            hostif::Format("FielSystem Start Block = %u with %u map table blocks passes the "
                           "device end",
                           m_FS_Start_L, m_logical_blk_num));
      const u32 fsBlocks = m_logical_blk_num + (Fmd5() ? 0 : m_region_num);
      if (fsBlocks && u64{m_FS_Start_L} + fsBlocks > ProgBlocks())
        FailPastProgrammed(hostif::Format("FielSystem Start Block = %u with %u map table blocks",
                                          m_FS_Start_L, m_logical_blk_num));
    }
  }
  ReadPartitions();
  m_HeaderBlocks = m_dwPartitionStartBlock[0];
  // FMD5 places the code partitions by the block-data table behind the map table's first word.
  if (Fmd5() && !haveMapTable)
    RaiseFor(m_, 553, __LINE__, file_, "Missing parameter: Map Table Offset");

  for (u32 s = 0; s < kMaxSockets; ++s) {
    if ((m_dwBlockMap[s].empty() && !m_dwBlockMap[s].Alloc(m_.m_api_p, m_.m_dev_blocks)) ||
        (Fmd5() && m_dwBlockRemapIdx[s].empty() &&
         !m_dwBlockRemapIdx[s].Alloc(m_.m_api_p, m_.m_dev_blocks)))
      RaiseFor(m_, 553, __LINE__, file_, "MTK WCT: no memory for the block maps");
    m_dwBlockMap[s].FillBytes(0xFF);
    if (Fmd5()) m_dwBlockRemapIdx[s].FillBytes(0xFF);
  }
  if (!AllocPageBuffers(m_PageBuf, m_.m_api_p, m_.m_page_sz_bytes, 0xFF))
    RaiseFor(m_, 553, __LINE__, file_, "MTK WCT: no memory for the page buffers");
  if (!Fmd5() && m_HasFS && FeatureMode() != 1) {
    if (m_MapTableOffset < m_.m_page_sz_bytes)
      Fail553(hostif::Format("Map Table Offset = %u leaves no pattern page before the map table",
                             m_MapTableOffset));
    m_pattern_data.assign(m_.m_page_sz_bytes, 0xFF);
    ReadRaw(m_MapTableOffset - m_.m_page_sz_bytes, m_pattern_data.data(), m_.m_page_sz_bytes,
            "The FMD4 pattern page");
    // Every map-table value must lie below the capacity of the regions.
    m_mapTable.resize(m_logical_blk_num);
    for (u32 k = 0; k < m_logical_blk_num; ++k) {
      m_mapTable[k] = ReadWord(u64{m_MapTableOffset} + 4 + 4 * u64{k});
      if (m_mapTable[k] >= u64{kRegionUsable} * m_region_num)
        Fail553(
            hostif::Format("FS map table entry %u = %u lies past the capacity of the %u "
                           "regions",
                           k, m_mapTable[k], m_region_num));
    }
  }

  Select(0, m_HeaderBlocks, 0);
  if (!v306_) m_.m_api_p->BlockSelectDone();
  if (m_HasFS) {
    if (Fmd5()) {
      if (FeatureMode() == 1) m_FS_Start_L = m_dwPartitionStartBlock[m_num_code_partitions];
      MakeFSData();
      for (u32 s = 0; s < kMaxSockets; ++s) {
        if (m_RemapRecords[s].empty() &&
            !m_RemapRecords[s].Alloc(m_.m_api_p, std::max(m_.m_blk_bad_max, 1u) * kRecordBytes))
          RaiseFor(m_, 553, __LINE__, file_, "MTK WCT: no memory for the replacement records");
        m_RemapRecords[s].FillBytes(0xFF);
        m_records[s] = 0;
      }
    } else {
      const u32 p = m_FS_Start_L + m_logical_blk_num;
      Select(p, p + m_region_num, 1);
      m_.m_api_p->BlockSelectDone();
      Select(p + m_region_num, m_.m_dev_blocks, 0);
      m_.m_api_p->BlockSelectDone();
      for (u32 s = 0; s < kMaxSockets; ++s) m_BadBlksInRegion[s].assign(m_region_num, 0);
    }
  }
  for (u32 i = 0; i < m_num_code_partitions; ++i) {
    const u32 start = m_dwPartitionStartBlock[i];
    const u32 next = i + 1 < m_num_code_partitions ? m_dwPartitionStartBlock[i + 1] : m_FS_Start_L;
    Select(start, start + 1, 1);
    Select(start + m_dwPartitionSize[i], next, 0);
    if (v306_) m_.m_api_p->BlockSelectDone();
  }
  // FMD5 places, from the file-system start on, only the disks' regions and the code partitions
  // that lie there; every other block there gets no block (PastFileSystem), so it comes off the
  // program list, as FMD4 takes off every block after its pattern blocks.
  if (Fmd5() && m_HasFS)
    for (u32 b = m_FS_Start_L; b < m_.m_dev_blocks; ++b)
      if (PastFileSystem(b) && !InCodePartition(b)) m_.m_api_p->BlockSelect(1, b, 0);
  m_.m_api_p->BlockSelectDone();
  if (FeatureMode() == 1) {
    for (auto& ex : m_ExHeaderData) ex.fill(0);
    const u32 last = m_num_code_partitions - 1;
    for (u32 i = 0; i < last; ++i) {
      const u32 a = m_dwPartitionAttribute[i];
      if (v306_ && (a & 0x80))
        RaiseFor(m_, 553, __LINE__, file_, "B-Image is not the last code image");
      if (!(a & 0x10)) continue;
      if (v306_ && (m_dwPartitionAttribute[last] & 0x80)) {
        m_UImageIndex = static_cast<s32>(i);
        continue;
      }
      RaiseFor(m_, 553, __LINE__, file_, "U-Image is not the last code image");
    }
  }
  if (Fmd5()) ReadBlockData();
}

void WctLayout::MakeFSData() {
  m_region_num = 0;
  m_regions.clear();
  m_logical_remap_blk.clear();
  std::vector<Disk>& disks = m_disks;
  disks.clear();
  if (FeatureMode() == 1) {
    for (u32 d = 0; d < m_num_fs_partitions; ++d) {
      const u32 i = m_num_code_partitions + d;
      if (m_dwPartitionStartBlock[i] != kNone)
        disks.push_back({m_dwPartitionStartBlock[i], m_dwPartitionSize[i]});
    }
  } else {
    disks.push_back({m_FS_Start_L, m_logical_blk_num});
  }
  const u64 blockBytes = u64{m_.m_pages_per_block} * m_.m_page_sz_bytes;
  const u64 blockData = u64{m_.m_pages_per_block} * m_.m_mainarea_sz_bytes;
  for (u32 d = 0; d < disks.size(); ++d) {
    const u64 end = u64{disks[d].start} + disks[d].blocks;
    u64 b = disks[d].start;
    while (b < end) {
      u8 h[kHeaderBytes];
      ReadRaw(b * blockBytes, h, kHeaderBytes, "An FS region header");
      Region r;
      static_cast<WctRegionHeader&>(r) = ReadWctRegionHeader(m_, h, static_cast<u32>(b), file_);
      r.start = static_cast<u32>(b);
      r.disk = d;
      if (r.size > blockData)
        Fail553(
            hostif::Format("FS region at image block %u: mapping table size = %u exceeds the "
                           "mapping-table block",
                           r.start, r.size));
      const u64 span = u64{r.h0} + 1 + r.data;
      if (b + span > end)
        Fail553(
            hostif::Format("FS region at image block %u: h0 = %u with its data blocks passes "
                           "the file system's end",
                           r.start, r.h0));
      std::vector<u8> raw(4 * u64{r.phys});
      if (!raw.empty())
        ReadRaw(b * blockBytes + kHeaderBytes, raw.data(), static_cast<u32>(raw.size()),
                "An FS region table");
      r.table = ReadWctRegionTable(m_, raw.data(), r, r.start, file_);
      Select(r.start, r.start + r.h0, 0);
      Select(r.MapBlock(), r.MapBlock() + 1, 1);
      m_.m_api_p->BlockSelectDone();
      m_logical_remap_blk.push_back({r.MapBlock(), r.size});
      m_regions.push_back(std::move(r));
      ++m_region_num;
      b += span;
    }
  }
}

void WctLayout::ReadBlockData() {
  // The table of physical blocks the code partitions take, in page data after the map table's
  // first word; as long as the device has blocks or the image has data.
  const u64 dataArea = u64{m_.m_dev_blocks} * m_.m_pages_per_block * m_.m_mainarea_sz_bytes;
  const u64 first = u64{m_MapTableOffset} + 4;
  const u64 n = first >= dataArea ? 0 : std::min<u64>(m_.m_dev_blocks, (dataArea - first) / 4);
  std::vector<u8> raw(4 * n);
  if (n) ReadData(first, raw.data(), static_cast<u32>(raw.size()), "The block-data table");
  m_blkData.resize(n);
  for (u64 j = 0; j < n; ++j) m_blkData[j] = Word(&raw[4 * j]);
}

// ---- maps ------------------------------------------------------------------------------------

bool WctLayout::FailSocket(u32 s, const std::string& text) const {
  failed_ |= 1u << s;
  m_.m_api_p->LogWrite(text.c_str());
  return SocketFailStops(m_.m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1);
}

u32 WctLayout::M(u32 s, u32 x) const {
  const auto& map = Fmd5() ? m_dwBlockRemapIdx[s] : m_dwBlockMap[s];
  return x < map.size() ? map[x] : kNone;
}

u32 WctLayout::Target(u32 s, u32 blk) const {
  const u32 p = blk < m_dwBlockMap[s].size() ? m_dwBlockMap[s][blk] : kNone;
  if (p != kNone) return p;
  return PastFileSystem(blk) ? kNone : m_.m_dev_blocks - 1;
}

void WctLayout::Translate(u32 blk, u32* phys) const {
  for (u32 s = 0; s < kMaxSockets; ++s) phys[s] = Target(s, blk);
}

bool WctLayout::Programmed(u32 s, u32 logical) const {
  return m_.m_api_p->BlockSelected(1, logical) && Target(s, logical) != kNone;
}

// FMD5 leaves the image blocks from the file-system start on that no disk holds unmapped: all of
// them would go to the device's last block, one over the other. They hold no part of the layout,
// so they get no block (nothing is programmed, verified or read there) and, outside the code
// partitions, Initialize takes them off the program list.
bool WctLayout::PastFileSystem(u32 logical) const {
  if (!Fmd5() || !m_HasFS || logical < m_FS_Start_L) return false;
  return std::none_of(m_disks.begin(), m_disks.end(), [logical](const Disk& d) {
    return logical >= d.start && logical - d.start < d.blocks;
  });
}

bool WctLayout::InCodePartition(u32 logical) const {
  for (u32 i = 0; i < m_num_code_partitions; ++i)
    if (logical >= m_dwPartitionStartBlock[i] &&
        logical - m_dwPartitionStartBlock[i] < m_dwPartitionSize[i])
      return true;
  return false;
}

bool WctLayout::BadBlocksReadNotify() {
  if (m_.BadBlockMgr::BadBlocksReadNotify()) return true;
  failed_ = 0;
  bool stop = false;
  if (m_HasFS && FeatureMode() != 1) {
    for (u32 s = 0; s < kMaxSockets; ++s) {
      const BadList list = BadList::Of(m_, s);
      u32 n = 0;
      for (const auto& e : list)
        n += e.blockNum >= m_FS_Start_P && e.blockNum - m_FS_Start_P < m_FS_PhysBlocks ? 1 : 0;
      const s64 allowed = s64{m_region_num} * kRegionUsable - m_logical_blk_num;
      if (n <= allowed) continue;
      if (FailSocket(s, hostif::Format("Found too many bad blocks in FS area: %d, on DUT%d, max "
                                       "allowed is %d \n",
                                       AsInt(n), Dut(s), static_cast<int>(allowed))))
        stop = true;
    }
  }
  if (stop) return true;
  stop = Fmd5() ? FMD5MapBlocks() : FMD4MapBlocks();
  // A map that sends two programmed image blocks to one block fails its socket; the unmapped
  // ones count at the last block, where the translation sends them.
  if (!stop) {
    for (u32 s = 0; s < kMaxSockets; ++s) {
      const auto& map = m_dwBlockMap[s];
      if (map.empty() || (failed_ >> s & 1u)) continue;  // failed already: nothing goes there
      if (MtkSinkClash(m_, s, map.get(), std::min(m_.NumBlocksProgGet(), map.size()),
                       [this, s](u32 l) { return Programmed(s, l); }) < 0)
        continue;
      if (FailSocket(
              s, hostif::Format("Not enough good blocks for the MTK layout on DUT%d \n", Dut(s))))
        stop = true;
    }
  }
  if (!stop && FeatureMode() == 1 && !v306_) MakeExHeaderPage();
  return stop;
}

void WctLayout::NewDevicesNotify() {
  if (!v306_ || !Fmd5()) return;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    m_RemapRecords[s].FillBytes(0xFF);
    m_records[s] = 0;
  }
}

bool WctLayout::FMD4MapBlocks() {
  bool stop = false;
  const u32 mode = FeatureMode();
  const u32 H = m_HeaderBlocks;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    auto& map = m_dwBlockMap[s];
    map.FillBytes(0xFF);
    const BadList list = BadList::Of(m_, s);
    bool failed = false;
    const auto fail = [&](const std::string& text) {
      if (FailSocket(s, text)) stop = true;
      failed = true;
    };
    const auto put = [&](u32 x, u64 p) {
      if (x >= map.size()) return;
      if (p >= m_.m_dev_blocks) {
        if (!failed)
          fail(hostif::Format("Not enough good blocks for the MTK layout on DUT%d \n", Dut(s)));
        return;
      }
      map[x] = static_cast<u32>(p);
    };
    const auto plain = [&](u32 lo, u32 hi, u32 gap) {
      for (u32 x = lo; x < hi && !failed; ++x) put(x, list.SkipUp(x - H + gap, 0));
    };
    u32 f = m_num_code_partitions;
    u32 end = m_FS_Start_L;
    if (mode == 3) {
      plain(H, m_FS_Start_L, 0);
    } else {
      const u32 first = mode == 2 ? 2 : 4;
      for (u32 i = first; i < m_num_code_partitions; ++i)
        if (m_dwPartitionMaxblocks[i] != 0) {
          f = i;
          break;
        }
      end = f == m_num_code_partitions ? m_FS_Start_L : m_dwPartitionStartBlock[f];
      if (mode == 2) {
        plain(H, end, 0);
      } else {
        const u32 p3 = std::clamp(m_dwPartitionStartBlock[3], H, std::max(H, end));
        plain(H, p3, 0);
        plain(p3, end, 5);
      }
      for (u32 i = f; i < m_num_code_partitions && !failed; ++i) {
        const u32 prev = i - 1;
        const u32 base = m_dwPartitionMaxblocks[prev]
                             ? M(s, m_dwPartitionStartBlock[prev])
                             : M(s, m_dwPartitionStartBlock[prev] + m_dwPartitionSize[prev] - 1);
        if (base == kNone) continue;  // the partition before it has no block of its own
        u64 p = u64{base} + (m_dwPartitionMaxblocks[prev] ? m_dwPartitionMaxblocks[prev] : 1);
        for (u32 k = 0; k < m_dwPartitionSize[i] && !failed; ++k) {
          p = list.NextGoodUp(p);
          put(m_dwPartitionStartBlock[i] + k, p);
          ++p;
        }
      }
    }
    if (failed || !m_HasFS) continue;
    const u32 c = f < m_num_code_partitions ? M(s, m_dwPartitionStartBlock[f])
                                            : (end > H ? M(s, end - 1) : 0);
    if (c > m_FS_Start_P) {
      if (FailSocket(s, hostif::Format("FS Image start after %d, on DUT%d, currently %d \n",
                                       AsInt(m_FS_Start_P), Dut(s), AsInt(M(s, end)))))
        stop = true;
      continue;
    }
    if (mode == 1) {
      // Each socket gets the check: none is left with a map that was never built.
      if (FailSocket(s, "Format 3 does not use FMD4x \n")) stop = true;
      continue;
    }
    // The regions of 256 blocks: bad blocks, capacity offsets, pattern blocks, data blocks.
    auto& bad = m_BadBlksInRegion[s];
    bad.assign(m_region_num, 0);
    std::vector<s64> cap(m_region_num);
    s64 sum = 0;
    for (u32 r = 0; r < m_region_num; ++r) {
      const u32 lo = m_FS_Start_P + kRegionBlocks * r;
      bad[r] = list.CountInRange(lo, lo + kRegionBlocks - 1);
      sum += s64{kRegionUsable} - bad[r];
      cap[r] = sum;
    }
    const u32 P = m_FS_Start_L + m_logical_blk_num;
    const auto pattern = [&](u32 r) {
      const u32 lo = m_FS_Start_P + kRegionBlocks * r;
      const u64 p = list.NextGoodUp(lo);
      if (p >= u64{lo} + kRegionBlocks) {
        fail(hostif::Format("FS region %d holds no good block on DUT%d \n", AsInt(r), Dut(s)));
        return;
      }
      put(P + r, p);
    };
    u32 prev = 0, d = 0;
    for (u32 k = 0; k < m_logical_blk_num && !failed; ++k) {
      const u32 v = m_mapTable[k];
      u32 R = 0;
      while (R < m_region_num && cap[R] <= v) ++R;
      if (R >= m_region_num || R < prev) {
        fail(hostif::Format("FS map table entry %d = %d fits no region on DUT%d \n", AsInt(k),
                            AsInt(v), Dut(s)));
        break;
      }
      if (R > prev) {
        d = 0;
        for (u32 r = prev + 1; r < R; ++r) pattern(r);
      }
      if (d == 0) pattern(R);
      ++d;
      const u32 lo = m_FS_Start_P + kRegionBlocks * R;
      const u64 p = list.SkipUp(lo + d, lo);
      if (p >= u64{lo} + kRegionBlocks) {
        fail(hostif::Format("FS map table entry %d = %d overfills region %d on DUT%d \n", AsInt(k),
                            AsInt(v), AsInt(R), Dut(s)));
        break;
      }
      put(m_FS_Start_L + k, p);
      prev = R;
    }
    for (u32 r = prev + 1; r < m_region_num && !failed; ++r) pattern(r);
  }
  return stop;
}

bool WctLayout::FMD5MapBlocks() {
  bool stop = false;
  const u32 H = m_HeaderBlocks;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    auto& map = m_dwBlockMap[s];
    auto& idxMap = m_dwBlockRemapIdx[s];
    map.FillBytes(0xFF);
    idxMap.FillBytes(0xFF);
    const BadList list = BadList::Of(m_, s);
    const auto give_up = [&](const std::string& text) {
      if (FailSocket(s, text)) stop = true;
    };
    bool failed = false;
    const u32 size0 = m_dwPartitionSize[0];
    for (u32 x = H; x < H + size0; ++x) {
      const u64 p = list.SkipUp(x - H, 0);
      if (p >= m_.m_dev_blocks) {
        give_up(hostif::Format("Not enough good blocks for the MTK layout on DUT%d \n", Dut(s)));
        failed = true;
        break;
      }
      map[x] = static_cast<u32>(p);
    }
    if (failed) continue;
    const u32 last0 = size0 ? map[H + size0 - 1] : kNone;
    u64 idx = 0;
    {
      const auto it = std::find(m_blkData.begin(), m_blkData.end(), last0);
      if (it == m_blkData.end()) {
        give_up(hostif::Format("Block data table holds no entry for block %d on DUT%d \n",
                               AsInt(last0), Dut(s)));
        continue;
      }
      idx = static_cast<u64>(it - m_blkData.begin()) + 1;
    }
    for (u32 i = 1; i < m_num_code_partitions && !failed; ++i) {
      const u32 prev = i - 1;
      if (i > 1 && m_dwPartitionMaxblocks[prev] != 0)
        idx = u64{M(s, m_dwPartitionStartBlock[prev])} + m_dwPartitionMaxblocks[prev];
      if (u64{m_dwPartitionStartBlock[prev]} + m_dwPartitionSize[prev] ==
          m_dwPartitionStartBlock[3])
        idx += 5;
      const u32 start = m_dwPartitionStartBlock[i];
      const u32 size = m_dwPartitionSize[i];
      for (u32 x = start; x < start + size; ++x) {
        while (idx < m_blkData.size() && list.Contains(m_blkData[idx])) ++idx;
        if (idx >= m_blkData.size()) {
          give_up(hostif::Format("Block data table runs out in partition %d on DUT%d \n", AsInt(i),
                                 Dut(s)));
          failed = true;
          break;
        }
        if (m_blkData[idx] >= m_.m_dev_blocks)
          Fail553(hostif::Format("Block data table entry %u = %u names a block beyond the device",
                                 static_cast<u32>(idx), m_blkData[idx]));
        map[x] = m_blkData[idx];
        idxMap[x] = static_cast<u32>(idx);
        ++idx;
      }
      // V306: a partition with attribute 0x40 starts on its second block; its first block's
      // values go to its last block.
      if (!failed && v306_ && (m_dwPartitionAttribute[i] & 0x40) && size > 1) {
        const u32 m0 = map[start], i0 = idxMap[start];
        for (u32 x = start; x + 1 < start + size; ++x) {
          map[x] = map[x + 1];
          idxMap[x] = idxMap[x + 1];
        }
        map[start + size - 1] = m0;
        idxMap[start + size - 1] = i0;
      }
    }
    if (failed || !m_HasFS) continue;
    if (MapFmd5Regions(s, stop)) {
      // A socket failed in its file system keeps no part of its map.
      map.FillBytes(0xFF);
      idxMap.FillBytes(0xFF);
    }
  }
  return stop;
}

bool WctLayout::MapFmd5Regions(u32 s, bool& stop) {
  auto& map = m_dwBlockMap[s];
  const BadList list = BadList::Of(m_, s);
  if (!v306_) m_RemapRecords[s].FillBytes(0xFF);
  m_records[s] = 0;
  for (u32 rg = 0; rg < m_regions.size(); ++rg) {
    const Region& r = m_regions[rg];
    std::vector<u32> rvd(r.groups, r.rvd);
    for (u32 j = 0; j < r.data; ++j) {
      const u32 g = r.table[j] & 0xFF;
      u32 p = r.table[j] >> 8;
      while (list.Contains(p)) {
        u32 k = rvd[g];
        while (k < r.phys && (r.table[k] & 0xFF) != g) ++k;
        if (k >= r.phys) {
          if (FailSocket(s, hostif::Format("Found too many bad blocks on DUT%d, Can not allocate "
                                           "FS remap block \n",
                                           Dut(s))))
            stop = true;
          return true;
        }
        p = r.table[k] >> 8;
        const u32 row = k / r.groups;
        if (m_records[s] < m_.m_blk_bad_max) {
          u8* rec = m_RemapRecords[s].get() + kRecordBytes * m_records[s];
          rec[0] = static_cast<u8>(rg);
          store_le16(rec + 1, static_cast<u16>(j));
          rec[3] = static_cast<u8>(g);
          store_le16(rec + 4, static_cast<u16>(row + 1));
          store_le16(rec + 6, static_cast<u16>(row));
          ++m_records[s];
        }
        // The next search starts after the entry given out, so no entry is given twice.
        rvd[g] = k + 1;
      }
      map[r.MapBlock() + 1 + j] = p;
      if (j == 0 && r.disk == 0 && p < m_FS_Start_P &&
          FailSocket(s, hostif::Format("FS Image start after %d, on DUT%d, currently %d \n",
                                       AsInt(m_FS_Start_P), Dut(s), AsInt(p))))
        stop = true;
    }
    u32 k = r.phys;
    bool found = false;
    while (k > 0 && k - 1 > rvd[0]) {
      --k;
      if ((r.table[k] & 0xFF) == 0 && !list.Contains(r.table[k] >> 8)) {
        found = true;
        break;
      }
    }
    if (!found) {
      if (FailSocket(s, hostif::Format("Found too many bad blocks on DUT%d, Can not allocate FS "
                                       "remap block \n",
                                       Dut(s))))
        stop = true;
      return true;
    }
    map[r.MapBlock()] = r.table[k] >> 8;
  }
  return false;
}

// ---- the ex-header ---------------------------------------------------------------------------

void WctLayout::GetExtBlkData(u8* dest) const {
  const u32 main = m_.m_mainarea_sz_bytes;
  const u32 page = m_ex_addr / main;
  const u32 pos = m_ex_addr % main;
  const u64 block = u64{m_ex_header0} * m_.m_pages_per_block * m_.m_page_sz_bytes;
  const u32 firstPart = std::min(kExHeaderBytes, main - pos);
  ReadRaw(block + u64{page} * m_.m_page_sz_bytes + pos, dest, firstPart, "The ex-header");
  if (firstPart < kExHeaderBytes)
    ReadRaw(block + u64{page + 1} * m_.m_page_sz_bytes, dest + firstPart,
            kExHeaderBytes - firstPart, "The ex-header");
  // The copy is kept as the patched pages see their data: in bus-word order.
  if (m_.m_dev_word_size == 2) SwapPairs(dest, kExHeaderBytes);
}

void WctLayout::PatchExHeader(u8* buf, u32 s) const {
  const u32 i0 = m_ex_header0 == 0 ? 0 : m_dwPartitionStartBlock[1];
  const u64 last = u64{m_dwPartitionStartBlock[1]} + m_dwPartitionSize[1] - 1;
  for (u32 k = 0; k < 10 && i0 + u64{k} <= last; ++k) store_le32(buf + 0x20 + 8 * k, M(s, i0 + k));
  store_le32(buf + 0x6C, M(s, static_cast<u32>(last)));
}

void WctLayout::MakeExHeaderPage() {
  for (u32 s = 0; s < kMaxSockets; ++s) {
    GetExtBlkData(m_ExHeaderData[s].data());
    PatchExHeader(m_ExHeaderData[s].data(), s);
  }
}

// ---- pages -----------------------------------------------------------------------------------

bool WctLayout::UImageLast() const {
  return (m_dwPartitionAttribute[m_num_code_partitions - 1] & 0x10) != 0;
}

bool WctLayout::BImageLast() const {
  return (m_dwPartitionAttribute[m_num_code_partitions - 1] & 0x80) != 0;
}

void WctLayout::SpareValues(u8* page, bool special, u32 value) const {
  const u32 main = m_.m_mainarea_sz_bytes;
  u8* spare = page + main;
  const bool large = main == 2048;
  const u32 sectors = large ? 4 : 1;
  if (m_ECCVersion == 2) {
    for (u32 i = 0; i < sectors; ++i) {
      u8* c = spare + (large ? 16 * i : 0);
      make_ecc_256_ECC2(c + 8, page + 512 * i);
      make_ecc_256_ECC2(c + 11, page + 512 * i + 256);
      if (special) make_ecc_8_ECC2(c + 14, c);
    }
    return;
  }
  for (u32 i = 0; i < sectors; ++i) {
    const u32 at = special ? (large ? 8 + 16 * i : 0) : (large ? 44 + 4 * i : 8);
    GetECCVal(page + 512 * i, spare + at);
  }
  if (special) {
    if (!Fmd5()) store_le32(spare + (large ? 4 : 12), value);
    return;
  }
  const u32 bytes = m_.m_spare_sz_bytes;
  store_le16(spare + bytes - 2, MtkSpareSum(spare, bytes / 2 - 1));
}

void WctLayout::BootPage(u32 s, u8* buf) const {
  u32 fold = 0;
  if (FeatureMode() == 1) {
    std::array<u8, kExHeaderBytes> ex{};
    const u8* src = m_ExHeaderData[s].data();
    if (v306_) {
      ex.fill(0xFF);
      GetExtBlkData(ex.data());
      PatchExHeader(ex.data(), s);
      src = ex.data();
    }
    for (u32 w = 0; w < kExHeaderBytes / 4; ++w) fold ^= load_le32(src + 4 * w);
  }
  const u32 H = m_HeaderBlocks;
  for (u32 g = 0; g < 8; ++g) {
    u8* rec = buf + 64 * g;
    if (FeatureMode() == 1) store_le32(rec + 24, load_le32(rec + 24) ^ fold);
    for (u32 j = 1; j <= 6; ++j) {
      const u64 x = u64{H} + j;
      const u32 v = x < m_dwPartitionStartBlock[1] && x < m_dwBlockMap[s].size()
                        ? m_dwBlockMap[s][static_cast<u32>(x)]
                        : 0;
      store_le16(rec + 50 + 2 * (j - 1), static_cast<u16>(v));
    }
  }
}

bool WctLayout::ExHeaderPage(u32 s, u32 page, u8* buf) const {
  const u32 main = m_.m_mainarea_sz_bytes;
  const u32 pos = m_ex_addr % main;
  const u32 first = m_ex_addr / main;
  const bool crosses = pos + kExHeaderBytes > main;
  const u32 second = v306_ ? first + (crosses ? 1 : 0) : (m_ex_addr + kExHeaderBytes) / main;
  if (page != first && page != second) return false;
  const u32 head = std::min(kExHeaderBytes, main - pos);
  if (!v306_) {
    const u8* ex = m_ExHeaderData[s].data();
    if (first == second)
      std::memcpy(buf + pos, ex, kExHeaderBytes);
    else if (page == first)
      std::memcpy(buf + pos, ex, head);
    else
      std::memcpy(buf, ex + head, kExHeaderBytes - head);
    return true;
  }
  // V306: the ex-header is patched where it lies in the image pages.
  if (!crosses) {
    PatchExHeader(buf + pos, s);
    return true;
  }
  std::array<u8, kExHeaderBytes> ex = m_ExHeaderBuf;
  if (page == first) {
    std::memcpy(ex.data(), buf + pos, head);
    PatchExHeader(ex.data(), s);
    std::memcpy(buf + pos, ex.data(), head);
  } else {
    std::memcpy(ex.data() + head, buf, kExHeaderBytes - head);
    PatchExHeader(ex.data(), s);
    std::memcpy(buf, ex.data() + head, kExHeaderBytes - head);
  }
  return true;
}

void WctLayout::MakeListHeaderPage(u8* buf) const {
  std::memcpy(buf, kListHeader, sizeof kListHeader - 1);
}

void WctLayout::MakeSpacePage(u8* buf, u32 s) const {
  const u32 mode = FeatureMode();
  const u32 first = mode == 2 ? 2 : 3;
  const u32 last = first + 13;
  const u32 n = m_num_code_partitions;
  u32 limit = n;
  u32 count = n - first;
  const bool shortened = mode == 1 && (v306_ ? BImageLast() : UImageLast());
  if (shortened) {
    --limit;
    --count;
  }
  const bool uInside =
      v306_ && mode == 1 && m_UImageIndex > 0 && static_cast<u32>(m_UImageIndex) < limit;
  if (uInside) --count;
  store_le32(buf + 4, count);
  const auto span = [&](u32 i, u8* at) {
    store_le32(at, M(s, m_dwPartitionStartBlock[i]));
    store_le32(at + 4, M(s, m_dwPartitionStartBlock[i] + m_dwPartitionSize[i] - 1));
  };
  u8* at = buf + 8;
  for (u32 i = first; i <= last; ++i) {
    if (i - first == 10) {
      std::memset(at, 0xFF, 16);
      if (!v306_) {
        if (UImageLast()) span(n - 1, at);
      } else {
        if (uInside) span(static_cast<u32>(m_UImageIndex), at);
        if (BImageLast()) span(n - 1, at + 8);
      }
      at += 16;
    }
    if (i < limit && !(uInside && i == static_cast<u32>(m_UImageIndex))) {
      span(i, at);
      const u32 third = m_dwPartitionMaxblocks[i]
                            ? M(s, m_dwPartitionStartBlock[i]) + m_dwPartitionMaxblocks[i] - 1
                            : load_le32(at + 4);
      store_le32(at + 8, third);
    } else {
      std::memset(at, 0, 12);
    }
    at += 12;
  }
  std::memset(buf + 192, 0, 76);
  u32 sum = 0;
  for (u32 w = 0; w < 67; ++w) sum += load_le32(buf + 4 * w);
  store_le32(buf + 268, sum);
}

void WctLayout::MakeListPage(u8* buf, u32 s) const {
  const u32 mode = FeatureMode();
  const u32 n = m_num_code_partitions;
  const u32 first = mode == 3 ? 1 : 2;
  const u32 last = mode == 3 ? 10 : 11;
  u32 tail = mode == 3 ? n - 1 : n - 2;
  u32 limit = n;
  if (mode == 1 && (v306_ ? BImageLast() : UImageLast())) {
    limit = n - 1;
    --tail;
  }
  const bool uInside =
      v306_ && mode == 1 && m_UImageIndex > 0 && static_cast<u32>(m_UImageIndex) < limit;
  if (uInside) --tail;
  for (u32 i = first; i <= last; ++i) {
    if (uInside && i == static_cast<u32>(m_UImageIndex)) continue;
    u8* rec = buf + 16 * (i - first);
    const bool blank = i >= limit || (mode == 1 && i == first);
    store_le32(rec + 8, blank ? 0 : M(s, m_dwPartitionStartBlock[i]));
    const u32 a = i < kParts ? m_dwPartitionAttribute[i] : 0;
    if (a & 1)
      std::memcpy(rec + 12, "ENFB", 4);
    else if (a & 2)
      std::memcpy(rec + 12, "RESB", 4);
    if ((a & 8) && i < limit) store_le32(buf + 8, M(s, m_dwPartitionStartBlock[i]));
  }
  store_le32(buf + 160, tail);
}

bool WctLayout::BlockTablePage(u32 s, u32 i, u32 page, u8* buf) const {
  u32 p = page;
  if (FeatureMode() == 1 && (m_dwPartitionAttribute[i] & 0x20)) {
    if (page == 0) return false;
    p = page - 1;
  }
  const u32 n = m_.m_mainarea_sz_bytes / 4;
  const u64 lo = u64{p} * n;
  const u32 size = m_dwPartitionSize[i];
  if (lo > size) return false;
  const u64 count = std::min<u64>(n, size - lo);
  for (u64 j = 0; j < count; ++j)
    store_le32(buf + 4 * j, M(s, static_cast<u32>(lo + m_dwPartitionStartBlock[i] + 1 + j)));
  return true;
}

void WctLayout::MakeMappingTablePage(u8* buf, u32 s, u32 page, u32 region) const {
  const u32 main = m_.m_mainarea_sz_bytes;
  const u64 lo = u64{page} * main;
  const u64 hi = lo + main;
  const u64 T = m_logical_remap_blk[region].mapping_table_size;
  const u32 made = std::min(m_records[s], m_.m_bb_count[s]);
  for (u32 k = 0; k < made; ++k) {
    const u8* rec = m_RemapRecords[s].get() + kRecordBytes * k;
    if (rec[0] != region) continue;
    const u64 index = load_le16(rec + 1);
    const u32 group = rec[3];
    const u16 row1 = load_le16(rec + 4);
    const u16 row = load_le16(rec + 6);
    // Only bytes inside the page's data area are written.
    if (lo <= 2 * index && 2 * index < hi && 2 * index - lo + 2 <= main)
      store_le16(buf + (2 * index - lo), row);
    if (T >= 16 && lo <= T - 16 && T - 16 < hi) {
      const u64 at = T - 16 - lo + 2 * u64{group};
      if (at + 2 <= main) store_le16(buf + at, row1);
    }
  }
}

void WctLayout::PageData(u32 blk, u32 page, BadBlockMgr::DATA_MODE_E& mode, u8** data) {
  const u32 fm = FeatureMode();
  const auto P = [this](u32 i) { return m_dwPartitionStartBlock[i]; };
  // What the page is: 0 none, else a builder that patches socket s's copy.
  enum Kind { kNoPage, kBoot, kListHeader, kSpace, kList, kEx, kTable, kMapping, kPattern };
  Kind kind = kNoPage;
  u32 which = 0;
  if (blk == m_HeaderBlocks && page == 0) {
    kind = kBoot;
  } else if (blk < m_FS_Start_L) {
    u32 from = 0;
    if (fm == 3) {
      from = 2;
      if (blk == P(1) && page == m_.m_pages_per_block - 1) kind = kList;
    } else if (fm == 2) {
      from = 3;
      if (blk == P(1) && page <= 2) kind = page == 0 ? kListHeader : page == 1 ? kSpace : kList;
    } else if (fm == 1) {
      from = 4;
      if (blk == m_ex_header0 || blk == m_ex_header1)
        kind = kEx;
      else if (blk == P(2) && page <= 2)
        kind = page == 0 ? kListHeader : page == 1 ? kSpace : kList;
    }
    if (kind == kNoPage && from != 0) {
      for (u32 i = from; i < m_num_code_partitions; ++i) {
        const u32 a = m_dwPartitionAttribute[i];
        const bool table = (a & 1) || (v306_ && fm == 1 && (a & 0x40));
        if (!table || P(i) != blk) continue;
        kind = kTable;
        which = i;
        break;
      }
    }
  } else if (m_HasFS) {
    if (Fmd5()) {
      for (u32 r = 0; r < m_logical_remap_blk.size(); ++r) {
        if (m_logical_remap_blk[r].log_blk_num != blk) continue;
        if (u64{page} * m_.m_mainarea_sz_bytes < m_logical_remap_blk[r].mapping_table_size) {
          kind = kMapping;
          which = r;
        }
        break;
      }
    } else {
      const u32 B = m_FS_Start_L + m_logical_blk_num;
      if (page == 0 && blk >= B && blk - B < m_region_num) {
        kind = kPattern;
        which = blk - B;
      }
    }
  }
  if (kind == kNoPage) return;

  const u32 bytes = m_.m_page_sz_bytes;
  u8* built[kMaxSockets] = {};
  for (u32 s = 0; s < kMaxSockets; ++s) {
    u8* buf = m_PageBuf[s].get();
    if (!buf || (!data[s] && kind != kPattern)) return;
    m_PageBuf[s].FillBytes(0xFF);
    if (kind == kPattern)
      std::memcpy(buf, m_pattern_data.data(), bytes);
    else
      std::memcpy(buf, data[s], bytes);
    if (m_.m_dev_word_size == 2) SwapPairs(buf, bytes);
    switch (kind) {
      case kBoot:
        BootPage(s, buf);
        SpareValues(buf, false, 0);
        break;
      case kListHeader:
        MakeListHeaderPage(buf);  // the image's spare stays
        break;
      case kSpace:
        MakeSpacePage(buf, s);
        SpareValues(buf, false, 0);
        break;
      case kList:
        MakeListPage(buf, s);
        SpareValues(buf, false, 0);
        break;
      case kEx:
        if (!ExHeaderPage(s, page, buf)) return;
        SpareValues(buf, false, 0);
        break;
      case kTable:
        if (!BlockTablePage(s, which, page, buf)) return;
        SpareValues(buf, false, 0);
        break;
      case kMapping:
        MakeMappingTablePage(buf, s, page, which);
        SpareValues(buf, true, 0);
        break;
      case kPattern: {
        const u32 v = (which < m_BadBlksInRegion[s].size() ? m_BadBlksInRegion[s][which] : 0) + 12;
        store_le32(buf + 64, v);
        store_le32(buf + 320, v);
        SpareValues(buf, true, v);
        break;
      }
      case kNoPage:
        break;
    }
    if (m_.m_dev_word_size == 2) SwapPairs(buf, bytes);
    built[s] = buf;
  }
  for (u32 s = 0; s < kMaxSockets; ++s) data[s] = built[s];
  mode = BadBlockMgr::per_socket;
}

}  // namespace bbm::kit
