#include "bbm/kit/imx_dbbt.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "bbm/kit/bad_list.h"
#include "bbm/kit/block_select.h"
#include "bbm/kit/image_read.h"
#include "bbm/kit/imx_table_read.h"
#include "bbm/kit/mark_codes.h"
#include "bbm/kit/raise.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"
#include "hw/lm_phapi.h"

namespace bbm::kit {

namespace {

constexpr u32 kNone = 0xFFFFFFFFu;
constexpr u32 kFcbPageBytes = 1036;  // FCB bytes 12..523 and their parity 524..1035

// A data parameter's block from the host, given back when it goes out of scope.
class HostBlock {
 public:
  explicit HostBlock(FlashProgAPI* api) : api_(api) {}
  ~HostBlock() {
    if (p_) api_->MemFree(p_);
  }
  HostBlock(const HostBlock&) = delete;
  HostBlock& operator=(const HostBlock&) = delete;
  u8** where() { return &p_; }
  const u8* get() const { return p_; }

 private:
  FlashProgAPI* api_;
  u8* p_ = nullptr;
};

}  // namespace

ImxDbbt::ImxDbbt(BadBlockMgr& owner, const ImxDbbtFormat& format, const char* file)
    : m_parts(format.attributes, format.checks),
      m_bch8(owner.m_api_p, file),
      m_(owner),
      f_(format),
      file_(file) {
  m_chipid_sig.fill(0xFF);
  if (f_.raw) m_bch = std::make_unique<BCH_ECC_IMX>(owner.m_api_p);
  if (f_.ctorLine && m_.m_api_p) m_.m_api_p->LogWrite(f_.ctorLine);
}

void ImxDbbt::Log(const std::string& line) const { m_.m_api_p->LogWrite(line.c_str()); }

void ImxDbbt::Fail(u32 error, u32 line, const char* text) const {
  RaiseFor(m_, error, line, file_, text);
}

// ---- Initialize -------------------------------------------------------------------------------

void ImxDbbt::ReadParameters() {
  FlashProgAPI* api = m_.m_api_p;
  const ImxParamNames& n = f_.params;
  const auto get = [api](const char* name, u32& v, u32 fallback) {
    v = fallback;
    api->ParamValueGet(name, &v);
  };
  get(n.bbtEnabled, m_bbt_enabled, m_bbt_enabled);
  get(n.trace, m_trace_level, 1);
  get(n.fwStart, m_fw_start_block, f_.fwDefault);
  get(n.dbbtCreate, m_dbbt_create, 0);
  get(n.fcbCopies, m_fcb_copies, f_.fcbDefault);
  get(n.dbbtCopies, m_dbbt_copies, f_.dbbtCopiesDefault);
  if (f_.pages == ImxDbbtFormat::Pages::kImx6) get(n.dbbtStartPage, m_dbbt_start_page, 256);
  if (f_.pages == ImxDbbtFormat::Pages::kD3) {
    get(n.etfsStart, m_ETFS_Erased_Block_Start, kNone);
    get(n.etfsScan, m_ETFS_Scan_Block, kNone);
  }
  get(n.dbbtLastPart, m_dbbt_last_part, 0);
  m_dbbt_last_end = 0;
  get(n.chipIdProg, m_chipid_prog, 0);
  get(n.chipIdBlock, m_chipid_block, 4096);
}

void ImxDbbt::ReadSignature() {
  m_chipid_sig.fill(0xFF);
  if (f_.signatureText) {
    char text[33];
    std::memset(text, 0xFF, sizeof text);
    if (!m_.m_api_p->ParamStringGet(f_.params.signature, text, sizeof text)) return;
    const u8* s = reinterpret_cast<const u8*>(text);
    if (s[0] != 0xFF)
      Log(hostif::Format(f_.texts.signatureFound, m_chipid_block, s[0], s[1], s[2], s[30]));
    std::memcpy(m_chipid_sig.data(), s, m_chipid_sig.size());
    if (m_chipid_prog != 0) m_chipid_prog = 2;
    return;
  }
  HostBlock sig(m_.m_api_p);
  const u32 bytes = m_.m_api_p->SFDataGet(f_.params.signature, sig.where());
  if (bytes == 0 || !sig.get()) return;
  if (bytes < m_chipid_sig.size())
    Fail(553, __LINE__,
         hostif::Format("%s holds %u bytes; the chip ID takes 32", f_.params.signature, bytes)
             .c_str());
  const u8* s = sig.get();
  if (s[0] != 0xFF)
    Log(hostif::Format(f_.texts.signatureFound, m_chipid_block, s[0], s[1], s[2], s[30]));
  std::memcpy(m_chipid_sig.data(), s, m_chipid_sig.size());
  if (m_chipid_prog != 0) m_chipid_prog = 2;
}

void ImxDbbt::LoadImageDbbt() {
  const u64 page = f_.pages == ImxDbbtFormat::Pages::kImx6
                       ? u64{m_dbbt_start_page}
                       : u64{m_fcb_copies} * m_.m_pages_per_block;
  const u64 offset = page * m_.m_page_sz_bytes;
  LM_Phapi::fc_printf((std::string(f_.name) + f_.texts.loading).c_str(), m_.m_page_sz_bytes,
                      static_cast<u32>(offset));
  u8* own = m_DBBT_ImagePage0.get();
  u8* buf = own;
  const u32 got = m_.m_api_p->ImageBufGet(offset, &buf, m_.m_page_sz_bytes);
  if (buf && buf != own) {  // the host handed out a buffer of its own: keep the bytes, give it back
    if (got == m_.m_page_sz_bytes) std::memcpy(own, buf, got);
    m_.m_api_p->MemFree(buf);
  }
  if (got != m_.m_page_sz_bytes) Fail(553, __LINE__, f_.texts.imageBufGet);
  if (std::memcmp(own + meta() + 4, "DBBT", 4) != 0) Fail(553, __LINE__, f_.texts.imageSignature);
}

void ImxDbbt::Initialize() {
  FlashProgAPI* api = m_.m_api_p;
  const ImxSchemeTexts& t = f_.texts;
  ReadParameters();
  ReadSignature();
  Log(hostif::Format(f_.banner, __DATE__, __TIME__, m_fw_start_block, m_fcb_copies, m_dbbt_copies,
                     m_dbbt_create, m_chipid_prog, m_chipid_block, m_trace_level));
  LM_Phapi::fc_printf("\n");
  m_.BadBlockMgr::Initialize();
  LM_Phapi::fc_printf("\n");

  const u32 pb = m_.m_page_sz_bytes;
  const bool d3 = f_.pages == ImxDbbtFormat::Pages::kD3;
  // The pages the scheme encodes itself must hold its layout.
  if (m_dbbt_create != 0 || (m_chipid_prog != 0 && !d3)) {
    if (f_.raw && !ImxRawFits(*f_.raw, pb))
      Fail(553, __LINE__,
           hostif::Format("A page of %u bytes cannot hold the BCH page layout of %u chunks (%llu "
                          "bytes, pages up to %u bytes)",
                          pb, ImxRawChunks(pb),
                          static_cast<unsigned long long>(ImxRawBytes(*f_.raw, pb)),
                          f_.raw->workBytes ? f_.raw->workBytes : pb)
               .c_str());
    if (!f_.raw && !ImxBch8LayoutFits(pb))
      Fail(553, __LINE__,
           hostif::Format("A page of %u bytes cannot hold the BCH-8 layout of %u chunks (%u bytes)",
                          pb, ImxChunks(pb), kImxMeta + kImxChunkStride * ImxChunks(pb))
               .c_str());
  }
  if (!f_.raw) m_bch8.Setup();

  for (PageBuffers* set : {&m_page_data, &m_dbbt_page, &m_bbt_page})
    if (!AllocPageBuffers(*set, api, pb, 0xFF)) Fail(553, __LINE__, t.malloc);
  if (m_DBBT_ImagePage0.empty() && !m_DBBT_ImagePage0.Alloc(api, pb)) Fail(553, __LINE__, t.malloc);
  m_DBBT_ImagePage0.FillBytes(0);
  if (d3) {
    if (m_erased_marker_page.empty() && !m_erased_marker_page.Alloc(api, pb))
      Fail(553, __LINE__, t.malloc);
    m_erased_marker_page.FillBytes(0xFF);
    if (pb >= 16) std::memcpy(m_erased_marker_page.get() + 8, "iwlufmbp", 8);
  }
  if (m_dbbt_create != 0) LoadImageDbbt();
  if (!m_search.Alloc(api, m_.m_dev_blocks)) Fail(553, __LINE__, t.malloc);

  m_parts.Read(m_, f_.partitionTexts, file_);
  m_last_part_start = m_parts.count() ? m_parts[m_parts.count() - 1].start : 0;
  if (m_dbbt_last_part != 0) {
    if (m_dbbt_last_part > ImxPartitionTable::kPartitions)
      Fail(553, __LINE__,
           hostif::Format("%s = %u lies beyond the %u partitions", f_.params.dbbtLastPart,
                          m_dbbt_last_part, ImxPartitionTable::kPartitions)
               .c_str());
    m_dbbt_last_end = m_parts[m_dbbt_last_part - 1].end;
  }
  m_search.ListedUpTo(m_dbbt_last_end);
  if (f_.pages == ImxDbbtFormat::Pages::kImx6 && m_dbbt_create != 0 &&
      u64{m_dbbt_start_page} + 4 >= m_.m_pages_per_block)
    Log(
        hostif::Format("%s = %u: the DBBT page (%u) or its list page (%u) lies beyond the %u "
                       "pages of a block and is not written",
                       f_.params.dbbtStartPage, m_dbbt_start_page, m_dbbt_start_page,
                       m_dbbt_start_page + 4, m_.m_pages_per_block));
  if (m_chipid_prog != 0) {
    if (m_chipid_block >= m_.m_dev_blocks)
      Fail(553, __LINE__,
           hostif::Format("%s = %u lies beyond the %u blocks of the device", f_.params.chipIdBlock,
                          m_chipid_block, m_.m_dev_blocks)
               .c_str());
    api->BlockSelect(1, m_chipid_block, 1);
    Log(hostif::Format(t.chipIdEnabled, m_chipid_block));
  }
  api->BlockSelectDone();
  if (!m_block_map.Alloc(api, m_.m_dev_blocks)) Fail(553, __LINE__, t.malloc);
  if (m_special_bbmark.empty()) {
    const MarkCodeRules rules{.entries = 64,
                              .smallPageMarkOnly5 = true,
                              .validName = f_.params.markValid,
                              .offsetName = f_.params.markOffset,
                              .masksName = f_.params.markMasks,
                              .widthError = t.width,
                              .allocError = t.malloc};
    BuildMarkCodes(m_, m_special_bbmark, rules, file_);
  }
}

// ---- translation and page data ---------------------------------------------------------------

void ImxDbbt::BlockNumTranslate(u32 logBlock, u32* phys) {
  if (logBlock >= m_.m_dev_blocks) Fail(552, __LINE__, f_.texts.wrongBlock);
  m_block_map.Translate(logBlock, phys);
}

u32 ImxDbbt::NumBlocksProgGet() const {
  if (m_chipid_prog != 0 && m_chipid_block >= m_.m_dev_blocks) return m_chipid_block + 1;
  return m_.m_dev_blocks;
}

void ImxDbbt::EncodePage(u8* page, u8* lastParity) {
  if (f_.raw)
    EncodeImxRawPage(*m_bch, m_.m_api_p, *f_.raw, page, m_.m_page_sz_bytes, lastParity, file_);
  else
    EncodeBch8Layout(m_bch8, page, m_.m_page_sz_bytes, lastParity);
}

bool ImxDbbt::LastChunkAgrees(const u8* page, const u8* lastParity) const {
  if (f_.raw) return ImxRawLastChunkAgrees(*f_.raw, page, m_.m_page_sz_bytes, lastParity);
  return CheckBch8LastChunk(page, m_.m_page_sz_bytes, lastParity);
}

void ImxDbbt::SwapEndianBuff(u8* buf, u32 count) const {
  for (u32 i = 0; i + 1 < count; i += 2) std::swap(buf[i], buf[i + 1]);
}

void ImxDbbt::BuildChipIdPages(u32 block, u32 page, BadBlockMgr::DATA_MODE_E& mode, u8** data,
                               const u8* source, u32 sourceBytes) {
  const u32 pb = m_.m_page_sz_bytes;
  if (f_.texts.chipIdBlk)
    Log(hostif::Format(f_.texts.chipIdBlk, block, m_chipid_prog, m_chipid_sig[0], m_chipid_sig[1]));
  mode = BadBlockMgr::per_socket;
  for (auto& buf : m_page_data) {
    std::memset(buf.get(), 0xFF, pb);
    std::memcpy(buf.get(), source, std::min(pb, sourceBytes));
  }
  const u32 active = ::ActiveDUTMaskGet();
  const ImxTexts& t = f_.pageTexts;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    if (!((active >> s) & 1u)) continue;
    u8* p = m_page_data[s].get();
    if (ImxChipId(p, m_chipid_sig)) {
      Log(hostif::Format(t.chipRelocated, block, page, 10, p[10], p[11], p[12], p[13]));
      u8 e[kMaxParity];
      EncodePage(p, e);
      ++m_log_once;
      Log(hostif::Format(t.chipLine, block, page, p[10], p[11], p[12], p[13], p[14], p[15], p[16],
                         p[17], p[18], p[19], p[20], p[21], e[0], e[1], e[2], e[3], e[4], e[5],
                         e[6], e[7], e[8], e[9], e[10], e[11], e[12]));
    }
    if (m_.m_dev_word_size == 2) SwapEndianBuff(p, pb);
    data[s] = p;
  }
}

void ImxDbbt::BootBlockPages(u32 block, u32 page, BadBlockMgr::DATA_MODE_E& mode, u8** data) {
  const u32 pb = m_.m_page_sz_bytes;
  const bool six = f_.pages == ImxDbbtFormat::Pages::kImx6;
  const bool fcb = block < m_fcb_copies && page == 0 && (six || block == 0);
  if (fcb && pb >= kFcbPageBytes &&
      ImxVerifyFcb(m_, f_.pageTexts, m_trace_level, data[0], block, page, file_))
    m_fcb_verified = 1;
  const bool dbbt_block = six || block >= m_fcb_copies;
  const u32 dbbt_page = six ? m_dbbt_start_page : 0;
  if (m_dbbt_create != 0 && dbbt_block && (page == dbbt_page || page - dbbt_page == 4)) {
    PageBuffers& src = page == dbbt_page ? m_dbbt_page : m_bbt_page;
    mode = BadBlockMgr::per_socket;
    for (u32 s = 0; s < kMaxSockets; ++s) data[s] = src[s].get();
  }
  // A boot block goes where its partition's walk sends it, as every other block does: a socket
  // gets nothing there only when that block is one it reported bad. (A skipping partition can
  // lie below the firmware; testing the image block's own number would drop its data there.)
  const u32 withheld = m_block_map.WithholdBadTargets(m_, block, mode, data);
  if (!f_.texts.badIgnored || m_trace_level == 0 || page != 0) return;
  for (u32 s = 0; s < kMaxSockets; ++s)
    if ((withheld >> s) & 1u) Log(hostif::Format(f_.texts.badIgnored, SktNumber(s), block));
}

void ImxDbbt::LastPartitionPages(u32 block, u32 page, BadBlockMgr::DATA_MODE_E& mode, u8** data) {
  const u32 pb = m_.m_page_sz_bytes;
  if (m_ETFS_Erased_Block_Start == kNone) {
    if (m_ETFS_Scan_Block < m_.m_dev_blocks) {
      m_ETFS_Erased_Block_Start = m_ETFS_Scan_Block;
    } else if (page == 0 &&
               (pb == 0 || (data[0] && !m_erased_marker_page.empty() &&
                            std::memcmp(data[0], m_erased_marker_page.get(), pb) == 0))) {
      m_ETFS_Erased_Block_Start = block;
      LM_Phapi::fc_printf("m_ETFS_Erased_Block_Start = %d\n", block);
    }
  }
  // A page withheld from the erased tail is withheld from every socket.
  if (block >= m_ETFS_Erased_Block_Start && page != 0) {
    for (u32 s = 0; s < kMaxSockets; ++s) data[s] = nullptr;
    return;
  }
  // Nothing goes where a socket has no block, nor into a block it reported bad (partition 0
  // kept in place can be the last partition too).
  u32 phys[kMaxSockets];
  m_block_map.Translate(block, phys);
  for (u32 s = 0; s < kMaxSockets; ++s) {
    if (phys[s] != kNone && !BadList::Of(m_, s).Contains(phys[s])) continue;
    mode = BadBlockMgr::per_socket;
    data[s] = nullptr;
  }
}

int ImxDbbt::PageDataGet(u32 block, u32 page, BadBlockMgr::DATA_MODE_E& mode, u8** data,
                         ImagePageInfo& info) {
  const u32 pb = m_.m_page_sz_bytes;
  mode = BadBlockMgr::common;
  if (f_.pages == ImxDbbtFormat::Pages::kD3) {  // no chip-ID page: its block is the image's
    m_.BadBlockMgr::PageDataGet(block, page, mode, data, info);
    if (block < m_fw_start_block)
      BootBlockPages(block, page, mode, data);
    else if (block >= m_last_part_start)
      LastPartitionPages(block, page, mode, data);
    else
      m_block_map.WithholdBadTargets(m_, block, mode, data);
    return 0;
  }
  // A one-page description of the chip-ID block's page (the streaming path's) is used as it is;
  // a window of more than a page (the standard path's) gives the page like every other.
  const u64 window = info.data && info.dataEnd >= info.data ? u64(info.dataEnd - info.data) + 1 : 0;
  const bool one_page = block == m_chipid_block && window != 0 && window <= pb;
  if (one_page) {
    if (info.blockCount != 1) ExcErrorMsg(32, __LINE__, file_, f_.texts.sectors);
    for (u32 s = 0; s < kMaxSockets; ++s) data[s] = info.data;
  } else {
    m_.BadBlockMgr::PageDataGet(block, page, mode, data, info);
  }
  if (block < m_fw_start_block) {
    BootBlockPages(block, page, mode, data);
    return 0;
  }
  if (block == m_chipid_block && page == 0 && m_fcb_verified != 0 && m_chipid_prog != 0 &&
      data[0]) {
    BuildChipIdPages(block, page, mode, data, data[0], one_page ? static_cast<u32>(window) : pb);
  }
  // A partition kept in place past the boot area holds the socket's bad blocks too: nothing is
  // programmed into them.
  m_block_map.WithholdBadTargets(m_, block, mode, data);
  return 0;
}

// ---- after the scan -----------------------------------------------------------------------------

bool ImxDbbt::MapBlocks(const std::function<bool(u32, u32, u32)>& afterCheck) {
  m_log_once = 0;
  m_fcb_verified = 0;
  ImxMapRules rules;
  rules.oneToOne = m_dbbt_create != 0 ? 2 : 1;
  rules.noGoodBelow = f_.noGoodEntries;
  rules.noGoodText = f_.texts.noGood;
  rules.shortText = f_.texts.notEnough;
  // The erased-tail partition is laid out as far as the device goes, never reported short.
  rules.checkLast = f_.pages != ImxDbbtFormat::Pages::kD3;
  rules.afterCheck = afterCheck;
  failed_ = 0;
  if (m_trace_level != 0)
    rules.onBad = [this](const ImxWalkStep& w) {
      const ImxSchemeTexts& t = f_.texts;
      if (t.bbIgnored && !w.skipped)
        Log(hostif::Format(t.bbIgnored, SktNumber(w.socket), w.partition, w.index, w.logical,
                           w.physical, w.end));
      if (t.bbFound)
        Log(hostif::Format(t.bbFound, SktNumber(w.socket), w.partition, w.index, w.logical,
                           w.physical, w.end));
    };
  bool stop = m_block_map.Build(m_, m_parts, rules, file_);
  if (FailLostData(m_block_map.reported() | failed_)) stop = true;
  return stop;
}

bool ImxDbbt::FailSocket(u32 socket) {
  failed_ |= 1u << socket;
  return SocketFailStops(m_.m_api_p, AlgorithmTypes::DEV_OP_MISC, socket, 0, 1);
}

bool ImxDbbt::FailLostData(u32 failed) {
  tail_next_ = std::max(m_last_part_start, m_fw_start_block);
  tail_found_ = kNone;
  bool stop = false;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    if ((failed >> s) & 1u) continue;
    for (u32 j = 0; j < m_parts.count(); ++j) {
      const Window& w = m_parts[j];
      if (!w.used()) continue;
      const u64 last = std::min({u64{w.start} + w.length, u64{w.end} + 1, u64{m_.m_dev_blocks}});
      bool lost = false;
      for (u64 l = w.start; l < last && !lost; ++l) {
        u32 phys[kMaxSockets];
        m_block_map.Translate(static_cast<u32>(l), phys);
        lost = phys[s] == kNone && m_.m_api_p->BlockSelected(1, static_cast<u32>(l)) &&
               ProgramsData(static_cast<u32>(l));
      }
      if (!lost) continue;
      if (f_.texts.notEnough)
        m_.m_api_p->LogWrite(
            hostif::Format(f_.texts.notEnough, static_cast<int>(j), static_cast<int>(SktNumber(s)))
                .c_str());
      if (FailSocket(s)) stop = true;
      break;
    }
  }
  return stop;
}

bool ImxDbbt::ProgramsData(u32 block) {
  if (block >= m_.m_img_blocks || m_.m_page_sz_bytes == 0) return false;
  const bool tail = f_.pages == ImxDbbtFormat::Pages::kD3 && block >= m_fw_start_block &&
                    block >= m_last_part_start && block >= ErasedTailStart(block);
  if (!tail) return ImageBlockHoldsData(m_, block, file_);
  const std::vector<u8> page = FirstPage(block);
  return std::any_of(page.begin(), page.end(), [](u8 v) { return v != 0xFF; });
}

std::vector<u8> ImxDbbt::FirstPage(u32 block) const {
  const u32 pb = m_.m_page_sz_bytes;
  std::vector<u8> page(pb);
  if (!ReadImage(m_, u64{block} * m_.m_pages_per_block * pb, page.data(), pb))
    Fail(553, __LINE__, f_.texts.imageBufGet);
  return page;
}

u32 ImxDbbt::ErasedTailStart(u32 upTo) {
  if (m_ETFS_Erased_Block_Start != kNone) return m_ETFS_Erased_Block_Start;
  if (m_ETFS_Scan_Block < m_.m_dev_blocks) return m_ETFS_Scan_Block;
  if (m_erased_marker_page.empty()) return kNone;
  for (; tail_found_ == kNone && tail_next_ <= upTo; ++tail_next_)
    if (std::memcmp(FirstPage(tail_next_).data(), m_erased_marker_page.get(), m_.m_page_sz_bytes) ==
        0)
      tail_found_ = tail_next_;
  return tail_found_ <= upTo ? tail_found_ : kNone;
}

u32 ImxDbbt::TableCount(u32 socket) const {
  const BadList list = BadList::Of(m_, socket);
  if (m_dbbt_last_end == 0) return list.size();
  u32 n = 0;
  for (const auto& e : list)
    if (e.blockNum <= m_dbbt_last_end) ++n;
  return n;
}

void ImxDbbt::BuildPages(u32 s, u32 n) {
  const u32 pb = m_.m_page_sz_bytes;
  const ImxTexts& t = f_.pageTexts;
  const bool six = f_.pages == ImxDbbtFormat::Pages::kImx6 || f_.checksummed;
  u8* dbbt = m_dbbt_page[s].get();
  u8 e[kMaxParity];
  if (f_.pages == ImxDbbtFormat::Pages::kD3) {
    // A copy of the image's page with its list-page count; nothing of it is tested.
    std::memcpy(dbbt, m_DBBT_ImagePage0.get(), pb);
    store_le32(dbbt + 28, static_cast<u32>((u64{4} * n + m_.m_mainarea_sz_bytes - 1) /
                                           std::max<u32>(m_.m_mainarea_sz_bytes, 1)));
    EncodePage(dbbt, e);
    if (m_.m_dev_word_size == 2) SwapEndianBuff(dbbt, pb);
    u8* list = m_bbt_page[s].get();
    if (!ImxList28(list, pb, m_.m_page_size, m_.m_bb_table_p[s], n, meta())) return;
    EncodePage(list, e);
    if (m_.m_dev_word_size == 2) SwapEndianBuff(list, pb);
    return;
  }
  const bool signed_page =
      six ? ImxDbbt6(dbbt, m_DBBT_ImagePage0.get(), pb, n)
          : ImxDbbt28(dbbt, m_DBBT_ImagePage0.get(), pb, m_.m_mainarea_sz_bytes, n);
  if (!signed_page) Fail(552, __LINE__, t.dbbtSignature);
  if (six) ImxCheckSumLogged(m_.m_api_p, t, m_trace_level, dbbt, pb, dbbt + 10, 14, 508);
  EncodePage(dbbt, e);
  if (m_log_once == 0) {
    m_log_once = 1;
    Log(hostif::Format(t.dbbtLine, 0, dbbt[10], dbbt[11], dbbt[12], dbbt[13], e[0], e[1], e[2],
                       e[3], e[4], e[5], e[6], e[7], e[8], e[9], e[10], e[11], e[12]));
  }
  // The encoder's own check: the last chunk's parity again by bit-serial division.
  if (!LastChunkAgrees(dbbt, e)) Fail(552, __LINE__, t.dbbtGeneration);
  if (m_.m_dev_word_size == 2) SwapEndianBuff(dbbt, pb);

  u8* list = m_bbt_page[s].get();
  const BadBlockMgr::BadBlkTable* entries = m_.m_bb_table_p[s];
  bool encode = true;
  if (six)
    ImxList6(list, pb, m_.m_page_size, entries, n);
  else
    encode = ImxList28(list, pb, m_.m_page_size, entries, n);
  if (!encode) return;
  EncodePage(list, e);
  if (m_.m_dev_word_size == 2) SwapEndianBuff(list, pb);
}

void ImxDbbt::CreateDBBTPage() {
  if (m_dbbt_create == 0) return;
  const u32 started = theLM_Phapi.ClockMS();
  const u32 active = ::ActiveDUTMaskGet();
  for (u32 s = 0; s < kMaxSockets; ++s) {
    u32 n = TableCount(s);
    // A list reaching chunk 0's parity would overwrite it: the socket fails instead.
    if (n > kImxListCapacity) {
      if ((active >> s) & 1u) {
        Log(hostif::Format(f_.pageTexts.listTooLong, SktNumber(s), n, kImxListCapacity));
        if (SocketFailStops(m_.m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1)) stop_ = true;
      }
      n = kImxListCapacity;
    }
    BuildPages(s, n);
  }
  if (f_.pages != ImxDbbtFormat::Pages::kD3)
    LM_Phapi::fc_printf((std::string(f_.name) + f_.texts.took).c_str(),
                        static_cast<int>(theLM_Phapi.ClockMS() - started));
}

void ImxDbbt::PrintPartitionTable(u32 socket, u32 j) {
  if (j == 0) Log(f_.texts.tableHead);
  if (!m_parts.used(j)) return;
  const Window& w = m_parts[j];
  Log(hostif::Format(f_.texts.tableRow, SktNumber(socket), j, w.start, w.end, w.length,
                     m_block_map.bad(socket, j)));
}

void ImxDbbt::PrintMappedBlocks(u32 socket) {
  for (const auto& e : BadList::Of(m_, socket)) {
    const u32 b = e.blockNum;
    u32 phys[kMaxSockets];
    m_block_map.Translate(b, phys);
    const u32 to = phys[socket];
    if (to != b)
      Log(hostif::Format(f_.texts.mapped, SktNumber(socket), b, to));
    else
      Log(hostif::Format(f_.texts.notUsed, SktNumber(socket), b));
  }
}

bool ImxDbbt::BadBlocksReadNotify(const std::function<bool()>& map) {
  m_search.ListsKnown();
  if (const bool failed = m_.BadBlockMgr::BadBlocksReadNotify()) return failed;
  stop_ = false;
  if (map ? map() : MapBlocks()) stop_ = true;
  CreateDBBTPage();
  if (m_trace_level >= 2) {
    const u32 active = ::ActiveDUTMaskGet();
    for (u32 s = kMaxSockets; s-- > 0;)
      if ((active >> s) & 1u)
        for (u32 j = 0; j < m_parts.count(); ++j) PrintPartitionTable(s, j);
    for (u32 s = kMaxSockets; s-- > 0;)
      if ((active >> s) & 1u) PrintMappedBlocks(s);
  }
  return stop_ || m_search.stop();
}

// ---- the table search --------------------------------------------------------------------------

bool ImxDbbt::BB_InitialHandleBBMark() {
  m_search.Reset();
  return true;
}

int ImxDbbt::BB_TableQueryPage(int index, int& block, int& page) {
  if (!ImxTableQueryPage(index, block, page)) return 0;
  if (m_trace_level >= f_.pageTexts.tableQueryLevel)
    Log(hostif::Format(f_.pageTexts.tableQuery, index, block, page));
  return 1;
}

void ImxDbbt::Flexmemcpy(u8* dst, const u8* src, u32 n, u8 width) {
  ImxFlexmemcpy(m_, dst, src, n, width, f_.texts.flexmemcpy, file_);
}

bool ImxDbbt::BB_TableAnalyzeResult(int index, u16** pages) {
  ImxTableLayout layout;
  layout.meta = meta();
  layout.countInDbbt = f_.pages == ImxDbbtFormat::Pages::kImx6;
  layout.mainBytes = m_.m_mainarea_sz_bytes;
  layout.listPage = layout.countInDbbt ? m_dbbt_start_page + 4 : 4;
  layout.firstBlock = layout.countInDbbt ? 0 : m_fcb_copies;
  layout.endBlock = m_fw_start_block;
  const ImxTableRead how{f_.pageTexts, m_trace_level, layout, f_.texts.flexmemcpy, file_};
  return ImxReadTablePage(m_, m_search, m_page_data, how, index, pages);
}

bool ImxDbbt::BB_GetBadBlockInfo(u8* info) { return m_search.Info(m_, f_.pageTexts, info); }

void ImxDbbt::Release() {
  for (PageBuffers* set : {&m_page_data, &m_dbbt_page, &m_bbt_page})
    for (auto& b : *set) b.reset();
  m_DBBT_ImagePage0.reset();
  m_erased_marker_page.reset();
  m_special_bbmark.reset();
  const u32 bits = m_bch8.Release();
  m_bch.reset();
  if (f_.dtorLine && m_.m_api_p) Log(hostif::Format(f_.dtorLine, bits));
}

}  // namespace bbm::kit
