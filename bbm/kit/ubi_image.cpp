#include "bbm/kit/ubi_image.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "bbm/ecc/crc32_ubi.h"
#include "bbm/kit/bad_list.h"
#include "bbm/kit/image_read.h"
#include "bbm/kit/raise.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"
#include "hw/lm_phapi.h"

namespace bbm::kit {

namespace {

constexpr u32 kNone = 0xFFFFFFFFu;

[[noreturn]] void ImageError(const BadBlockMgr& m, u32 line, const char* file,
                             const std::string& text) {
  RaiseFor(m, 553, line, file, text.c_str());
}

bool Overlap(u64 a0, u64 a1, u64 b0, u64 b1) { return a0 < b1 && b0 < a1; }

void Select(FlashProgAPI* api, u64 from, u64 to, u32 value) {
  for (u64 b = from; b < to; ++b) api->BlockSelect(1, static_cast<u32>(b), value);
  api->BlockSelectDone();
}

}  // namespace

void SpreadToSockets(BadBlockMgr::DATA_MODE_E& mode, u8** data) {
  if (mode == BadBlockMgr::common)
    for (u32 s = 1; s < kMaxSockets; ++s) data[s] = data[0];
  mode = BadBlockMgr::per_socket;
}

void UbiImageTable::Read(BadBlockMgr& m, const char* file) {
  u8 count[4];
  u8 table[kTableBytes];
  u8 flags[kMaxPartitions];
  if (!ReadImage(m, kCountOffset, count, sizeof count) ||
      !ReadImage(m, kTableOffset, table, sizeof table) ||
      !ReadImage(m, kFlagsOffset, flags, sizeof flags))
    ImageError(m, __LINE__, file, "ImageBufGet failed");
  if (m.m_dev_word_size == 2)
    for (u32 i = 0; i + 1 < kTableBytes; i += 2) std::swap(table[i], table[i + 1]);
  m_num_partitions = load_le32(count);
  if (m_num_partitions > kMaxPartitions)
    ImageError(m, __LINE__, file,
               hostif::Format("Image Error: Number of Partitions = %u exceeds the %u partitions "
                              "supported.",
                              m_num_partitions, kMaxPartitions));
  m_partitions = {};
  m_Blank_info = {};
  IsUBIFS = {};
  m_hdr_blks = 1;
  m_used = 0;
  u64 total = m_hdr_blks;
  for (u32 i = 0; i < m_num_partitions; ++i) {
    const u8* e = table + 16 * i;
    const UbiPartition p{load_le32(e), load_le32(e + 4), load_le32(e + 8), load_le32(e + 12)};
    if (p.LSize == 0) break;
    if (p.PSize < p.LSize)
      ImageError(m, __LINE__, file,
                 hostif::Format("Image Error: Partition %u PSize %u is below its LSize %u.", i,
                                p.PSize, p.LSize));
    if (u64{p.PStart} + p.PSize > m.m_dev_blocks)
      ImageError(m, __LINE__, file,
                 hostif::Format("Image Error: Partition %u PStart %u + PSize %u exceeds the "
                                "device's %u blocks.",
                                i, p.PStart, p.PSize, m.m_dev_blocks));
    if (u64{p.LStart} + m_hdr_blks + p.LSize > m.m_img_blocks)
      ImageError(m, __LINE__, file,
                 hostif::Format("Image Error: Partition %u LStart %u + LSize %u exceeds the "
                                "image's %u blocks.",
                                i, p.LStart, p.LSize, m.m_img_blocks));
    m_partitions[i] = p;
    IsUBIFS[i] = flags[i];
    total += p.LSize;
    m_used = i + 1;
  }
  if (m_num_partitions == 0)
    ImageError(m, __LINE__, file, "Image Error: Number of Partitions set to 0.");
  // The data ranges tile the blocks after the header block; the physical ranges are disjoint,
  // so that no logical block is mapped twice and no device block receives two image blocks.
  for (u32 i = 0; i < m_used; ++i) {
    const UbiPartition& p = m_partitions[i];
    if (u64{p.LStart} + m_hdr_blks + p.LSize > total)
      ImageError(m, __LINE__, file,
                 hostif::Format("Image Error: Partition %u LStart %u + LSize %u runs past the "
                                "partitions' data of %u blocks.",
                                i, p.LStart, p.LSize, static_cast<u32>(total - m_hdr_blks)));
    for (u32 j = 0; j < i; ++j) {
      const UbiPartition& q = m_partitions[j];
      if (Overlap(p.LStart, u64{p.LStart} + p.LSize, q.LStart, u64{q.LStart} + q.LSize) ||
          Overlap(p.PStart, u64{p.PStart} + p.PSize, q.PStart, u64{q.PStart} + q.PSize))
        ImageError(m, __LINE__, file,
                   hostif::Format("Image Error: Partition %u overlaps partition %u.", i, j));
    }
  }
  m_tot_img_blks = m_tot_real_img_blks = static_cast<u32>(total);
}

bool UbiImageTable::SelectBlocks(BadBlockMgr& m, const UbiSelectRules& rules, const char* file) {
  FlashProgAPI* api = m.m_api_p;
  const u32 img = m.m_img_blocks;
  Select(api, 0, std::min(rules.headerBlocksOff, img), 0);
  bool cut = false;
  u64 tot = m_tot_img_blks;
  for (u32 i = 0; i < m_used; ++i) {
    if (!IsUbi(i)) continue;
    const UbiPartition& p = m_partitions[i];
    Select(api, u64{p.LStart} + m_hdr_blks, u64{p.LStart} + m_hdr_blks + p.LSize, 1);
    const u64 st = tot;
    u64 end = st + (p.PSize - p.LSize);
    if (rules.cutAtImageEnd && end > img) {
      cut = true;
      Select(api, 0, 1, 1);
      end = img;
    }
    if (st >= img) ExcErrorMsg(32, __LINE__, file, "assert failed: dwSt < m_img_blocks");
    if (!rules.cutAtImageEnd && end >= img)
      ExcErrorMsg(32, __LINE__, file, "assert failed: dwEnd < m_img_blocks");
    m_Blank_info[i] = {static_cast<u32>(st), static_cast<u32>(end)};
    Select(api, st, end, 1);
    tot += p.PSize - p.LSize;
  }
  // Past a cut the total runs beyond the image; the tail then holds nothing.
  m_tot_img_blks = static_cast<u32>(std::min<u64>(tot, 0xFFFFFFFFu));
  if (rules.deselectTail) Select(api, std::min<u64>(tot, img), img, 0);
  return cut;
}

bool UbiImageTable::MapBlocks(const BadBlockMgr& m, PerSocket<BlockMap>& maps,
                              const char* shortText, const char* file) const {
  const u32 dev = m.m_dev_blocks;
  bool stop = false;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    BlockMap& map = maps[s];
    if (map.empty()) continue;
    map.FillBytes(0xFF);
    const BadList bad = BadList::Of(m, s);
    const auto set = [&](u64 logical, u64 phys) {
      if (logical < map.size() && phys < dev)
        map[static_cast<u32>(logical)] = static_cast<u32>(phys);
    };
    for (u32 i = 0; i < m_used; ++i) {
      const UbiPartition& p = m_partitions[i];
      const u32 count = p.PSize ? bad.CountInRange(p.PStart, p.PStart + p.PSize - 1) : 0;
      if (p.PSize - p.LSize < count) {
        m.m_api_p->LogWrite(hostif::Format(shortText, i, SktNumber(s)).c_str());
        if (SocketFailStops(m.m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1)) stop = true;
      }
      const u64 log_block = u64{p.LStart} + m_hdr_blks;
      const u64 log_end = log_block + p.LSize;
      if (log_end >= dev) ExcErrorMsg(32, __LINE__, file, "assert failed: endPart<m_dev_blocks");
      // The data in the good blocks from PStart on, with no bound at the range's end (a socket
      // short of good blocks has been failed above); nothing past the device.
      u64 cursor = p.PStart;
      for (u64 l = log_block; l < log_end; ++l, ++cursor) {
        cursor = bad.NextGoodUp(cursor);
        set(l, cursor);
      }
    }
    for (u32 i = 0; i < m_used; ++i) {
      if (!IsUbi(i)) continue;
      const UbiPartition& p = m_partitions[i];
      const u64 range_end = u64{p.PStart} + p.PSize;
      for (u32 j = 0; j < p.PSize - p.LSize; ++j) {
        const u64 phys = bad.SkipUp(p.PStart + p.LSize + j, p.PStart);
        if (phys < range_end) set(u64{m_Blank_info[i].start} + j, phys);
      }
    }
  }
  return stop;
}

bool UbiImageTable::ServeBlankUbi(u32 block, u32 page, BadBlockMgr::DATA_MODE_E& mode, u8** data,
                                  const PerSocket<BlockMap>& maps, const u8* const* header,
                                  u32 pageBytes) {
  const auto blank = [&] {
    const u8* d = data[0];
    return d && d[0] == 0xFF && std::memcmp(d, d + 1, pageBytes - 1) == 0;
  };
  const auto withhold = [&] {
    for (u32 s = 0; s < kMaxSockets; ++s) {
      if (block < maps[s].size() && maps[s][block] != kNone) continue;
      SpreadToSockets(mode, data);
      data[s] = nullptr;
    }
  };
  if (block < m_tot_real_img_blks) {
    for (u32 i = 0; i < m_used; ++i) {
      const UbiPartition& p = m_partitions[i];
      const u64 first = u64{p.LStart} + m_hdr_blks;
      if (!IsUbi(i) || block < first || block >= first + p.LSize) continue;
      if (currentblocknum != block) blankdatacheck = currentblocknum = 0;
      if (page == 0 && blank()) {
        data[0] = const_cast<u8*>(header[i]);
        blankdatacheck = 1;
        currentblocknum = block;
      } else if (blankdatacheck == 1 && currentblocknum == block && page != 0) {
        data[0] = nullptr;
      }
      withhold();
      return true;
    }
    return false;
  }
  if (block > m_tot_img_blks) return false;
  for (u32 i = 0; i < m_used; ++i) {
    if (!IsUbi(i) || block < m_Blank_info[i].start || block >= m_Blank_info[i].end) continue;
    if (page == 0 && blank()) {
      data[0] = const_cast<u8*>(header[i]);
      withhold();
    } else {
      data[0] = nullptr;
      mode = BadBlockMgr::common;
    }
    return true;
  }
  return false;
}

bool UbiImageTable::ServeBlankRange(u32 block, u32 page, BadBlockMgr::DATA_MODE_E& mode, u8** data,
                                    const PerSocket<BlockMap>& maps,
                                    const u8* const* header) const {
  for (u32 i = 0; i < m_used; ++i) {
    if (!IsUbi(i) || block < m_Blank_info[i].start || block >= m_Blank_info[i].end) continue;
    ServeHeaderPage(header[i], block, page, mode, data, maps);
    return true;
  }
  return false;
}

void ServeHeaderPage(const u8* header, u32 block, u32 page, BadBlockMgr::DATA_MODE_E& mode,
                     u8** data, const PerSocket<BlockMap>& maps) {
  if (page != 0) {
    mode = BadBlockMgr::common;
    data[0] = nullptr;
    return;
  }
  mode = BadBlockMgr::per_socket;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    const bool mapped = block < maps[s].size() && maps[s][block] != kNone;
    data[s] = mapped ? const_cast<u8*>(header) : nullptr;
  }
}

void WriteUbiEcHeader(u8* page, const u8* seq, bool littleEndianWords) {
  u8 h[64] = {};
  store_be32(h, 0x55424923u);
  h[4] = 1;
  store_be32(h + 16, 2048);
  store_be32(h + 20, 4096);
  for (u32 k = 0; k < 4; ++k) h[24 + k] = littleEndianWords ? seq[3 - k] : seq[k];
  store_be32(h + 60, ecc::UbiCrc32(h, 60));
  if (littleEndianWords)
    for (u32 w = 0; w < 64; w += 4) {
      std::swap(h[w], h[w + 3]);
      std::swap(h[w + 1], h[w + 2]);
    }
  std::memcpy(page, h, sizeof h);
}

}  // namespace bbm::kit
