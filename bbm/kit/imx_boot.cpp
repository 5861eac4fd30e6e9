/*
 * Checks and builds the i.MX boot control pages and recognises them on devices that already hold
 * them. The builders fill a caller's buffer with raw fields, and the caller encodes the page
 * afterwards. The search is a small state machine per socket: Reset clears it, Analyze takes the
 * pages in index order and must meet a DBBT page before it accepts a list page, and Info turns the
 * result into one bit mask per block. The field offsets used by the builders and the search have
 * to stay in step.
 */
#include "bbm/kit/imx_boot.h"

#include <algorithm>
#include <cstring>

#include "bbm/kit/bad_list.h"
#include "bbm/kit/raise.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"
#include "hw/lm_phapi.h"

namespace bbm::kit {

namespace {

constexpr u8 kFingerprint[4] = {'D', 'B', 'B', 'T'};
constexpr u32 kFcbStart = 12;   // the FCB bytes covered by the parity: 12 .. 523
constexpr u32 kFcbBytes = 512;  // their parity bytes follow: 524 .. 1035

u32 Bit(u8 d, u32 b) { return (d >> b) & 1u; }

void Log(FlashProgAPI* api, const std::string& line) { api->LogWrite(line.c_str()); }

bool HasFingerprint(const u8* page, u32 at) { return std::memcmp(page + at, kFingerprint, 4) == 0; }

// A divisor of 0 gives 0 instead of a division fault. The sum is 64 bits wide, so adding b - 1
// does not wrap.
u32 CeilDiv(u64 a, u32 b) { return b ? static_cast<u32>((a + b - 1) / b) : 0; }

}  // namespace

// Each data bit feeds a fixed set of parity bits: for 0x02 only d1 is set, which enters b1, b2 and
// b4, giving 2 + 4 + 16 = 0x16. The upper three bits of the result are 0.
u8 ImxFcbParity(u8 d) {
  const u32 b0 = Bit(d, 6) ^ Bit(d, 5) ^ Bit(d, 3) ^ Bit(d, 2);
  const u32 b1 = Bit(d, 7) ^ Bit(d, 5) ^ Bit(d, 4) ^ Bit(d, 2) ^ Bit(d, 1);
  const u32 b2 = Bit(d, 7) ^ Bit(d, 6) ^ Bit(d, 5) ^ Bit(d, 1) ^ Bit(d, 0);
  const u32 b3 = Bit(d, 7) ^ Bit(d, 4) ^ Bit(d, 3) ^ Bit(d, 0);
  const u32 b4 = Bit(d, 6) ^ Bit(d, 4) ^ Bit(d, 3) ^ Bit(d, 2) ^ Bit(d, 1) ^ Bit(d, 0);
  return static_cast<u8>(b0 | b1 << 1 | b2 << 2 | b3 << 3 | b4 << 4);
}

// Bytes 01 02 03 sum to 6 and give 0xFFFFFFF9. The index is signed like the length, so a negative
// length runs no step.
u32 ImxCheckSum(const u8* page, u32 start, s32 length) {
  u32 sum = 0;
  for (s32 i = 0; i < length; ++i) sum += page[start + static_cast<u32>(i)];
  return ~sum;
}

u32 ImxCheckSumLogged(FlashProgAPI* api, const ImxTexts& t, u32 trace, const u8* page,
                      u32 pageBytes, u8* sum, u32 start, s32 length) {
  const u32 v = ImxCheckSum(page, start, length);
  store_le32(sum, v);
  if (trace >= 2) Log(api, hostif::Format(t.checksum, v, sum[0], sum[1], sum[2], sum[3]));
  if (trace >= 3) {
    // Windows of 16 bytes start every 10 bytes, so neighbours share 6. The last ones reach past
    // the summed range, and positions past the page show as 0.
    for (s32 k = 0; k < length; k += 10) {
      u8 p[16] = {};
      for (u32 i = 0; i < 16; ++i) {
        const u64 at = u64{start} + static_cast<u32>(k) + i;
        if (at < pageBytes) p[i] = ImxFcbParity(page[at]);
      }
      Log(api, hostif::Format(t.parity, 0, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8],
                              p[9], p[10], p[11], p[12], p[13], p[14], p[15]));
    }
  }
  return v;
}

bool ImxVerifyFcb(BadBlockMgr& m, const ImxTexts& t, u32 trace, const u8* fcb, u32 block, u32 page,
                  const char* file) {
  u8 sum[4];
  // The sum covers bytes 16..523, leaving out its own field at 12..15. The parity loop below
  // starts at 12 and so covers the checksum as well.
  ImxCheckSumLogged(m.m_api_p, t, trace, fcb, m.m_page_sz_bytes, sum, 16, 508);
  if (std::memcmp(sum, fcb + kFcbStart, 4) != 0) return false;
  const u32 p = m.m_page_sz_bytes;
  Log(m.m_api_p, hostif::Format(t.fcbMatched, block, page, p, sum[0], sum[1], sum[2], sum[3]));
  for (u32 i = 0; i < kFcbBytes; ++i) {
    const u8 want = ImxFcbParity(fcb[kFcbStart + i]);
    const u8 stored = fcb[kFcbStart + kFcbBytes + i];
    if (stored != want) {
      Log(m.m_api_p, hostif::Format(t.fcbMismatch, block, page, p, stored, want));
      RaiseFor(m, 552, __LINE__, file, t.fcbError);
    }
  }
  Log(m.m_api_p, hostif::Format(t.fcbVerified, block, page, p));
  return true;
}

void EncodeBch8Layout(BchImx28Encoder& enc, u8* page, u32 pageBytes, u8* lastParity) {
  u8 parity[BchImx28Encoder::kParityBytes];
  const u32 chunks = ImxChunks(pageBytes);
  for (u32 j = 0; j < chunks; ++j) {
    // Data of chunk j starts at 10 + 525 j. A page of 2112 bytes has 4 chunks: the last one starts
    // at 1585 and its parity takes bytes 2097..2109.
    u8* data = page + kImxMeta + kImxChunkStride * j;
    enc.BCH_8bits_m13(data, parity, static_cast<int>(kImxChunk * j));
    std::memcpy(data + kImxChunk, parity, sizeof parity);
  }
  // The buffer still holds the last chunk's parity; with no chunk it would be unset, hence the
  // need for a page of at least 512 bytes.
  std::memcpy(lastParity, parity, sizeof parity);
}

bool CheckBch8LastChunk(const u8* page, u32 pageBytes, const u8* lastParity) {
  const u32 last = ImxChunks(pageBytes) - 1;
  u8 serial[BchImx28Encoder::kParityBytes];
  // Chunk 0's code includes the metadata, so a page with a single chunk is divided from byte 0
  // over 522 bytes.
  if (last == 0)
    BchImx28SerialParity(page, kImxMeta + kImxChunk, serial);
  else
    BchImx28SerialParity(page + kImxMeta + kImxChunkStride * last, kImxChunk, serial);
  return std::memcmp(serial, lastParity, sizeof serial) == 0;
}

// The copy is made before the test, so dst is overwritten even when the result is false.
bool ImxDbbt28(u8* dst, const u8* image, u32 pageBytes, u32 mainBytes, u32 n) {
  std::memcpy(dst, image, pageBytes);
  if (!HasFingerprint(dst, kImxMeta + 4)) return false;
  store_le32(dst + 10, 0);
  const u8 version[4] = {0x00, 0x00, 0x00, 0x01};
  std::memcpy(dst + 18, version, 4);
  store_le32(dst + 26, CeilDiv(u64{4} * n, mainBytes));
  return true;
}

bool ImxDbbt6(u8* dst, const u8* image, u32 pageBytes, u32 n) {
  std::memcpy(dst, image, pageBytes);
  if (!HasFingerprint(dst, kImxMeta + 4)) return false;
  store_le32(dst + 22, n);
  // Gives 1 for n = 0, in line with ImxList6, which builds a list page for an empty list too. For
  // n = 512 it gives 2, where rounding up would give 1.
  store_le32(dst + 26, static_cast<u32>(u64{4} * n / 2048) + 1);
  return true;
}

namespace {

// Does no bounds check. With 10 metadata bytes, entry 126 ends at byte 521, directly in front of
// chunk 0's parity at 522.
void ListFields(u8* dst, const BadBlockMgr::BadBlkTable* list, u32 n, u32 meta) {
  store_le32(dst + meta, 0);
  store_le32(dst + meta + 4, n);
  for (u32 i = 0; i < n; ++i) store_le32(dst + meta + 8 + 4 * i, list[i].blockNum);
}

}  // namespace

bool ImxList28(u8* dst, u32 pageBytes, u32 mainWords, const BadBlockMgr::BadBlkTable* list, u32 n,
               u32 meta) {
  std::memset(dst, 0xFF, pageBytes);
  if (n == 0) return false;
  dst[0] = 0x00;
  if (mainWords < pageBytes) dst[mainWords] = 0xFF;
  ListFields(dst, list, n, meta);
  return true;
}

void ImxList6(u8* dst, u32 pageBytes, u32 mainWords, const BadBlockMgr::BadBlkTable* list, u32 n) {
  std::memset(dst, 0x00, pageBytes);
  std::memset(dst + 1, 0xFF, 9);
  if (mainWords < pageBytes) dst[mainWords] = 0xFF;
  ListFields(dst, list, n, kImxMeta);
}

bool ImxChipId(u8* page, const std::array<u8, 32>& sig) {
  if (!(sig[0] == 0xFF && sig[1] == 0xFF)) std::memcpy(page, sig.data(), sig.size());
  if (std::all_of(page, page + 32, [](u8 b) { return b == 0xFF; })) return false;
  // Source and target overlap by 22 bytes, so memcpy would not do. The fill must follow, as it
  // overwrites the first ten source bytes.
  std::memmove(page + 10, page, 32);
  std::memset(page, 0xFF, 10);
  return true;
}

bool ImxTableQueryPage(int index, int& block, int& page) {
  if (index < 0 || index >= kImxTablePages) return false;
  // Page and block advance at different rates: index 0 is block 4 page 0, index 4 is block 5 page
  // 4 and index 24 is block 10 page 4. A DBBT page and the list page matched to it can thus come
  // from different blocks.
  page = index % 5;
  block = 4 + index / 4;
  return true;
}

bool ImxTableSearch::Alloc(FlashProgAPI* api, u32 devBlocks) {
  // A second call keeps the existing mask with its size and content, whatever devBlocks says.
  if (!mask_.empty()) return true;
  if (!mask_.Alloc(api, devBlocks)) return false;
  mask_.FillBytes(0);
  return true;
}

void ImxTableSearch::Reset() {
  // The first DBBT page raises this to 0, so only -1 means that nothing was found. The limit and
  // the known-lists flag are not part of a search and stay as they are.
  found_ = -1;
  dbbt_seen_.fill(false);
  dbbt_value_.fill(0);
  recognised_.fill(false);
  count_.fill(0);
  mask_.FillBytes(0);
  stop_ = false;
}

bool ImxTableSearch::ListAgrees(const ImxTableLayout& layout, u32 s, const u8* page, u32 pageBytes,
                                u32* n) const {
  const u32 meta = layout.meta;
  if (meta + 8 > pageBytes) return false;
  if (!layout.countInDbbt && std::all_of(page, page + pageBytes, [](u8 b) { return b == 0xFF; })) {
    *n = 0;
    return dbbt_value_[s] == 0;
  }
  if (load_le32(page + meta) != 0) return false;
  *n = load_le32(page + meta + 4);
  // The capacity test stands before the product, so a huge count read from the device cannot
  // overflow 4 * n.
  if (*n == 0 || *n > kImxListCapacity || meta + 8 + 4 * *n > pageBytes) return false;
  // Without a count in the DBBT page only the number of list pages is compared: with 2048 main
  // bytes, every n from 1 to 126 gives 1.
  return layout.countInDbbt ? *n == dbbt_value_[s]
                            : CeilDiv(u64{4} * *n, layout.mainBytes) == dbbt_value_[s];
}

void ImxTableSearch::Analyze(BadBlockMgr& m, const ImxTexts& t, u32 trace,
                             const ImxTableLayout& layout, int index,
                             const std::array<const u8*, kMaxSockets>& bytes) {
  int block = 0, pg = 0;
  if (!ImxTableQueryPage(index, block, pg)) return;
  const bool list_page = static_cast<u32>(pg) == layout.listPage &&
                         static_cast<u32>(block) >= layout.firstBlock &&
                         static_cast<u32>(block) < layout.endBlock;
  const u32 pb = m.m_page_sz_bytes;
  const u32 value_at = layout.meta + (layout.countInDbbt ? 12 : 16);
  for (u32 s = 0; s < kMaxSockets; ++s) {
    const u8* page = bytes[s];
    // A recognised socket takes no further pages, so its first agreeing list stands.
    if (!page || recognised_[s] || value_at + 4 > pb) continue;
    if (HasFingerprint(page, layout.meta + 4)) {
      dbbt_seen_[s] = true;
      // Until the socket is recognised, a later DBBT page replaces the value, and the next list
      // page is held against the newest one.
      dbbt_value_[s] = load_le32(page + value_at);
      ++found_;
      if (trace >= 1 && index < 5)
        Log(m.m_api_p,
            hostif::Format(t.fingerprint, SktNumber(s), index, value_at, dbbt_value_[s]));
      if (!(layout.countInDbbt && dbbt_value_[s] == 0)) continue;
      recognised_[s] = true;
      Log(m.m_api_p, hostif::Format(t.tableFound, SktNumber(s), index, 0u));
      continue;
    }
    if (!dbbt_seen_[s] || !list_page) continue;
    const u8* c = page + layout.meta + 4;
    if (trace >= 2)
      Log(m.m_api_p, hostif::Format(t.tableSearch, SktNumber(s), index, dbbt_value_[s], c[0], c[1],
                                    c[2], c[3]));
    u32 n = 0;
    if (!ListAgrees(layout, s, page, pb, &n)) continue;
    recognised_[s] = true;
    count_[s] = n;
    Log(m.m_api_p, hostif::Format(t.tableFound, SktNumber(s), index, n));
    for (u32 i = 0; i < n; ++i) {
      const u32 b = load_le32(page + layout.meta + 8 + 4 * i);
      // Bit s stands for socket s: a block listed by sockets 0 and 2 ends up as 0x05.
      if (b < mask_.size()) mask_[b] = static_cast<u8>(mask_[b] | (1u << s));
      if (trace >= t.tableEntryLevel)
        Log(m.m_api_p, hostif::Format(t.tableEntry, SktNumber(s), i, n, b, b & 0xFFu));
    }
  }
}

bool ImxTableSearch::Info(BadBlockMgr& m, const ImxTexts& t, u8* info) {
  // One DBBT page in any socket is enough to go on; active sockets without a table then count as
  // mixed in and are failed below.
  if (!info || found_ == -1) return false;
  const u32 active = ::ActiveDUTMaskGet();
  for (u32 s = 0; s < kMaxSockets; ++s) {
    if (!((active >> s) & 1u) || recognised_[s]) continue;
    Log(m.m_api_p, hostif::Format(t.mixed, SktNumber(s), 1u << s, found_));
    if (SocketFailStops(m.m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0x4242, 1)) stop_ = true;
  }
  // info must have room for m_dev_blocks bytes; blocks that the mask does not cover read as good.
  for (u32 b = 0; b < m.m_dev_blocks; ++b) info[b] = b < mask_.size() ? mask_[b] : 0;
  if (!lists_known_ || listed_up_to_ == 0) return true;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    if (!recognised_[s]) continue;
    // With a limit of 99, block 900 in socket 1's list sets bit 0x02 in info[900]. Only info is
    // changed, not mask_, so the search result stays what the tables said.
    for (const auto& e : BadList::Of(m, s))
      if (e.blockNum > listed_up_to_ && e.blockNum < m.m_dev_blocks)
        info[e.blockNum] = static_cast<u8>(info[e.blockNum] | (1u << s));
  }
  return true;
}

}  // namespace bbm::kit
