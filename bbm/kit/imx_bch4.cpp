/*
 * Builds a DBBT page and a bad block list page for each socket and finds such tables again on
 * programmed devices. Initialize must run first: it reads the parameters, allocates the buffers
 * and takes the marker position that the encoder needs from image page 0. BadBlocksReadNotify then
 * maps the partitions and encodes both pages from the sockets' lists, and PageDataGet hands them
 * out in place of the image's pages. The table operations feed m_search, whose stop answer also
 * goes into the result of BadBlocksReadNotify.
 */
#include "bbm/kit/imx_bch4.h"

#include <algorithm>
#include <cstring>

#include "bbm/ecc/bch4_imx.h"
#include "bbm/kit/bad_list.h"
#include "bbm/kit/imx_tab_texts.h"
#include "bbm/kit/imx_table_read.h"
#include "bbm/kit/raise.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"
#include "hw/lm_phapi.h"

namespace bbm::kit {

namespace {

constexpr u32 kFcbPageBytes = 1036;  // FCB bytes 12..523 and their parity 524..1035

constexpr ImxTexts Bch4PageTexts() {
  ImxTexts t = kImxTabPageTexts;
  t.tableSearch =
      "Searching\tDBBT table- Dut %d\t indx: %d  count: %x adr:0x0 BB\tCount: %x %x %x\t%x ";
  return t;
}
constexpr ImxTexts kPageTexts = Bch4PageTexts();
constexpr const char* kPageDataMalloc = "m_page_data Malloc\tis not successful.";
constexpr const char* kImagePageMalloc = "m_DBBT_ImagePage0 Malloc is not successful .";

}  // namespace

// The owner holds this object as a member and may still be under construction, so only the
// reference is stored here. The file pointer is kept, not copied, and must outlive the object.
ImxBch4Dbbt::ImxBch4Dbbt(BadBlockMgr& owner, u32 markerOffset, const char* file)
    : m_(owner), marker_offset_(markerOffset), file_(file) {}

// Callers rely on this not returning: Initialize, for one, indexes m_parts right after a range
// check that ends here.
void ImxBch4Dbbt::Fail(u32 line, const std::string& text) const {
  RaiseFor(m_, 553, line, file_, text.c_str());
}

// Needs m_DBBT_ImagePage0 allocated with a full page. Leaves the page's bytes there and the marker
// position, stored low byte first, in m_bbm_byte_pos.
void ImxBch4Dbbt::LoadImagePage0() {
  const u32 want = m_.m_page_sz_bytes;  // an image page is a device page here
  if (marker_offset_ + 2 > want)
    Fail(__LINE__, hostif::Format("An image page of %u bytes does not hold the marker position "
                                  "at bytes %u and %u",
                                  want, marker_offset_, marker_offset_ + 1));
  u8* own = m_DBBT_ImagePage0.get();
  u8* buf = own;
  const u32 got = m_.m_api_p->ImageBufGet(0, &buf, want);
  if (buf && buf != own) {  // the host handed out a buffer of its own: keep the bytes, give it back
    if (got == want) std::memcpy(own, buf, got);
    // Given back before the length check, because Fail does not return and a short read would
    // otherwise leak the buffer.
    m_.m_api_p->MemFree(buf);
  }
  if (got != want) Fail(__LINE__, "ImageBufGet failed");
  m_bbm_byte_pos = load_le16(own + marker_offset_);
}

void ImxBch4Dbbt::Initialize() {
  FlashProgAPI* api = m_.m_api_p;
  // The defaults are set anew on each call, so a value from an earlier Initialize does not linger.
  m_fw_start_block = 8;
  m_fcb_copies = 4;
  m_dbbt_last_part = 0;
  api->ParamValueGet("iMX FW Starting Block #", &m_fw_start_block);
  api->ParamValueGet("iMX FCB Copies", &m_fcb_copies);
  api->ParamValueGet("iMX DBBT last partition included in DBBT", &m_dbbt_last_part);
  m_dbbt_last_end = 0;
  m_.BadBlockMgr::Initialize();

  const u32 pb = m_.m_page_sz_bytes;
  const u32 main = m_.m_mainarea_sz_bytes;
  // The raw page must fit the page and the encoder's buffers, with an even number of chunks.
  if (!Bch4PageFits(main, pb))
    Fail(__LINE__,
         hostif::Format("A page of %u main and %u page bytes cannot hold the BCH-4 raw layout "
                        "(an even number of 512-byte chunks, %u bytes, pages up to 8192 bytes)",
                        main, pb, Bch4RawBytes(main)));
  for (PageBuffers* set : {&m_page_data, &m_dbbt_page, &m_bbt_page})
    if (!AllocPageBuffers(*set, api, pb, 0xFF)) Fail(__LINE__, kPageDataMalloc);
  if (m_DBBT_ImagePage0.empty() && !m_DBBT_ImagePage0.Alloc(api, pb))
    Fail(__LINE__, kImagePageMalloc);
  m_DBBT_ImagePage0.FillBytes(0);
  if (!m_search.Alloc(api, m_.m_dev_blocks)) Fail(__LINE__, kImxTabSchemeTexts.malloc);
  // Must follow the allocation above and precede the marker check, which tests the position loaded
  // here. For a main area of 2048 bytes the error text gives the last chunk as bytes 1536..2046.
  LoadImagePage0();
  // The marker position indexes the encoder's page: it must lie in the last chunk.
  if (!Bch4MarkerInLastChunk(main, m_bbm_byte_pos))
    Fail(__LINE__,
         hostif::Format("Image page 0 bytes %u..%u give the bad block marker position "
                        "%u, outside the last chunk (bytes %u..%u of the main area)",
                        marker_offset_, marker_offset_ + 1, m_bbm_byte_pos, main - 512, main - 2));

  m_parts.Read(m_, kImxTabPartitionTexts, file_);
  if (m_dbbt_last_part != 0) {
    if (m_dbbt_last_part > ImxPartitionTable::kPartitions)
      Fail(__LINE__, hostif::Format("iMX DBBT last partition included in DBBT = %u lies beyond "
                                    "the %u partitions",
                                    m_dbbt_last_part, ImxPartitionTable::kPartitions));
    // The parameter counts partitions from 1: a value of 2 takes the End of m_parts[1]. With 0,
    // m_dbbt_last_end stays 0, which means that the list has no upper limit.
    m_dbbt_last_end = m_parts[m_dbbt_last_part - 1].end;
  }
  m_search.ListedUpTo(m_dbbt_last_end);
  api->BlockSelectDone();
  if (!m_block_map.Alloc(api, m_.m_dev_blocks)) Fail(__LINE__, kImxTabSchemeTexts.malloc);
}

int ImxBch4Dbbt::PageDataGet(u32 block, u32 page, BadBlockMgr::DATA_MODE_E& mode, u8** data,
                             ImagePageInfo& info) {
  mode = BadBlockMgr::common;
  m_.BadBlockMgr::PageDataGet(block, page, mode, data, info);
  // With the default parameters these are blocks 4..7. Pages other than 0 and 4 keep what the base
  // class delivered.
  if (block < m_fw_start_block && block >= m_fcb_copies) {
    if (page == 0 || page == 4) {
      PageBuffers& src = page == 0 ? m_dbbt_page : m_bbt_page;
      mode = BadBlockMgr::per_socket;
      for (u32 s = 0; s < kMaxSockets; ++s) data[s] = src[s].get();
    }
  } else if (block < m_fw_start_block && block == 0 && page == 0 &&
             m_.m_page_sz_bytes >= kFcbPageBytes) {
    // The result is dropped on purpose of the flow: a page whose checksum differs is passed on as
    // it is, while a parity error raises 552 inside the call.
    ImxVerifyFcb(m_, kPageTexts, m_trace_level, data[0], block, page, file_);
  }
  // Every block, the boot blocks too, goes where its partition's walk sends it: a socket gets
  // nothing there only when that block is one it reported bad (partitions kept in place hold
  // their bad blocks).
  m_block_map.WithholdBadTargets(m_, block, mode, data);
  return 0;
}

bool ImxBch4Dbbt::MapBlocks() {
  ImxMapRules rules;
  rules.oneToOne = 2;
  rules.noGoodText = kImxTabSchemeTexts.noGood;
  rules.shortText = kImxTabSchemeTexts.notEnough;
  return m_block_map.Build(m_, m_parts, rules, file_);
}

// Expects n to be at most kImxListCapacity and m_bbm_byte_pos to be loaded. Both pages are rebuilt
// from scratch, so nothing of an earlier list survives.
void ImxBch4Dbbt::BuildPages(u32 s, u32 n) {
  const u32 pb = m_.m_page_sz_bytes;
  const u32 main = m_.m_mainarea_sz_bytes;
  u8* dbbt = m_dbbt_page[s].get();
  std::memset(dbbt, 0xFF, pb);
  std::memset(dbbt + kImxMeta, 0, main);
  std::memcpy(dbbt + 14, "DBBT", 4);
  const u8 version[4] = {0x00, 0x00, 0x00, 0x01};
  std::memcpy(dbbt + 18, version, 4);
  // Number of list pages, rounded up: with a main area of 2048 bytes, n = 3 gives (12 + 2047) /
  // 2048 = 1 and n = 0 gives 0.
  store_le32(dbbt + 26, static_cast<u32>((u64{4} * n + main - 1) / main));
  Bch4EncodePage(m_.m_api_p, dbbt, main, pb, m_bbm_byte_pos, file_);

  u8* list = m_bbt_page[s].get();
  std::memset(list, 0xFF, pb);
  // An empty list stays all 0xFF and is not encoded; the search accepts just such a page when the
  // DBBT page counts 0 list pages.
  if (n == 0) return;
  store_le32(list + 10, 0);
  store_le32(list + 14, n);
  const BadBlockMgr::BadBlkTable* entries = m_.m_bb_table_p[s];
  for (u32 i = 0; i < n; ++i) store_le32(list + 18 + 4 * i, entries[i].blockNum);
  Bch4EncodePage(m_.m_api_p, list, main, pb, m_bbm_byte_pos, file_);
  if (m_.m_dev_word_size == 2)
    for (u32 i = 0; i + 1 < pb; i += 2) std::swap(list[i], list[i + 1]);
}

void ImxBch4Dbbt::CreateDBBTPage() {
  const u32 active = ::ActiveDUTMaskGet();
  for (u32 s = 0; s < kMaxSockets; ++s) {
    const BadList listed = BadList::Of(m_, s);
    u32 n = 0;
    // BuildPages takes the first n entries of the table, so the count is right only if the blocks
    // up to the limit stand first. With a limit of 99, the list 10, 50, 900 gives n = 2.
    for (const auto& e : listed)
      if (m_dbbt_last_end == 0 || e.blockNum <= m_dbbt_last_end) ++n;
    // The read-back finds the list in chunk 0: a longer one fails its socket instead.
    if (n > kImxListCapacity) {
      // Pages are built for inactive sockets too, but only an active one is logged and failed. The
      // count is cut to 126 in either case, so BuildPages stays in front of the parity.
      if ((active >> s) & 1u) {
        m_.m_api_p->LogWrite(
            hostif::Format(kPageTexts.listTooLong, SktNumber(s), n, kImxListCapacity).c_str());
        if (SocketFailStops(m_.m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1)) stop_ = true;
      }
      n = kImxListCapacity;
    }
    BuildPages(s, n);
  }
}

// A failure in the base class returns before any map or page is built. Otherwise stop_ is cleared
// first, because MapBlocks and CreateDBBTPage can only set it, and the pages are built even when
// the mapping asks to stop.
bool ImxBch4Dbbt::BadBlocksReadNotify() {
  m_search.ListsKnown();
  if (const bool failed = m_.BadBlockMgr::BadBlocksReadNotify()) return failed;
  stop_ = false;
  if (MapBlocks()) stop_ = true;
  CreateDBBTPage();
  return stop_ || m_search.stop();
}

int ImxBch4Dbbt::BB_TableQueryPage(int index, int& block, int& page) {
  if (!ImxTableQueryPage(index, block, page)) return 0;
  if (m_trace_level >= kPageTexts.tableQueryLevel)
    m_.m_api_p->LogWrite(hostif::Format(kPageTexts.tableQuery, index, block, page).c_str());
  return 1;
}

bool ImxBch4Dbbt::BB_TableAnalyzeResult(int index, u16** pages) {
  ImxTableLayout layout;
  layout.mainBytes = m_.m_mainarea_sz_bytes;
  // List pages count only inside the block range that PageDataGet fills. The other layout defaults
  // match BuildPages: metadata of 10 bytes and the list page count at byte 26.
  layout.firstBlock = m_fcb_copies;
  layout.endBlock = m_fw_start_block;
  const ImxTableRead how{kPageTexts, m_trace_level, layout, kImxTabSchemeTexts.flexmemcpy, file_};
  return ImxReadTablePage(m_, m_search, m_page_data, how, index, pages);
}

bool ImxBch4Dbbt::BB_GetBadBlockInfo(u8* info) { return m_search.Info(m_, kPageTexts, info); }

void ImxBch4Dbbt::Release() {
  for (PageBuffers* set : {&m_page_data, &m_dbbt_page, &m_bbt_page})
    for (auto& b : *set) b.reset();
  m_DBBT_ImagePage0.reset();
  // Only the log line needs the host interface; the buffers are released without this test.
  if (m_.m_api_p) m_.m_api_p->LogWrite(hostif::Format("IMX6 dtor %x", 0).c_str());
}

}  // namespace bbm::kit
