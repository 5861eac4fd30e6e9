#include "bbm/schemes/BBMgr_Mixed_MM2012.h"

#include <algorithm>
#include <cstring>

#include "bbm/kit/bad_list.h"
#include "bbm/kit/block_select.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"

namespace {

constexpr u32 kNone = 0xFFFFFFFFu;
constexpr u32 kEndOfList = 0xFFFFFFFFu;
constexpr u32 kRawBlocks = 3;
constexpr u32 kDescRaw = 400;
constexpr u32 kDescRscCount = 416;
constexpr u32 kDescRsc = 420;
constexpr u32 kDescRscBytes = 32;
constexpr u32 kDescInstance = 200;
constexpr u32 kDescImage = 100;
constexpr u32 kDescImageBytes = 24;
constexpr u32 kDescSignature = 2044;

// The type of an attribute by its top byte, and the type's first code.
enum class Type { kNone, kBoot, kRaw, kRsc, kRscExtra, kInstance, kImage };
struct TypeRange {
  Type type;
  u32 first, last;
};
constexpr TypeRange kTypes[] = {{Type::kBoot, 0x20, 0x2F},     {Type::kRaw, 0x30, 0x30},
                                {Type::kRsc, 0x40, 0x6F},      {Type::kRscExtra, 0x70, 0x9F},
                                {Type::kInstance, 0xA0, 0xAF}, {Type::kImage, 0xB0, 0xBF}};

const TypeRange* TypeOf(u32 attr) {
  const u32 top = attr >> 24;
  for (const TypeRange& t : kTypes)
    if (top >= t.first && top <= t.last) return &t;
  return nullptr;
}

void Put32(u8* p, u32 v) {
  for (u32 i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (8 * i));
}

u32 CeilDiv(u64 a, u32 b) {
  return b ? static_cast<u32>(std::min<u64>((a + b - 1) / b, kNone)) : 0;
}

// Boot loader header words 8, 9 and 14 to 19 by header version.
constexpr u32 kVersionWords[3][8] = {
    {0x0104886C, 0x700, 0x1F20011F, 0x02F25F13, 0xC621, 0x759, 0x10912A0A, 0x90005},
    {0x0104886C, 0x700, 0x1F300016, 0x03F27F13, 0x1C621, 0x7DF, 0x10912A0A, 0x90005},
    {0x01080840, 0x200, 0x1F200119, 0x02F24F22, 0xC621, 0x759, 0x0A492189, 0x70004}};

}  // namespace

u32 BBMgr_Mixed_MM2012::NumBlocksProgGet() {
  return std::min(m_img_blocks, m_dev_blocks - m_num_reserved_blks);
}

void BBMgr_Mixed_MM2012::ReadPartitions() {
  std::vector<u32> attrs(kPartitions);
  for (u32 n = 1; n <= kPartitions; ++n) {
    const std::string key = hostif::Format("MM2012 Partition %d Attribute", static_cast<int>(n));
    SFValueGetPrivate(key.c_str(), &attrs[n - 1], __LINE__, kSchemeFile);
  }
  u32 counts[7] = {};
  for (u32 a : attrs)
    if (const TypeRange* t = TypeOf(a)) ++counts[static_cast<int>(t->type)];
  m_bootLoaders.assign(counts[static_cast<int>(Type::kBoot)], Part{});
  m_rsc.assign(counts[static_cast<int>(Type::kRsc)], Part{});
  m_rscExtra.assign(kRscExtras, Part{});
  m_instances.assign(counts[static_cast<int>(Type::kInstance)], Part{});
  m_instImages.assign(counts[static_cast<int>(Type::kImage)], Part{});

  auto refuse = [&](u32 n, const char* why) {
    const std::string key = n ? hostif::Format("MM2012 Partition %d Attribute", static_cast<int>(n))
                              : std::string("MM2012 Partition Attributes");
    Raise(553, __LINE__, kSchemeFile, (key + ": " + why).c_str());
  };
  bool raw = false;
  u32 rawN = 0;
  std::vector<u32> rscN(m_rsc.size()), instN(m_instances.size());  // partition numbers
  for (u32 n = 1; n <= kPartitions; ++n) {
    const u32 a = attrs[n - 1];
    if (a == kEndOfList) break;
    const TypeRange* t = TypeOf(a);
    if (!t) continue;
    const u32 index = (a >> 24) - t->first;
    auto key = [&](const char* field) {
      u32 v = 0;
      const std::string k = hostif::Format("MM2012 Partition %d %s", static_cast<int>(n), field);
      SFValueGetPrivate(k.c_str(), &v, __LINE__, kSchemeFile);
      return v;
    };
    if (t->type == Type::kRaw) {
      m_dwRawStartBlk = key("StartBlk");
      if (m_dwRawStartBlk > m_dev_blocks)
        Raise(553, __LINE__, kSchemeFile, "Partition RAW start block over the device size\n");
      for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
        m_startRaw[s] = m_dwRawStartBlk;
        m_endRaw[s] = m_dwRawStartBlk + 2;
      }
      raw = true;
      rawN = n;
      continue;
    }
    std::vector<Part>& v = t->type == Type::kBoot       ? m_bootLoaders
                           : t->type == Type::kRsc      ? m_rsc
                           : t->type == Type::kRscExtra ? m_rscExtra
                           : t->type == Type::kInstance ? m_instances
                                                        : m_instImages;
    if (index >= v.size()) refuse(n, "type index past the partitions of its type");
    if (t->type == Type::kRsc) rscN[index] = n;
    if (t->type == Type::kInstance) instN[index] = n;
    Part& p = v[index];
    p.start_blk = key("StartBlk");
    p.start_page = key("StartPage");
    p.size_byte = key("SizeByte");
    if (t->type == Type::kRscExtra) continue;
    if (p.start_blk > m_dev_blocks)
      Raise(553, __LINE__, kSchemeFile,
            t->type == Type::kRsc ? "Partition RSC start block over the device size\n"
                                  : "Partition start block over the device size\n");
    p.pages = CeilDiv(p.size_byte, m_mainarea_sz_bytes);
    p.end_blk = static_cast<u32>(
        std::min<u64>(u64{p.start_blk} + CeilDiv(p.pages, m_pages_per_block), kNone));
    if (t->type == Type::kRsc) p.attr = a & 0x00FFFFFFu;
  }
  // What the maps and the descriptor page index: three boot copies, the RAW window, the first
  // RSC partition and the last instance, an image record per instance, records on the page.
  if (m_bootLoaders.size() > kBootLoaders) refuse(0, "more than three boot loader partitions");
  if (!raw) refuse(0, "no RAW persistence partition");
  if (m_rsc.empty() || m_instances.empty())
    refuse(0, "at least one RSC and one ARM DSP instance partition are needed");
  if (m_instImages.size() < m_instances.size())
    refuse(0, "fewer instance image records than instances");
  const u64 page = m_page_sz_bytes;
  if (kDescRsc + u64{kDescRscBytes} * m_rsc.size() > page ||
      kDescInstance * u64{m_instances.size() - 1} + kDescImage + kDescImageBytes > page ||
      kDescSignature + 4 > page)
    refuse(0, "partition records past the descriptor page");

  // The blocks each walk lays its partition into: blocks 0 to 3 (descriptor page and boot
  // copies), the RAW window up to the first RSC partition (the room it slides in), and the RSC
  // and instance areas. Two that share a block would give it two image blocks.
  struct Area {
    u32 n;  // the partition, 0 for blocks 0 to 3
    u32 first, end;
  };
  const u32 d = m_dev_blocks;
  auto clamp = [&](u64 b) { return static_cast<u32>(std::min<u64>(b, d)); };
  std::vector<Area> areas = {
      {0, 0, clamp(4)},
      {rawN, clamp(m_dwRawStartBlk),
       clamp(std::max<u64>(u64{m_dwRawStartBlk} + kRawBlocks, m_rsc.front().start_blk))}};
  for (u32 i = 0; i < m_rsc.size(); ++i)
    areas.push_back(
        {rscN[i], clamp(m_rsc[i].start_blk), clamp(u64{m_rsc[i].start_blk} + m_rsc_area_blks)});
  for (u32 i = 0; i < m_instances.size(); ++i)
    areas.push_back({instN[i], clamp(m_instances[i].start_blk),
                     clamp(u64{m_instances[i].start_blk} + m_inst_area_blks)});
  std::sort(areas.begin(), areas.end(), [](const Area& a, const Area& b) { return a.n < b.n; });
  for (u32 i = 1; i < areas.size(); ++i) {
    const Area& a = areas[i];
    for (u32 j = 0; j < i; ++j) {
      const Area& o = areas[j];
      if (a.first >= a.end || o.first >= o.end || a.first >= o.end || o.first >= a.end) continue;
      const std::string other = o.n ? hostif::Format("partition %d's blocks %u to %u",
                                                     static_cast<int>(o.n), o.first, o.end - 1)
                                    : std::string("blocks 0 to 3");
      refuse(
          a.n,
          hostif::Format("blocks %u to %u overlap %s", a.first, a.end - 1, other.c_str()).c_str());
    }
  }
}

u32 BBMgr_Mixed_MM2012::Initialize() {
  BadBlockMgr::Initialize();
  m_rsc_area_blks = 25;
  m_inst_area_blks = 80;
  ReadPartitions();
  if (u64{m_spare_size} * static_cast<u32>(m_dev_word_size) != 64)
    Raise(553, __LINE__, kSchemeFile, "Only Large page devices supportted by this BBM now");
  m_num_reserved_blks = 16;
  constexpr const char* kReserve = "MON: Number of Reserved blocks";
  if (!m_api_p->ParamValueGet(kReserve, &m_num_reserved_blks))
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("Missed Special Feature '%s'", kReserve).c_str());
  if (m_num_reserved_blks > m_dev_blocks)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("the value of '%s' is over range!", kReserve).c_str());
  if (4 * u64{m_num_reserved_blks} + 4 >= u64{m_page_size} * static_cast<u32>(m_dev_word_size))
    Raise(553, __LINE__, kSchemeFile, "No Enough space for the BB table\n");
  // Neither has a value the product could rely on when absent.
  SFValueGetPrivate("bootHeaderVersion", &m_dwBootHeaderVersion, __LINE__, kSchemeFile);
  SFValueGetPrivate("StartBootAddr", &m_dwStartBootAddr, __LINE__, kSchemeFile);
  m_checksums.assign(m_instances.size(), 0);
  for (u32 i = 0; i < m_instances.size(); ++i) {
    const std::string key = hostif::Format("ARMDSP Checksum %d ", static_cast<int>(i));
    SFValueGetPrivate(key.c_str(), &m_checksums[i], __LINE__, kSchemeFile);
  }
  bbm::kit::SelectAscending(m_api_p, 1, m_dev_blocks - m_num_reserved_blks, m_dev_blocks, 0);
  m_api_p->BlockSelectDone();
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if ((m_dwBlockMap[s].empty() && !m_dwBlockMap[s].Alloc(m_api_p, m_dev_blocks)) ||
        (m_pDescPage[s].empty() && !m_pDescPage[s].Alloc(m_api_p, m_page_sz_bytes)))
      Raise(553, __LINE__, kSchemeFile, "No Enough memory allocated\n");
    m_dwBlockMap[s].FillBytes(0xFF);
    m_pDescPage[s].FillBytes(0xFF);
  }
  for (auto& p : m_pBLPage) {
    if (p.empty() && !p.Alloc(m_api_p, m_page_sz_bytes))
      Raise(553, __LINE__, kSchemeFile, "No Enough memory allocated\n");
    p.FillBytes(0xFF);
  }
  return 0;
}

void BBMgr_Mixed_MM2012::BlockNumTranslate(u32 logical, u32* phys) {
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
    phys[s] = logical < m_dwBlockMap[s].size() ? m_dwBlockMap[s][logical] : kNone;
}

bool BBMgr_Mixed_MM2012::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return true;
  bool stop = false;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    m_pDescPage[s].FillBytes(0xFF);
    const u32 n = m_bb_count[s];
    const BadBlkTable* l = m_bb_table_p[s];
    std::string line;
    if (n > m_num_reserved_blks)
      line = hostif::Format("Found too many bad blocks: %d, on DUT%d, max allowed is %d \n",
                            static_cast<int>(n), static_cast<int>(SocketNumChange(s + 1)),
                            static_cast<int>(m_num_reserved_blks));
    else if (n >= 3 && l[0].blockNum == 1 && l[1].blockNum == 2 && l[2].blockNum == 3)
      line = "All three bootloader block are bad. Bad device \n";
    if (line.empty()) continue;
    m_api_p->LogWrite(line.c_str());
    if (bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1)) stop = true;
  }
  if (!stop) MapBlocks();
  for (u32 j = 0; j < m_bootLoaders.size(); ++j) BuildBootHeader(j);
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) BuildDescPage(s);
  return stop;
}

void BBMgr_Mixed_MM2012::MapArea(u32 s, u32 c, u32 area) {
  const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, s);
  u32* map = m_dwBlockMap[s].get();
  const u64 areaEnd = u64{c} + area;
  for (u64 j = c; j < areaEnd && j < m_dev_blocks; ++j) {
    const u64 p = list.SkipUp(static_cast<u32>(j), c);
    if (p >= m_dev_blocks && (ActiveSockets() & (1u << s))) Raise(40, __LINE__, kSchemeFile);
    // A block pushed past its area would land on the next area's blocks.
    map[j] = p < areaEnd && p < m_dev_blocks ? static_cast<u32>(p) : kNone;
  }
}

void BBMgr_Mixed_MM2012::MapBlocks() {
  const u32 d = m_dev_blocks;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, s);
    u32* map = m_dwBlockMap[s].get();
    for (u32 b = 0; b < d; ++b) map[b] = b;
    for (const auto& e : list)
      if (e.blockNum <= 3) map[e.blockNum] = kNone;
    m_api_p->BlockSelect(1, 0, 1);
    m_instAreaEnd[s] = m_instances.back().start_blk + m_inst_area_blks;
    m_lastBlk[s] = d - 1;

    // The RAW window starts from its partition for every device set.
    m_startRaw[s] = m_dwRawStartBlk;
    m_endRaw[s] = m_dwRawStartBlk + 2;
    const u32 o = m_startRaw[s];
    for (const auto& e : list) {
      if (e.blockNum >= m_startRaw[s] && e.blockNum <= m_endRaw[s]) {
        m_startRaw[s] = e.blockNum + 1;
        m_endRaw[s] = e.blockNum + 3;
      }
    }
    if (m_endRaw[s] >= m_rsc.front().start_blk)
      Raise(553, __LINE__, kSchemeFile, "Too many bad blocks in RAW Persitence Partition\n");
    for (u32 k = 0; k < kRawBlocks; ++k) {
      const u64 to = u64{m_startRaw[s]} + k;
      // The blocks the window moved onto are the window's room, not the image's: their own
      // image blocks get no block.
      if (to >= u64{o} + kRawBlocks && to < d && map[to] == to) map[to] = kNone;
      if (u64{o} + k < d) map[o + k] = to < d ? static_cast<u32>(to) : kNone;
    }
    m_api_p->BlockSelect(1, m_startRaw[s], 1);

    for (const Part& p : m_rsc) {
      if (p.start_blk >= d) continue;
      MapArea(s, p.start_blk, m_rsc_area_blks);
      if (p.end_blk >= d || map[p.end_blk] >= u64{p.start_blk} + m_rsc_area_blks)
        Raise(553, __LINE__, kSchemeFile, "Too many bad blocks in RSC Partition\n");
    }
    for (u32 i = 0; i < m_instances.size(); ++i) {
      const Part& p = m_instances[i];
      if (p.start_blk >= d) continue;
      MapArea(s, p.start_blk, m_inst_area_blks);
      const u32 end = m_instImages[i].end_blk;
      if (end >= d || map[end] >= u64{p.start_blk} + m_inst_area_blks)
        Raise(553, __LINE__, kSchemeFile,
              hostif::Format("Too many bad blocks in ARM DSP instance %d Partition\n",
                             static_cast<int>(i))
                  .c_str());
    }
  }
  m_api_p->BlockSelectDone();
}

void BBMgr_Mixed_MM2012::BuildBootHeader(u32 j) {
  if (m_dwBootHeaderVersion > 2)
    Raise(553, __LINE__, kSchemeFile, "Not valid bootloader header version \n");
  const u32* v = kVersionWords[m_dwBootHeaderVersion];
  const Part& p = m_bootLoaders[j];
  u32 w[kHeaderWords] = {0xA1ACED00, m_dwStartBootAddr,
                         p.pages,    p.start_blk,
                         1,          0x40900000,
                         0x12345678, 0xA1ACEDEF,
                         v[0],       v[1],
                         0x800000,   128,
                         0x12923252, 0xA0006,
                         v[2],       v[3],
                         v[4],       v[5],
                         v[6],       v[7]};
  u8* page = m_pBLPage[j].get();
  std::memset(page, 0xFF, m_page_sz_bytes);
  for (u32 i = 0; i < kHeaderWords; ++i) Put32(page + 4 * i, w[i]);
}

void BBMgr_Mixed_MM2012::BuildDescPage(u32 s) {
  u8* page = m_pDescPage[s].get();
  const u32* map = m_dwBlockMap[s].get();
  auto at = [&](u32 b) { return b < m_dwBlockMap[s].size() ? map[b] : kNone; };
  const u32 raw[4] = {m_startRaw[s], m_endRaw[s], m_instAreaEnd[s], m_lastBlk[s]};
  for (u32 k = 0; k < 4; ++k) Put32(page + kDescRaw + 4 * k, raw[k]);
  if (!m_rsc.empty()) Put32(page + kDescRscCount, static_cast<u32>(m_rsc.size()));
  for (u32 j = 0; j < m_rsc.size(); ++j) {
    const Part& r = m_rsc[j];
    const Part& extra = m_rscExtra[j];  // RSC codes and extra codes both run to 48
    const u32 words[8] = {r.attr,          extra.start_blk, extra.start_page, extra.size_byte,
                          at(r.start_blk), r.start_page,    r.pages,          r.size_byte};
    for (u32 k = 0; k < 8; ++k) Put32(page + kDescRsc + kDescRscBytes * j + 4 * k, words[k]);
  }
  for (u32 i = 0; i < m_instances.size(); ++i) {
    const Part& p = m_instances[i];
    const u32 inst[4] = {at(p.start_blk), p.pages, p.size_byte, m_checksums[i]};
    for (u32 k = 0; k < 4; ++k) Put32(page + kDescInstance * i + 4 * k, inst[k]);
    const Part& im = m_instImages[i];
    const u32 img[6] = {at(im.start_blk), 0, im.pages, im.size_byte, 1, 1};
    for (u32 k = 0; k < 6; ++k) Put32(page + kDescInstance * i + kDescImage + 4 * k, img[k]);
  }
  if (!m_instances.empty()) {
    const u8 sig[4] = {0x34, 0x12, 0x55, 0xAA};
    std::memcpy(page + kDescSignature, sig, 4);
  }
}

int BBMgr_Mixed_MM2012::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                    ImagePageInfo& info) {
  if (blk >= NumBlocksProgGet() || page >= m_pages_per_block) Raise(40, __LINE__, kSchemeFile);
  mode = common;
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  auto perSocket = [&](auto&& pick) {
    mode = per_socket;
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = pick(s);
  };
  auto none = [&] {
    mode = common;
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = nullptr;
  };
  if (blk == 0) {
    if (page == m_pages_per_block - 1)
      perSocket([&](u32 s) { return m_pDescPage[s].get(); });
    else
      none();
  }
  if (blk >= 1 && blk <= kBootLoaders) {
    u8* shifted = nullptr;
    if (page > 0) {
      u8* d[MAX_SOCKET_NUM] = {};
      DATA_MODE_E m = common;
      BadBlockMgr::PageDataGet(blk, page - 1, m, d, info);
      shifted = d[0];
    }
    perSocket([&](u32 s) -> u8* {
      if (m_dwBlockMap[s].empty() || m_dwBlockMap[s][blk] == kNone) return nullptr;
      return page == 0 ? m_pBLPage[blk - 1].get() : shifted;
    });
  }
  if (blk == m_dwRawStartBlk) {
    if (page == 0)
      perSocket([&](u32 s) { return m_pDescPage[s].get(); });
    else
      none();
  }
  const auto inArea = [&](u32 start, u32 area) { return blk >= start && blk - start <= area; };
  bool image = !m_rsc.empty() && inArea(m_rsc.front().start_blk, m_rsc_area_blks);
  for (const Part& p : m_instances) image = image || inArea(p.start_blk, m_inst_area_blks);
  if (image) {
    mode = common;
    BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  }
  return 0;
}

int BBMgr_Mixed_MM2012::PageDataGetRead(u32 blk, u32 page, u8*& data, ImagePageInfo& info) {
  return BadBlockMgr::PageDataGetRead(blk, page, data, info);
}

BBM_SCHEME(BBMgr_Mixed_MM2012, "BBM Mixed MM2012", 287, "BBMgr_Mixed_MM2012");
