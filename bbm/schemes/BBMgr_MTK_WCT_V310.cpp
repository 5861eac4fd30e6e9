/*
 * Lays the boot entries, code images and file-system regions of an image file around each device's
 * bad blocks and rebuilds the pages that record where blocks went. Initialize parses the image's
 * tables and builds the program list. After a scan, BadBlocksReadNotify fills the block, index and
 * table-byte maps per socket, which BlockNumTranslate and PageDataGet then read. Image block 0
 * becomes a dummy block with a remark, and a scan that finds the remark takes the bad-block list
 * from the mark results. NewDevicesNotify has to clear the maps between device sets, because the
 * used-block map otherwise only gains entries.
 */
#include "bbm/schemes/BBMgr_MTK_WCT_V310.h"

#include <algorithm>
#include <cstring>

#include "bbm/ecc/mtk_bch4.h"
#include "bbm/kit/bad_list.h"
#include "bbm/kit/image_read.h"
#include "bbm/kit/mtk.h"
#include "bbm/kit/mtk_wct.h"
#include "bbm/kit/skip_reserve.h"
#include "bbm/kit/socket_fail.h"
#include "bbm/kit/spare_layout.h"
#include "hostif/format.h"
#include "hw/lm_phapi.h"

namespace {

// Marks a map entry that no step has assigned; filling a map with 0xFF bytes sets all its entries
// to this value.
constexpr u32 kNone = 0xFFFFFFFFu;
constexpr u32 kHeaderBytes = 48;
constexpr u32 kEntryBytes = 16;
constexpr u32 kMaxCodeImages = 21;  // the space page holds the records of images 1 to 20
constexpr char kRemark[] = "REMARKED BLOCK";

int AsInt(u64 v) { return static_cast<int>(static_cast<u32>(v)); }
// Sockets count from 0 in this code, while SocketNumChange is handed numbers from 1.
int Skt(u32 s) { return AsInt(BadBlockMgr::SocketNumChange(s + 1)); }

}  // namespace

BBM_SCHEME_DTOR(BBMgr_MTK_WCT_V310)

u32 BBMgr_MTK_WCT_V310::NumBlocksProgGet() { return bbm::kit::SkipProgLimit(*this); }

u32 BBMgr_MTK_WCT_V310::Word(const u8* p) const {
  return bbm::kit::WctImageWord(p, m_dev_word_size == 2);
}

// Stores a word little-endian, with the bytes of each 16-bit pair swapped on a 16-bit device:
// 0x11223344 becomes 33 44 11 22 there and 44 33 22 11 otherwise.
void BBMgr_MTK_WCT_V310::PutWord(u8* p, u32 v) const {
  if (m_dev_word_size == 2) {
    p[0] = static_cast<u8>(v >> 8);
    p[1] = static_cast<u8>(v);
    p[2] = static_cast<u8>(v >> 24);
    p[3] = static_cast<u8>(v >> 16);
  } else {
    store_le32(p, v);
  }
}

// ---- the image -------------------------------------------------------------------------------

bool BBMgr_MTK_WCT_V310::GetImageData(u64 offset, u8* buf, u32 size, bool dataOnly) {
  // The offset counts raw image bytes, spare included, while size counts only bytes delivered.
  // With dataOnly a read jumps each spare area it meets: for pages of 2048 + 64 bytes, 100 bytes
  // from offset 2000 come from 2000 to 2047 and then from 2112 to 2163.
  const u64 area = u64{m_dev_blocks} * m_pages_per_block * m_page_sz_bytes;
  if (offset >= area || !buf || size == 0)
    Raise(553, __LINE__, kSchemeFile, "Invalid parameter for GetImageData.\n");
  while (size > 0) {
    u32 n = size;
    if (dataOnly) {
      const u32 at = static_cast<u32>(offset % m_page_sz_bytes);
      if (at >= m_mainarea_sz_bytes) {  // a spare area: on to the next page's data
        offset += m_page_sz_bytes - at;
        continue;
      }
      n = std::min(size, m_mainarea_sz_bytes - at);
    }
    if (offset + n > area) Raise(553, __LINE__, kSchemeFile, "Size unmatch.\n");
    if (!bbm::kit::ReadImage(*this, offset, buf, n))
      Raise(553, __LINE__, kSchemeFile, "Size unmatch.\n");
    buf += n;
    offset += n;
    size -= n;
  }
  return true;
}

void BBMgr_MTK_WCT_V310::ReadTable(u32 offset, u32 entries, std::vector<TImage>& out,
                                   const char* what) {
  out.assign(entries, {});
  // GetImageData refuses a size of 0, so an empty table has to return before the read.
  if (entries == 0) return;
  std::vector<u8> raw(u64{entries} * kEntryBytes);
  GetImageData(offset, raw.data(), static_cast<u32>(raw.size()), true);
  for (u32 i = 0; i < entries; ++i) {
    const u8* e = &raw[kEntryBytes * i];
    out[i] = {Word(e), Word(e + 4), Word(e + 8), Word(e + 12)};
    // Once this holds, start + blocks fits 32 bits, which the loops over an entry's blocks in the
    // remap steps rely on.
    if (u64{out[i].start} + out[i].blocks > m_dev_blocks)
      Raise(553, __LINE__, kSchemeFile,
            hostif::Format("IM %s entry %u: start %u and %u blocks pass the device end", what, i,
                           out[i].start, out[i].blocks)
                .c_str());
  }
}

// Selects or deselects the blocks from first up to but not including end, cut at the device end.
// Because block 0's state is remembered, Initialize can tell whether an image table claimed the
// block it needs for the dummy page.
void BBMgr_MTK_WCT_V310::Enable(u32 first, u32 end, u32 value) {
  // The host applies the selection at BlockSelectDone; block 0's pending state is kept here.
  if (first == 0 && end > 0) m_block0Selected = value != 0;
  for (u64 b = first; b < std::min(end, m_dev_blocks); ++b)
    m_api_p->BlockSelect(1, static_cast<u32>(b), value);
}

// Checks the order of the special code images and turns image 0's table entry into the form the
// remap step expects. It has to run before Initialize selects the code blocks, since it changes
// how many blocks image 0 has.
void BBMgr_MTK_WCT_V310::InitCodeData() {
  m_UImageIdx = -1;
  const u32 last = m_codeImageCnt - 1;
  for (u32 i = 0; i < m_codeImageCnt; ++i) {
    const u32 a = m_ImageTable[i].attribute;
    if ((a & 0x80) && i != last)
      Raise(553, __LINE__, kSchemeFile, "B-Image is not the last code image");
    // An image with attribute 0x10 is accepted only if the last code image carries 0x80; if
    // several have 0x10, the highest index stays in m_UImageIdx.
    if (!(a & 0x10)) continue;
    if (m_ImageTable[last].attribute & 0x80)
      m_UImageIdx = static_cast<s32>(i);
    else
      Raise(553, __LINE__, kSchemeFile, "U-Image is not the last code image");
  }
  TImage& cbr = m_ImageTable[0];
  u8 w[4];
  GetImageData(u64{cbr.start} * m_pages_per_block * m_page_sz_bytes + 20, w, 4, true);
  m_normalCBRBlockCount = Word(w);
  // The table's block count becomes the reserved room, and twice the count read from the image
  // becomes the number of blocks programmed: an entry of 20 blocks with a count of 4 ends as
  // reserve 20 and blocks 8.
  cbr.reserve = cbr.blocks;
  cbr.blocks = 2 * m_normalCBRBlockCount;
  // ReadTable's range check saw the old block count, so the new one is checked again. The count is
  // compared on its own first because doubling it could wrap 32 bits.
  if (m_normalCBRBlockCount > m_dev_blocks || u64{cbr.start} + cbr.blocks > m_dev_blocks)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("IM image 0: %u normal CBR blocks pass the device end",
                         m_normalCBRBlockCount)
              .c_str());
}

// Walks each file-system image region by region, as one image can hold several back to back. The
// header and block list of a region are read raw from its first block, and only the blocks from
// TableStart on are selected for programming.
void BBMgr_MTK_WCT_V310::InitFSData() {
  const u64 blockBytes = u64{m_pages_per_block} * m_page_sz_bytes;
  const u32 blockData = m_pages_per_block * m_mainarea_sz_bytes;
  m_FsRegions.clear();
  for (u32 i = m_codeImageCnt; i < m_ImageTable.size(); ++i) {
    const TImage& img = m_ImageTable[i];
    const u64 end = u64{img.start} + img.blocks;
    u64 b = img.start;
    while (b < end) {
      u8 h[kHeaderBytes];
      GetImageData(b * blockBytes, h, kHeaderBytes, false);
      FsRegion r;
      static_cast<bbm::kit::WctRegionHeader&>(r) =
          bbm::kit::ReadWctRegionHeader(*this, h, static_cast<u32>(b), kSchemeFile);
      r.start = static_cast<u32>(b);
      r.image = i;
      // Both counts round up: with 64 pages of 2048 data bytes, a table of 5000 bytes takes 1
      // block and 3 pages.
      r.tableBlocks = static_cast<u32>((u64{r.size} + blockData - 1) / blockData);
      r.tablePages =
          static_cast<u32>((u64{r.size} + m_mainarea_sz_bytes - 1) / m_mainarea_sz_bytes);
      const u64 span = u64{r.h0} + r.tableBlocks + r.data;
      // An empty span would keep the walk on the same block forever, and a span past the image's
      // end would read blocks of something else as a region.
      if (span == 0 || b + span > end) Raise(553, __LINE__, kSchemeFile, "IM File Error.\n");
      std::vector<u8> raw(4 * u64{r.phys});
      if (!raw.empty())
        GetImageData(b * blockBytes + kHeaderBytes, raw.data(), static_cast<u32>(raw.size()),
                     false);
      r.table = bbm::kit::ReadWctRegionTable(*this, raw.data(), r, r.start, kSchemeFile);
      bbm::kit::RefusePastSkipLimit(
          *this, r.TableStart(), b + span,
          hostif::Format("IM file-system region at block %u (blocks %u to %u)", r.start,
                         r.TableStart(), static_cast<u32>(b + span - 1)),
          kSchemeFile);
      Enable(r.TableStart(), static_cast<u32>(b + span), 1);
      m_FsRegions.push_back(std::move(r));
      b += span;
    }
  }
  // Sized only after all regions are known, with one buffer per region in the order of
  // m_FsRegions, because MakeFSRemapTable and FsMapPage use the same index for both.
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    m_FsMapPages[s].clear();
    for (const FsRegion& r : m_FsRegions)
      m_FsMapPages[s].emplace_back(u64{r.tablePages} * m_page_sz_bytes, 0xFF);
  }
}

// The steps depend on each other: the program list is emptied first, the header is checked before
// its table offsets are used, and the code and file-system data are prepared before the per-socket
// buffers are sized and the blocks selected.
u32 BBMgr_MTK_WCT_V310::Initialize() {
  BadBlockMgr::Initialize();
  // The target's sectors: 512 data and 16 spare bytes each.
  const u32 sectors = m_page_sz_bytes / kSector;
  // ConvertFormat and SectorParity work on whole sectors, so the page has to divide evenly: 2112
  // bytes make 4 sectors and need a main area of 2048.
  if (sectors == 0 || m_page_sz_bytes % kSector != 0 || m_mainarea_sz_bytes != 512 * sectors)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("V310 sector layout does not fit a page of %u main and %u spare bytes",
                         m_mainarea_sz_bytes, m_spare_sz_bytes)
              .c_str());
  for (auto& r : m_BIResult) {
    if (r.empty() && !r.Alloc(m_api_p, m_dev_blocks))
      Raise(553, __LINE__, kSchemeFile, "V310: no memory for the mark results");
    r.FillBytes(0);
  }
  // Only the tables' blocks and the dummy block are programmed; the blocks from
  // NumBlocksProgGet on never are, so they come off the program list too (nothing is verified
  // or read there).
  Enable(0, m_dev_blocks, 0);
  // Block 0 is the dummy block, programmed on every device.
  bbm::kit::RefusePastSkipLimit(*this, 0, 1, "DummyBlk (image block 0)", kSchemeFile);

  u8 h[kHeaderBytes];
  GetImageData(0, h, kHeaderBytes, true);
  // On a 16-bit device the header's byte pairs are swapped back once here, so the plain
  // little-endian loads below work for both widths.
  if (m_dev_word_size == 2) bbm::kit::SwapPairs(h, kHeaderBytes);
  const u32 feature = h[9] | u32{h[10]} << 8 | u32{h[11]} << 16;
  if (feature != 0 || load_le16(h + 12) != 0x500 || load_le16(h + 14) != 3 ||
      load_le32(h + 16) != 1)
    Raise(553, __LINE__, kSchemeFile, "IM File is not supported");
  // Byte 0 holds the data bytes of a page and byte 2 the data of a block in units of 1024 bytes:
  // 64 pages of 2048 bytes must read 128.
  if (load_le16(h) != m_mainarea_sz_bytes ||
      load_le16(h + 2) != m_pages_per_block * m_mainarea_sz_bytes / 1024 || h[8] != m_bus_width)
    Raise(553, __LINE__, kSchemeFile, "IM File is unmatch with device");
  const u32 bootCount = load_le16(h + 44), imageCount = load_le16(h + 46);
  // The BRLYT page holds the records of boot entries 1 to n - 1 at 28 + 20 (j - 1).
  const u32 maxBoot = 1 + (m_mainarea_sz_bytes - 36) / 20;
  if (bootCount > maxBoot)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("IM header: %u boot entries, the boot page holds %u", bootCount, maxBoot)
              .c_str());
  ReadTable(load_le32(h + 32), bootCount, m_BootTable, "boot table");
  ReadTable(load_le32(h + 36), imageCount, m_ImageTable, "image table");
  m_codeImageCnt = imageCount;
  // The first entry with attribute 0x04 ends the code images; the entries after it count as file
  // system whether or not they carry the bit.
  for (u32 i = 0; i < imageCount; ++i)
    if (m_ImageTable[i].attribute & 0x04) {
      m_codeImageCnt = i;
      break;
    }
  m_fsImageCnt = imageCount - m_codeImageCnt;
  if (m_codeImageCnt > kMaxCodeImages)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("IM header: %u code images, the tables hold %u", m_codeImageCnt,
                         kMaxCodeImages)
              .c_str());
  {
    u8 w[4];
    const u32 at = load_le32(h + 40);
    GetImageData(at, w, 4, true);
    const u32 count = Word(w);
    // Checked before the count sizes a buffer, so a damaged count cannot ask for a huge one.
    if (count > m_dev_blocks)
      Raise(553, __LINE__, kSchemeFile,
            hostif::Format("IM control table: %u entries for %u blocks", count, m_dev_blocks)
                .c_str());
    // The entries follow the count in page data.
    std::vector<u8> raw(u64{count} * 4 + 4);
    // Read again from the count onwards rather than from behind it, so that GetImageData steps
    // over a spare area lying between the two; entry k is then at raw[4 + 4 * k].
    GetImageData(at, raw.data(), static_cast<u32>(raw.size()), true);
    m_ctrlInfo.resize(count);
    for (u32 k = 0; k < count; ++k) {
      m_ctrlInfo[k] = Word(&raw[4 + 4 * k]);
      // The remap steps use these entries directly as indexes into the used-block map, so one out
      // of range has to be refused here.
      if (m_ctrlInfo[k] >= m_dev_blocks)
        Raise(553, __LINE__, kSchemeFile,
              hostif::Format("IM control table entry %u = %u names a block beyond the device", k,
                             m_ctrlInfo[k])
                  .c_str());
    }
  }
  if (m_codeImageCnt > 0) InitCodeData();
  if (m_fsImageCnt > 0) InitFSData();

  // Buffers are allocated only while empty but refilled each time, so running Initialize again
  // starts from unassigned maps.
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    for (auto* map : {&m_BlockMap[s], &m_IndexMap[s], &m_TableBytes[s]})
      if (map->empty() && !map->Alloc(m_api_p, m_dev_blocks))
        Raise(553, __LINE__, kSchemeFile, "V310: no memory for the block maps");
    m_BlockMap[s].FillBytes(0xFF);
    m_IndexMap[s].FillBytes(0xFF);
    m_TableBytes[s].FillBytes(0);
    m_BootInfo[s].assign(m_BootTable.size(), {});
    m_CodeInfo[s].assign(m_codeImageCnt, {});
  }
  if (!bbm::kit::AllocPageBuffers(m_UsedMap, m_api_p, m_dev_blocks, 0) ||
      !bbm::kit::AllocPageBuffers(m_OutPage, m_api_p, m_page_sz_bytes, 0xFF))
    Raise(553, __LINE__, kSchemeFile, "V310: no memory for the page buffers");
  m_WorkPage.assign(m_page_sz_bytes, 0xFF);
  // The boot and code images are programmed where the tables put them: below the blocks kept
  // for bad blocks, which the algorithm never reaches.
  const auto enable = [&](const TImage& e, const char* table, u32 i) {
    bbm::kit::RefusePastSkipLimit(
        *this, e.start, u64{e.start} + e.blocks,
        hostif::Format("IM %s entry %u (start %u, %u blocks)", table, i, e.start, e.blocks),
        kSchemeFile);
    Enable(e.start, e.start + e.blocks, 1);
  };
  for (u32 j = 0; j < m_BootTable.size(); ++j) enable(m_BootTable[j], "boot table", j);
  for (u32 i = 0; i < m_codeImageCnt; ++i) enable(m_ImageTable[i], "image table", i);
  // A boot, code or file-system range that covers image block 0 would replace the dummy block, so
  // block 0 must still be unselected before it is added.
  if (m_block0Selected) Raise(553, __LINE__, kSchemeFile, "DummyBlk shouldn't be programmed!");
  Enable(0, 1, 1);
  m_api_p->BlockSelectDone();

  char text[256] = {};
  // The length search is bounded by the buffer, so a text that fills it without a terminator is
  // still taken correctly.
  if (m_api_p->ParamStringGet("MTK: Rmark pattern", text, sizeof text))
    m_RemarkPattern.assign(text, strnlen(text, sizeof text));
  else
    m_RemarkPattern = kRemark;
  // DummyPage writes the pattern straight into the sector layout, where the first sector's spare
  // bytes begin at 512.
  if (m_RemarkPattern.size() > 512)
    Raise(553, __LINE__, kSchemeFile, "MTK: Rmark pattern does not fit 512 bytes");
  u32 bi = 0;
  // Only the low 16 bits are kept, and without the parameter the value set before stays in force.
  if (m_api_p->ParamValueGet("MTK: Rmark pattern BI", &bi)) m_remarkValue = static_cast<u16>(bi);
  return 0;
}

// m_FsMapPages needs no clearing here, since MakeFSRemapTable loads those pages from the image
// again for each set of devices.
void BBMgr_MTK_WCT_V310::NewDevicesNotify() {
  BadBlockMgr::NewDevicesNotify();
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    m_BlockMap[s].FillBytes(0xFF);
    m_IndexMap[s].FillBytes(0xFF);
    m_OutPage[s].FillBytes(0xFF);
    m_UsedMap[s].FillBytes(0);
    // The replaced mapping tables belong to the devices they were built for.
    m_TableBytes[s].FillBytes(0);
  }
}

// A block without a map entry, or beyond the map, goes to the last device block. The result is
// useful only after BadBlocksReadNotify has filled the maps.
void BBMgr_MTK_WCT_V310::BlockNumTranslate(u32 blk, u32* phys) {
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    const u32 p = blk < m_BlockMap[s].size() ? m_BlockMap[s][blk] : kNone;
    phys[s] = p == kNone ? m_dev_blocks - 1 : p;
  }
}

// ---- the scan --------------------------------------------------------------------------------

int BBMgr_MTK_WCT_V310::BB_MarkGetNumPages(int block) {
  (void)block;
  return 2;
}

int BBMgr_MTK_WCT_V310::BB_MarkQueryPage(int query, int block, int& page, u16* expected,
                                         u16* mask) {
  (void)block;
  // Each page is asked about twice, first for the plain good value and then for the remark:
  // queries 0 and 1 read page 0, queries 2 and 3 read page 1.
  const u32 k = static_cast<u32>(query) % 2;
  page = query / 2;
  const u16 good = k == 0 ? kGoodBI : m_remarkValue;
  // An 8-bit device gets one expected entry per byte, low byte first, so 0x1234 is looked for as
  // 0x34 and then 0x12; a 16-bit device compares it as one word. DummyPage has to write the remark
  // in the matching order.
  if (m_dev_word_size == 1) {
    expected[kBIOffset] = good & 0xFF;
    expected[kBIOffset + 1] = good >> 8;
    mask[kBIOffset] = mask[kBIOffset + 1] = 0xFF00;
  } else if (m_dev_word_size == 2) {
    expected[kBIOffset / 2] = good;
  } else {
    Raise(553, __LINE__, kSchemeFile, "Unsupported data width");
  }
  return 1;
}

u16 BBMgr_MTK_WCT_V310::BB_MarkAnalyzePageResult(int query, int block, u16* results) {
  if (block < 0 || static_cast<u32>(block) >= m_dev_blocks)
    Raise(553, __LINE__, kSchemeFile, "Parament Error");
  u16 v = 0;
  if (m_dev_word_size == 1)
    v = results[kBIOffset] & results[kBIOffset + 1];
  else if (m_dev_word_size == 2)
    v = results[kBIOffset / 2];
  else
    Raise(553, __LINE__, kSchemeFile, "Unsupported data width");
  // Keeps one byte per block with one bit per socket, in separate arrays for the plain value and
  // the remark, which BB_GetBadBlockInfo compares later.
  m_BIResult[static_cast<u32>(query) % 2][static_cast<u32>(block)] = static_cast<u8>(v);
  return v;
}

bool BBMgr_MTK_WCT_V310::BB_InitialHandleBBMark() {
  // Clears a stop request left by an earlier BB_GetBadBlockInfo, which BadBlocksReadNotify would
  // otherwise still report.
  m_infoStop = false;
  return true;
}

// Decides from the mark results whether the devices carry the remark of an earlier programming.
// The list goes to info, with true returned, only if each socket in use has it; one blank or
// undecided socket makes the call return false and leaves info untouched.
bool BBMgr_MTK_WCT_V310::BB_GetBadBlockInfo(u8* info) {
  bool error = false;
  u32 state[kMaxSockets] = {};
  u8* q0 = m_BIResult[0].get();
  const u8* q1 = m_BIResult[1].get();
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (m_api_p->SocketStateGet(BadBlockMgr::SocketNumChange(s + 1)) != 1) {
      LM_Phapi::fc_printf("BBMgr_MTK_WCT_V310::BB_GetBadBlockInfo socket %d not in use\n", Skt(s));
      continue;
    }
    const u8 bit = static_cast<u8>(1u << s);
    bool found = false;
    // Searches down from the last block, since MakeLastGoodBlockTable puts the dummy block on the
    // highest good one. Blocks with both bits set show neither value and are passed over as bad.
    for (u32 b = m_dev_blocks; b-- > 0;) {
      if ((q0[b] & bit) && (q1[b] & bit)) continue;
      found = true;
      if (!(q0[b] & bit)) {
        state[s] = 3;  // the indicator reads 0xFFFF: no remark on this device
        error = true;
      } else {
        q0[b] = static_cast<u8>(q0[b] & ~bit);  // the remarked block counts as good
        state[s] = 4;
      }
      break;
    }
    if (!found) {
      m_api_p->LogWrite(hostif::Format("BBMgr_MTK_WCT_V310::BB_GetBadBlockInfo BI != 0xFFFF && "
                                       "BI != 0x1234 on socket %d\n",
                                       Skt(s))
                            .c_str());
      error = true;
    }
  }
  if (!error) std::memcpy(info, q0, m_dev_blocks);
  u32 remarked = 0;
  bool blank = false;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (state[s] == 4) remarked |= 1u << s;
    if (state[s] == 3) blank = true;
  }
  // In a mixed set the devices that already have the remark are failed and the blank ones go on.
  // With socket 0 remarked and socket 1 blank, remarked is 1 and only socket 0 is failed.
  if (blank && remarked) {
    m_api_p->LogWrite(
        hostif::Format("BYTE %d will to disable re-program ones\n", AsInt(remarked)).c_str());
    // This call has no way to report a stop itself, so the request is kept for
    // BadBlocksReadNotify.
    if (!m_api_p->SocketFail(AlgorithmTypes::DEV_OP_PROGRAM, remarked, 0, 1)) m_infoStop = true;
  }
  return !error;
}

// ---- maps ------------------------------------------------------------------------------------

int BBMgr_MTK_WCT_V310::Fail(u32 s, const char* text) {
  if (text) m_api_p->LogWrite(hostif::Format(text, Skt(s)).c_str());
  return bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1) ? 0 : 1;
}

bool BBMgr_MTK_WCT_V310::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return true;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    // The used map starts with the socket's bad blocks; of the steps below only the first adds to
    // it, the block it takes for the dummy page.
    u8* used = m_UsedMap[s].get();
    for (const auto& e : bbm::kit::BadList::Of(*this, s))
      if (e.blockNum < m_dev_blocks) used[e.blockNum] = 1;
    // The order matters: the dummy block must be taken before the others pick blocks, and the code
    // images start where the boot entries end.
    for (auto step :
         {&BBMgr_MTK_WCT_V310::MakeLastGoodBlockTable, &BBMgr_MTK_WCT_V310::MakeBootRemapTable,
          &BBMgr_MTK_WCT_V310::MakeCodeRemapTable, &BBMgr_MTK_WCT_V310::MakeFSRemapTable})
      if ((this->*step)(s) == 0) return true;
  }
  // A map that sends two programmed image blocks to one block fails its socket.
  bool stop = false;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    // The boot, code and file-system steps do not mark the blocks they hand out, so two areas
    // growing into each other show up only in this comparison.
    if (bbm::kit::MtkMapClash(m_BlockMap[s].get(), NumBlocksProgGet(), m_dev_blocks,
                              [this](u32 l) { return m_api_p->BlockSelected(1, l); }) < 0)
      continue;
    if (Fail(s, "Not enough blocks on SKT %d \n") == 0) stop = true;
  }
  return stop || m_infoStop;
}

// Gives image block 0 the highest good block and marks it used, so no later step picks it: with
// 4096 blocks and 4095 bad, it goes to 4094.
int BBMgr_MTK_WCT_V310::MakeLastGoodBlockTable(u32 s) {
  u8* used = m_UsedMap[s].get();
  for (u32 b = m_dev_blocks; b-- > 0;) {
    if (used[b]) continue;
    used[b] = 1;
    m_BlockMap[s][0] = b;
    return 1;
  }
  return Fail(s, "Not enough blocks on SKT %d \n");
}

// Returns 1 when the entry may be laid out and 0 when more of its blocks are used than it has
// reserved; an equal number still passes. A reserve of 0 means no limit. It logs the shortage
// itself, so callers give Fail no text.
int BBMgr_MTK_WCT_V310::BadBlockOverNum(u32 s, const TImage& e) {
  if (e.reserve == 0) return 1;
  u32 n = 0;
  for (u64 b = e.start; b < u64{e.start} + e.blocks && b < m_dev_blocks; ++b)
    n += m_UsedMap[s][static_cast<u32>(b)] ? 1 : 0;
  if (n <= e.reserve) return 1;
  m_api_p->LogWrite(hostif::Format("Not enough blocks on SKT %d \n", Skt(s)).c_str());
  return 0;
}

// Entry 0 takes the first good device blocks in ascending order; later entries take good blocks in
// the order of the control table, and the index map keeps their position in that table. In each
// record w[0] is the first page, w[2] the last page filled and w[1] the page where the entry's
// room ends, itself not included.
int BBMgr_MTK_WCT_V310::MakeBootRemapTable(u32 s) {
  const u8* used = m_UsedMap[s].get();
  auto& map = m_BlockMap[s];
  auto& index = m_IndexMap[s];
  const u32 ppb = m_pages_per_block;
  const u32 n = static_cast<u32>(m_ctrlInfo.size());
  u64 c = 0;
  for (u32 j = 0; j < m_BootTable.size(); ++j) {
    const TImage& e = m_BootTable[j];
    if (!BadBlockOverNum(s, e)) return Fail(s, nullptr);
    Record& r = m_BootInfo[s][j];
    if (j == 0) {
      u64 p = 0;
      for (u32 x = e.start; x < e.start + e.blocks; ++x) {
        while (p < m_dev_blocks && used[p]) ++p;
        if (p >= m_dev_blocks) return Fail(s, "Not enough blocks on SKT %d \n");
        map[x] = index[x] = static_cast<u32>(p++);
      }
      c = 0;
      if (e.blocks > 0) {
        const u32 last = map[e.start + e.blocks - 1];
        const auto it = std::find(m_ctrlInfo.begin(), m_ctrlInfo.end(), last);
        // The next entry goes on behind the place of entry 0's last block in the control table, or
        // at the following number if the table does not list that block.
        c = it != m_ctrlInfo.end() ? static_cast<u64>(it - m_ctrlInfo.begin()) + 1 : u64{last} + 1;
      }
      r.w[0] = e.start * ppb;
    } else {
      for (u32 x = e.start; x < e.start + e.blocks; ++x) {
        while (c < n && used[m_ctrlInfo[c]]) ++c;
        if (c >= n) return Fail(s, "Not enough blocks on SKT %d \n");
        map[x] = m_ctrlInfo[c];
        index[x] = static_cast<u32>(c++);
      }
      r.w[0] = static_cast<u32>((e.blocks ? u64{index[e.start]} : c) * ppb);
    }
    r.w[2] = static_cast<u32>(c * ppb - 1);
    // With 64 pages per block, an entry of 4 blocks from position 10 with position 12 bad fills
    // 10, 11, 13 and 14: w[0] is 640 and w[2] is 959. A reserve of 8 makes w[1] 1152, so the next
    // entry starts at 18.
    r.w[1] = e.reserve ? r.w[0] + e.reserve * ppb : static_cast<u32>(c * ppb);
    c = r.w[1] / ppb;
  }
  const auto& rec = m_BootInfo[s];
  m_boot1Page[s] = rec.size() > 1 ? rec[1].w[0] : 0;
  m_bootEndPage[s] = rec.empty() ? 0 : rec.back().w[1];
  return 1;
}

// Continues in the control table where the boot room ends. Unlike in the boot records, w[1] here
// is the last page of the room, itself included, so the next image starts at w[1] + 1.
int BBMgr_MTK_WCT_V310::MakeCodeRemapTable(u32 s) {
  if (m_codeImageCnt == 0) return 1;
  const u8* used = m_UsedMap[s].get();
  auto& map = m_BlockMap[s];
  auto& index = m_IndexMap[s];
  const u32 ppb = m_pages_per_block;
  const u32 n = static_cast<u32>(m_ctrlInfo.size());
  const u32 k0 = m_bootEndPage[s] / ppb;
  m_k0[s] = k0;
  const TImage& cbr = m_ImageTable[0];
  if (cbr.reserve == 0 || cbr.blocks == 0)
    Raise(553, __LINE__, kSchemeFile, "Invalid mImage[0] blocks");
  const auto taken = [&](u64 k) { return k >= n || used[m_ctrlInfo[k]]; };
  u64 k = k0;
  for (u32 i = 0; i < m_codeImageCnt; ++i) {
    const TImage& e = m_ImageTable[i];
    if (!BadBlockOverNum(s, e)) return Fail(s, nullptr);
    Record& r = m_CodeInfo[s][i];
    u64 end = 0;
    if (i == 0) {
      // Image 0 keeps its positions and replaces bad blocks from behind them instead of shifting.
      // With k0 at 20 and a count of 2 it owns 20 to 23; if 21 is bad, its block comes from 24
      // while the index map still says 21.
      u64 k2 = u64{k0} + 2 * u64{m_normalCBRBlockCount};
      for (u32 x = e.start; x < e.start + e.blocks; ++x, ++k) {
        if (!taken(k)) {
          map[x] = m_ctrlInfo[k];
        } else {
          while (k2 < n && used[m_ctrlInfo[k2]]) ++k2;
          if (k2 >= n) return Fail(s, "Not enough blocks on SKT %d \n");
          map[x] = m_ctrlInfo[k2++];
        }
        index[x] = static_cast<u32>(k);
      }
      r.w[0] = k0 * ppb;
      end = k2;
    } else {
      for (u32 x = e.start; x < e.start + e.blocks; ++x) {
        while (k < n && used[m_ctrlInfo[k]]) ++k;
        if (k >= n) return Fail(s, "Not enough blocks on SKT %d \n");
        map[x] = m_ctrlInfo[k];
        index[x] = static_cast<u32>(k++);
      }
      // The image's range starts where the previous room ends even if the first blocks there are
      // bad; the boot entries instead start at the first block they use.
      r.w[0] = m_CodeInfo[s][i - 1].w[1] + 1;
      end = k;
    }
    // Attribute 0x40: the first block takes the last one's place, every other its predecessor's.
    if ((e.attribute & 0x40) && e.blocks > 1)
      for (u32 x = e.start + 1; x < e.start + e.blocks; ++x) {
        // Blocks 30, 31, 32 become 31, 30, 32 and then 32, 30, 31. The index map turns along with
        // them so that the mapping tables agree with the placement.
        std::swap(map[x], map[e.start]);
        std::swap(index[x], index[e.start]);
      }
    r.w[2] = static_cast<u32>(end * ppb - 1);
    // Without a reserve the room ends with the last block used, so the next image follows
    // directly.
    r.w[1] = static_cast<u32>((e.reserve ? u64{r.w[0]} + u64{e.reserve} * ppb : end * ppb) - 1);
    k = (u64{r.w[1]} + 1) / ppb;
  }
  return 1;
}

// Keeps a region's data blocks on the device blocks its table lists and replaces only the used
// ones, from spare entries of the same group. A table entry holds the group in its low byte and
// the device block above it.
int BBMgr_MTK_WCT_V310::MakeFSRemapTable(u32 s) {
  const u8* used = m_UsedMap[s].get();
  auto& map = m_BlockMap[s];
  const u32 main = m_mainarea_sz_bytes;
  const u64 blockBytes = u64{m_pages_per_block} * m_page_sz_bytes;
  if (m_dev_word_size != 1 && m_dev_word_size != 2)
    Raise(553, __LINE__, kSchemeFile, "Unsupported data width.\n");
  for (u32 ri = 0; ri < m_FsRegions.size(); ++ri) {
    const FsRegion& r = m_FsRegions[ri];
    std::vector<u8>& pages = m_FsMapPages[s][ri];
    if (!pages.empty())
      GetImageData(r.TableStart() * blockBytes, pages.data(), static_cast<u32>(pages.size()),
                   false);
    // A 16-bit number of the mapping table in device order, only inside its pages' data.
    const auto patch = [&](u64 byte, u32 v) {
      if (byte + 2 > u64{r.size} || byte / main >= r.tablePages) return;
      // Turns a data offset into one in the raw pages: byte 5000 with pages of 2048 + 64 bytes
      // lies in page 2 at 904, which is 5128 in the buffer.
      u8* p = pages.data() + (byte / main) * m_page_sz_bytes + ((byte % main) & ~u64{1});
      p[m_dev_word_size == 2 ? 1 : 0] = static_cast<u8>(v);
      p[m_dev_word_size == 2 ? 0 : 1] = static_cast<u8>(v >> 8);
    };
    // Each group has its own position in the spare entries, so a spare already given out is not
    // offered again.
    std::vector<u32> rvd(r.groups, r.rvd);
    bool replaced = false;
    for (u32 j = 0; j < r.data; ++j) {
      const u32 g = r.table[j] & 0xFF;
      u32 p = r.table[j] >> 8;
      if (used[p]) {
        u32& k = rvd[g];
        while (k < r.phys && ((r.table[k] & 0xFF) != g || used[r.table[k] >> 8])) ++k;
        if (k >= r.phys) return Fail(s, "Not enough blocks on SKT %d \n");
        p = r.table[k] >> 8;
        const u32 row = k / r.groups;
        patch(2 * u64{j}, row);
        // The table's last 16 bytes hold, per group, the row after the last one used. With 2
        // groups and a spare at k = 103, the data block gets row 51 and its group's number becomes
        // 52.
        if (r.size >= 16) patch(u64{r.size} - 16 + 2 * u64{g}, row + 1);
        ++k;
        replaced = true;
      }
      map[r.DataStart() + j] = p;
    }
    const u32 blockData = m_pages_per_block * main;
    // Without a replacement the image's table is still right, so the byte counts stay 0 and
    // PageDataGet uses the image pages.
    if (replaced)
      for (u32 t = 0; t < r.tableBlocks; ++t)
        m_TableBytes[s][r.TableStart() + t] =
            t + 1 < r.tableBlocks ? blockData : r.size - t * blockData;
    // The table's own blocks come from the top of the list downwards, in group 0 only. This has to
    // follow the data loop, because rvd[0] then marks where the spares used for data end and the
    // two must not meet. The index is signed so that it can pass below 0.
    s64 k = s64{r.phys} - 1;
    for (u32 t = 0; t < r.tableBlocks; ++t, --k) {
      while (k >= s64{rvd[0]} && ((r.table[static_cast<u32>(k)] & 0xFF) != 0 ||
                                  used[r.table[static_cast<u32>(k)] >> 8]))
        --k;
      if (k < s64{rvd[0]}) return Fail(s, "Not enough blocks on SKT %d \n");
      map[r.TableStart() + t] = r.table[static_cast<u32>(k)] >> 8;
    }
  }
  return 1;
}

// ---- pages -----------------------------------------------------------------------------------

void BBMgr_MTK_WCT_V310::MakeBRLYTPage(u8* buf, u32 s) const {
  PutWord(buf + 12, m_boot1Page[s]);
  PutWord(buf + 16, m_bootEndPage[s]);
  for (u32 j = 1; j < m_BootInfo[s].size(); ++j) {
    PutWord(buf + 28 + 20 * (j - 1), m_BootInfo[s][j].w[0]);
    PutWord(buf + 32 + 20 * (j - 1), m_BootInfo[s][j].w[1]);
  }
}

void BBMgr_MTK_WCT_V310::MakeCBRPage(u8* buf, u32 s) const { PutWord(buf + 64, m_k0[s]); }

void BBMgr_MTK_WCT_V310::MakeListPage(u8* buf, u32 s) const {
  const u32 k0 = m_k0[s];
  // These three are positions in the control table, not pages: the one before image 0, its first
  // and the last of its reserved room.
  PutWord(buf + 20, k0 - 1);
  PutWord(buf + 24, k0);
  PutWord(buf + 28, k0 + m_ImageTable[0].reserve - 1);
  u32 n = m_codeImageCnt;
  // A final image with attribute 0x80 and images with 0x10 get no range here; MakeSpacePage
  // records them in places of their own.
  if (n > 0 && (m_ImageTable[n - 1].attribute & 0x80)) --n;
  for (u32 i = 1; i < n; ++i) {
    if (m_ImageTable[i].attribute & 0x10) continue;
    PutWord(buf + 36 + 16 * i, m_CodeInfo[s][i].w[0]);
    PutWord(buf + 40 + 16 * i, m_CodeInfo[s][i].w[1]);
  }
}

// Writes the code image ranges in blocks, while MakeListPage writes pages. The two special images
// go to bytes 128 and 136 and stay 0xFF when absent.
void BBMgr_MTK_WCT_V310::MakeSpacePage(u8* buf, u32 s) const {
  const u32 ppb = m_pages_per_block;
  const auto span = [&](u32 i, u8* at) {
    PutWord(at, m_CodeInfo[s][i].w[0] / ppb);
    PutWord(at + 4, m_CodeInfo[s][i].w[2] / ppb);
  };
  std::memset(buf + 128, 0xFF, 16);
  if (m_UImageIdx >= 0 && static_cast<u32>(m_UImageIdx) < m_codeImageCnt)
    span(static_cast<u32>(m_UImageIdx), buf + 128);
  if (m_codeImageCnt > 0 && (m_ImageTable[m_codeImageCnt - 1].attribute & 0x80))
    span(m_codeImageCnt - 1, buf + 136);
  for (u32 j = 0; j < 20; ++j) {
    const u32 i = j + 1;
    if (i >= m_codeImageCnt || (m_ImageTable[i].attribute & 0x90)) continue;
    // The records go around the special area: images 1 to 10 lie in bytes 8 to 127 and images 11
    // to 20 in bytes 144 to 263.
    u8* at = buf + (j < 10 ? 8 + 12 * j : 144 + 12 * (j - 10));
    const u32 first = m_CodeInfo[s][i].w[0] / ppb;
    const u32 last = m_CodeInfo[s][i].w[2] / ppb;
    PutWord(at, first);
    PutWord(at + 4, last);
    PutWord(at + 8, m_ImageTable[i].reserve ? first + m_ImageTable[i].reserve - 1 : last);
  }
  // The sum covers the 67 words before it, including those kept from the image, so it has to be
  // formed after the last record is written.
  u32 sum = 0;
  for (u32 w = 0; w < 67; ++w) sum += Word(buf + 4 * w);
  PutWord(buf + 268, sum);
}

// Fills one page of an image's mapping table with control table positions from the index map. True
// means the page is not part of the table and the image's page stays.
bool BBMgr_MTK_WCT_V310::MakeMappingTablePage(u8* buf, u32 s, u32 image, u32 page) const {
  const TImage& e = m_ImageTable[image];
  const u32 n = m_mainarea_sz_bytes / 4;
  if ((e.attribute & 0x20) && page == 0) return true;
  // Attribute 0x20 moves the table's start to page 1. With 2048 data bytes a page holds 512
  // entries, so 600 blocks fill one page and 88 entries of the next, whose other words stay as in
  // the image.
  const u64 lo = u64{n} * (page - ((e.attribute & 0x20) ? 1 : 0));
  if (lo >= e.blocks) return true;
  for (u64 j = lo; j < std::min<u64>(lo + n, e.blocks); ++j) {
    const u64 x = u64{e.start} + 1 + j;
    PutWord(buf + 4 * (j - lo),
            x < m_IndexMap[s].size() ? m_IndexMap[s][static_cast<u32>(x)] : kNone);
  }
  return false;
}

// Returns a page of the region table as patched for this socket. PageDataGet asks only for pages
// inside a table with replacements, so finding none is a logic error.
const u8* BBMgr_MTK_WCT_V310::FsMapPage(u32 s, u32 blk, u32 page) const {
  for (u32 ri = 0; ri < m_FsRegions.size(); ++ri) {
    const FsRegion& r = m_FsRegions[ri];
    if (blk < r.TableStart() || blk >= r.TableStart() + r.tableBlocks) continue;
    const u64 at = (u64{blk - r.TableStart()} * m_pages_per_block + page) * m_page_sz_bytes;
    const std::vector<u8>& pages = m_FsMapPages[s][ri];
    if (at + m_page_sz_bytes > pages.size()) break;
    return pages.data() + at;
  }
  Raise(553, __LINE__, kSchemeFile, "Algo logic error!.\n");
}

// Turns the image's layout, data first and then spare, into sectors with both side by side. In a
// page of 2048 + 64 bytes, sector 1 takes data from 512 to byte 528 and spare from 2064 to byte
// 1040. The two buffers must not overlap.
void BBMgr_MTK_WCT_V310::ConvertFormat(u8* out, const u8* in) const {
  const u32 sectors = m_page_sz_bytes / kSector;
  for (u32 k = 0; k < sectors; ++k) {
    std::memcpy(out + kSector * k, in + 512 * k, 512);
    std::memcpy(out + kSector * k + 512, in + m_mainarea_sz_bytes + 16 * k, 16);
  }
}

void BBMgr_MTK_WCT_V310::SectorParity(u8* out) const {
  // The parity is formed over the bytes in unswapped order, so the page is swapped before it and
  // back afterwards on a 16-bit device.
  if (m_dev_word_size == 2) bbm::kit::SwapPairs(out, m_page_sz_bytes);
  for (u32 k = 0; k < m_page_sz_bytes / kSector; ++k) bbm::ecc::MtkBch4Parity(out + kSector * k);
  if (m_dev_word_size == 2) bbm::kit::SwapPairs(out, m_page_sz_bytes);
}

// Builds the dummy block directly in the sector layout: page 0 carries the pattern and the remark
// value that BB_MarkQueryPage looks for, and the other pages stay 0xFF.
void BBMgr_MTK_WCT_V310::DummyPage(u32 page, u8* out) const {
  std::memset(out, 0xFF, m_page_sz_bytes);
  if (page != 0) return;
  const u32 len = static_cast<u32>(m_RemarkPattern.size());
  std::memcpy(out, m_RemarkPattern.data(), len);
  if (m_dev_word_size == 2) {
    // An odd length is rounded up so that the last character is swapped with the 0xFF after it and
    // not left out.
    bbm::kit::SwapPairs(out, (len + 1) & ~1u);
    out[kBIOffset] = static_cast<u8>(m_remarkValue >> 8);
    out[kBIOffset + 1] = static_cast<u8>(m_remarkValue);
  } else {
    out[kBIOffset] = static_cast<u8>(m_remarkValue);
    out[kBIOffset + 1] = static_cast<u8>(m_remarkValue >> 8);
  }
}

// Chooses per socket between the image's page, a rebuilt one and a patched region table, and
// delivers them in the sector layout. The mode stays common while no socket needs a page of its
// own.
int BBMgr_MTK_WCT_V310::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                    ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  mode = common;
  if (blk == 0) {
    DummyPage(page, m_OutPage[0].get());
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = m_OutPage[0].get();
    return 0;
  }
  // Kept apart because data[0] is redirected to an output buffer before the image page has been
  // used for the last time.
  const u8* image = data[0];
  if (!image) return 0;
  enum Kind { kNoPage, kBrlyt, kCbr, kList, kSpace, kTable };
  Kind kind = kNoPage;
  u32 which = 0;
  if (!m_BootTable.empty() && m_BootTable[0].blocks > 0 && blk == m_BootTable[0].start &&
      page == 1) {
    kind = kBrlyt;
  } else if (m_codeImageCnt > 0 && m_ImageTable[0].blocks > 0 && blk == m_ImageTable[0].start &&
             (page == 0 || page == 2 || page == 3)) {
    kind = page == 0 ? kCbr : page == 2 ? kList : kSpace;
  } else {
    // Attribute 0x40 or 0x01 on a later code image means a mapping table in its first block. Which
    // pages of that block belong to the table is left to MakeMappingTablePage.
    for (u32 i = 1; i < m_codeImageCnt; ++i)
      if (blk == m_ImageTable[i].start && (m_ImageTable[i].attribute & 0x41)) {
        kind = kTable;
        which = i;
        break;
      }
  }
  bool rebuilt[kMaxSockets] = {};
  bool any = false;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    u8* work = m_WorkPage.data();
    // The byte count limits the replacement to pages holding table data: 5000 bytes with 2048 per
    // page cover pages 0 to 2, and page 3 still comes from the image.
    const bool fsPage = m_TableBytes[s].size() > blk && m_TableBytes[s][blk] != 0 &&
                        u64{page} * m_mainarea_sz_bytes < m_TableBytes[s][blk];
    if (fsPage) {
      std::memcpy(work, FsMapPage(s, blk, page), m_page_sz_bytes);
    } else {
      if (kind == kNoPage) continue;
      std::memcpy(work, image, m_page_sz_bytes);
      switch (kind) {
        case kBrlyt:
          MakeBRLYTPage(work, s);
          break;
        case kCbr:
          MakeCBRPage(work, s);
          break;
        case kList:
          MakeListPage(work, s);
          break;
        case kSpace:
          MakeSpacePage(work, s);
          break;
        case kTable:
          if (MakeMappingTablePage(work, s, which, page)) continue;
          break;
        case kNoPage:
          break;
      }
    }
    ConvertFormat(m_OutPage[s].get(), work);
    // Parity is formed again only for pages built here; pages taken from the image keep the spare
    // bytes they came with.
    SectorParity(m_OutPage[s].get());
    rebuilt[s] = any = true;
  }
  if (!any) {
    ConvertFormat(m_OutPage[0].get(), image);
    data[0] = m_OutPage[0].get();
    return 0;
  }
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    // Once one socket differs, all need a buffer of their own, so sockets without a rebuilt page
    // get the converted image page.
    if (!rebuilt[s]) ConvertFormat(m_OutPage[s].get(), image);
    data[s] = m_OutPage[s].get();
  }
  mode = per_socket;
  return 0;
}

BBM_SCHEME(BBMgr_MTK_WCT_V310, "MTK WCT/SE2/CS5 Style V310", 232, "BBMgr_MTK_WCT_V310");
