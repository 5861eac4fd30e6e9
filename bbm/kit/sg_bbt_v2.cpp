#include "bbm/kit/sg_bbt_v2.h"

#include <algorithm>
#include <cstring>

#include "bbm/kit/bad_list.h"
#include "bbm/kit/map_lookup.h"
#include "bbm/kit/no_partition.h"
#include "bbm/kit/partition_checks.h"
#include "bbm/kit/raise.h"
#include "bbm/kit/reserved_top.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"
#include "hw/lm_phapi.h"

namespace bbm::kit {

namespace {

void PutWord(u8* p, u32 v) {
  for (u32 i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (8 * i));
}

constexpr u8 kSignature[4] = {0x42, 0x42, 0x54, 0x00};

}  // namespace

void SgBbtV2Core::Construct(BadBlockMgr& m, const char* file) {
  if (m.m_page_size != 2048) RaiseFor(m, 553, __LINE__, file, "Not supported NAND GEOMETRY ");
  m.m_bb_mark_offset = 48;
}

void SgBbtV2Core::Initialize(BadBlockMgr& m, const SgBbtV2Form& form, const char* file) {
  m.BadBlockMgr::Initialize();
  FlashProgAPI* api = m.m_api_p;
  const u32 d = m.m_dev_blocks;
  m_pageBytes = m.m_page_bytes;
  // The table blocks and the walk below them need a few blocks; the page code needs a whole
  // 2112-byte page to lay its two sectors out in.
  if (d < 4 || (form.writesTables() && m_pageBytes < kCodedPage))
    RaiseFor(m, 553, __LINE__, file, "Not supported NAND GEOMETRY ");
  if (!m_read.Alloc(api, d)) RaiseFor(m, 545, __LINE__, file, "No engoht memory for m_bb_flags\n");
  // The bitmap must fit the page's main area and the 2048 data bytes the page code covers.
  const u32 bitmap = (2 * d) >> 3;
  if (bitmap > std::min(m.m_mainarea_sz_bytes, kLayoutBytes)) {
    const std::string text = hostif::Format(
        "Current only support BBT 1 page,Device block is %d, page main area size is %d\n",
        static_cast<int>(d), static_cast<int>(m.m_mainarea_sz_bytes));
    api->LogWrite(text.c_str());
    RaiseFor(m, 553, __LINE__, file, text.c_str());
  }
  m_parts.Read(m, kParts, 1, file);
  // Each image block of a partition's data needs a block of its own on every socket: a window
  // running below its Start, a Length its window cannot hold or windows sharing a block would
  // leave some image block selected with no block to go to while its socket passes. The used
  // windows may come in any order and with unused entries between them. The forms that write
  // tables put them on image blocks D - 2 and D - 1 of every socket: data reaching those blocks
  // would be replaced there.
  for (u32 i = 0; i < kParts; ++i) {
    RefuseInverted(m, m_parts, i, file);
    RefuseOverLength(m, m_parts, i, 0, file);
    RefuseOverlap(m, m_parts, i, file);
    if (form.writesTables()) RefuseDataReaching(m, m_parts, i, d - 2, "the bad block tables", file);
  }
  if (!m_dwBlockMap.Alloc(api, d))
    RaiseFor(m, 545, __LINE__, file, "No engoht memory for m_dwBlockMap\n");
  m_dwPad = m_parts.DeselectGaps(api, d);
  DeselectAllWithoutPartitions(api, m_parts, d);
  if (form.writesTables()) {
    api->BlockSelect(1, d - 1, 1);
    api->BlockSelect(1, d - 2, 1);
  }
  api->BlockSelectDone();
  m_workspace = nullptr;
  u8* ws = nullptr;
  const u32 size = api->WorkSpaceGet(&ws);
  // Sixteen page images: 33792 bytes with 2112-byte pages, more with larger ones.
  if (!ws || size < std::max<u64>(kMinWorkSpace, 16 * u64{m_pageBytes}))
    RaiseFor(m, 545, __LINE__, file, "Work Space not large enough, check Database !!!");
  m_workspace = ws;
  if (form.writesTables() && !m_code.Init())
    RaiseFor(m, 545, __LINE__, file, "No engoht memory for the BBT page code\n");
  if (m_readPage.empty() && !m_readPage.Alloc(api, std::max(m_pageBytes, kCodedPage)))
    RaiseFor(m, 545, __LINE__, file, "No engoht memory for the BBT read page\n");
  std::fill(std::begin(m_bbt0_hdr_ok), std::end(m_bbt0_hdr_ok), 0);
  std::fill(std::begin(m_bbt1_hdr_ok), std::end(m_bbt1_hdr_ok), 0);
}

void SgBbtV2Core::NewDevices(const BadBlockMgr& m) {
  (void)m;
  m_read.Forget();
  if (!m_workspace) return;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    std::memset(PageImage(s, 0), 0xFF, 4 * u64{m_pageBytes});
    std::memset(PageImage(s, 0), 0, kHeaderBytes);
    std::memset(PageImage(s, 2), 0, kHeaderBytes);
  }
}

void SgBbtV2Core::BuildPages(const BadBlockMgr& m, u32 s, bool encode) const {
  // Built from reset pages every time, so that a second notification for the same devices
  // never encodes pages that are already in the device layout.
  std::memset(PageImage(s, 0), 0xFF, 4 * u64{m_pageBytes});
  const u32 d = m.m_dev_blocks;
  const BadList list = BadList::Of(m, s);
  for (u32 copy = 0; copy < 2; ++copy) {
    u8* head = PageImage(s, 2 * copy);
    std::memset(head, 0, kHeaderBytes);
    std::memcpy(head, kSignature, 4);
    PutWord(head + 8, copy);
    PutWord(head + 12, (2 * d) >> 3);
    PutWord(head + 16, list.size());
  }
  u8* bbt0 = PageImage(s, 1);
  u8* bbt1 = PageImage(s, 3);
  for (const auto& e : list) {
    const u32 b = e.blockNum;
    if (b >= d) continue;  // the scan lists device blocks only; the bitmap covers them
    bbt0[b / 4] = static_cast<u8>(bbt0[b / 4] & ~(3u << (2 * (b % 4))));
    bbt1[b / 4] = bbt0[b / 4];
  }
  if (!encode) return;
  for (u32 k = 0; k < 4; ++k) m_code.SectorPage(PageImage(s, k), 2);
}

bool SgBbtV2Core::FailWhereDataMeetsTables(const BadBlockMgr& m, u32 s, const BlockMap& map,
                                           const std::vector<bool>& selected) const {
  const u32 d = m.m_dev_blocks;
  const u32 t0 = map[d - 1], t1 = map[d - 2];
  const auto table = [&](u32 p) {
    return p != kNoBlock && ((selected[d - 1] && p == t0) || (selected[d - 2] && p == t1));
  };
  for (u32 l = 0; l + 2 < d; ++l) {
    if (!selected[l] || !table(map[l])) continue;
    m.m_api_p->LogWrite(hostif::Format("The BBT blocks of SKT%d meet its data blocks",
                                       static_cast<int>(SktNumber(s)))
                            .c_str());
    return SocketFailStops(m.m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1);
  }
  return false;
}

bool SgBbtV2Core::BadBlocksRead(const BadBlockMgr& m, const SgBbtV2Form& form, const char* file) {
  const u32 d = m.m_dev_blocks;
  FlashProgAPI* api = m.m_api_p;
  std::vector<bool> selected(d);
  for (u32 b = 0; b < d; ++b) selected[b] = api->BlockSelected(1, b);
  bool failed[kMaxSockets] = {};
  const ShortageHook report = NotEnoughBlocks(api, "Not enough blocks in partition %d on DUT%d \n");
  MapRules rules;
  rules.socketDone = [&](u32 s, BlockMap& map) {
    // Logical D - 1 on the highest good block, D - 2 on the next lower one.
    const BadList list = BadList::Of(m, s);
    for (u32 k = d - 1; k + 2 >= d; --k) {
      const s64 c = list.SkipDown(k, d - 1);
      m_bbt_phys[s] = c >= 0 ? static_cast<u32>(c) : kNoBlock;
      map[k] = m_bbt_phys[s];
    }
    return !failed[s] && FailWhereDataMeetsTables(m, s, map, selected);
  };
  bool stop = m_dwBlockMap.Build(
      m, m_parts, rules,
      [&](u32 s, u32 i, u32 bad) {
        failed[s] = true;
        return report(s, i, bad);
      },
      file);
  if (m_workspace)
    for (u32 s = 0; s < kMaxSockets; ++s) BuildPages(m, s, form.writesTables());
  return stop;
}

bool SgBbtV2Core::ServeTable(const BadBlockMgr& m, const SgBbtV2Form& form, u32 blk, u32 page,
                             BadBlockMgr::DATA_MODE_E& mode, u8** data) const {
  const u32 d = m.m_dev_blocks;
  if (!m_workspace || (blk != d - 1 && blk != d - 2) || page >= form.tablePages) return false;
  mode = BadBlockMgr::per_socket;
  const u32 copy = blk == d - 1 ? 0 : 1;
  for (u32 s = 0; s < kMaxSockets; ++s) data[s] = PageImage(s, 2 * copy + page % 2);
  return true;
}

int SgBbtV2Core::TableQueryPage(const BadBlockMgr& m, int index, int& block, int& page) const {
  if (index < 0 || index >= 4) return 0;
  block = static_cast<int>(m.m_dev_blocks - 1 - static_cast<u32>(index) / 2);
  page = index % 2;
  return 1;
}

bool SgBbtV2Core::InitialHandleBBMark(const BadBlockMgr& m) {
  (void)m;
  m_read.Begin();
  std::fill(std::begin(m_bbt0_hdr_ok), std::end(m_bbt0_hdr_ok), 0);
  std::fill(std::begin(m_bbt1_hdr_ok), std::end(m_bbt1_hdr_ok), 0);
  return true;
}

bool SgBbtV2Core::TableAnalyzeResult(BadBlockMgr& m, int index, u16** pages) {
  if (index < 0 || index >= 4 || !pages || m_readPage.empty()) return false;
  const u32 mask = ::ActiveDUTMaskGet();
  const u32 d = m.m_dev_blocks;
  const u32 words = m.m_page_size + m.m_spare_size;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    if (!(mask & (1u << s)) || m_read.m_bbt_block[s] != 0 || !pages[s]) continue;
    u8* page = m_readPage.get();
    // The page as the device's bytes (the low byte of each unit on a x8 bus).
    m.BBTable_Flexmemcpy(page, reinterpret_cast<u8*>(pages[s]), words, 0);
    if (index % 2 == 0) {
      if (std::memcmp(page, kSignature, 4) == 0)
        (index == 0 ? m_bbt0_hdr_ok : m_bbt1_hdr_ok)[s] = 1;
      continue;
    }
    if (!(index == 1 ? m_bbt0_hdr_ok : m_bbt1_hdr_ok)[s]) continue;
    // The bitmap was written in the two-sector layout: its bytes from 1024 on lie behind the
    // first sector's parity. The pairs of the two table blocks themselves are not taken.
    static constexpr FlashBbtLayout kLayout{
        .header = 0, .gapFrom = Bch18Sector::kSectorBytes, .gap = Bch18Sector::kParityBytes};
    m_read.Take(d, s, index, d - 1 - static_cast<u32>(index) / 2, page, m_readPage.size(), kLayout,
                std::min(m.m_mainarea_sz_bytes, kLayoutBytes));
    for (u32 b = d - 2; b < d; ++b)
      m_read.m_bb_flags[b] = static_cast<u8>(m_read.m_bb_flags[b] & ~(1u << s));
  }
  return (mask & 0xF) != 0;
}

bool SgBbtV2Core::GetBadBlockInfo(BadBlockMgr& m, u8* out) { return m_read.Info(m, out); }

}  // namespace bbm::kit
