// The FlashFX bad-block map layout shared by the Datalight FlashFX 3.0 schemes.
//
// The device is a user block area (UBA) from block 0 and a reserved block area (RBA) of R
// blocks at its top. Image block i goes to UBA block i; a bad UBA block is replaced by a good RBA
// block counted from the top downwards, and two consecutive good RBA blocks hold the two copies
// of the bad-block map page, which are programmed as the two image blocks after the user data.
//
// Map entry k describes block N - 1 - k (N device blocks): 0xFFFFFFFF free (also every entry
// beyond the RBA), 0x7FFFFFFE a bad (or given-up) RBA block, 0x7FFFFFFF a map copy, and a
// replacement's own value (0x80000000 + B for bad UBA block B in the Datalight schemes).
//
// The map page (page 0 of each map block), as an 8-bit bus sees it, little-endian:
//   0  signature DB C0 95 77 7A 5C F7 2C     22  page size: 512 (main <= 512) or 2048
//   8  UBA blocks, bit 31 an odd-parity bit  24  FF FF
//  12  block-size code, 16 bits              26  RBA blocks, 16 bits, bit 15 an odd-parity bit
//  14  0x0000 in copy 0, 0xFFFF in copy 1     28  the same as 26
//  16  the same as 8                          30  FF FF
//  20  the same as 12                         32  the entries, 32 bits each, (main - 32) / 4
// then 0xFF over the spare area. On a 16-bit bus every byte pair of the page is exchanged.
//
// FlashFxLayout<Self, Base> holds the members and operations the three schemes share (map
// pages, page data, copy translation, the area checks); Datalight3Rules adds the rest of the
// Datalight FlashFX Pro 3.0 scheme (its Initialize, translation, special mark list and bad-block
// notification), which two schemes repeat step for step. Neither adds a destructor line.
#pragma once

#include <algorithm>
#include <memory>

#include "bbm/kit/bad_list.h"
#include "bbm/kit/mark_list.h"
#include "bbm/kit/raise.h"
#include "bbm/kit/spare_layout.h"
#include "hostif/format.h"
#include "hw/lm_phapi.h"

namespace bbm::kit {

inline constexpr u32 kFfxFree = 0xFFFFFFFFu;
inline constexpr u32 kFfxBadReserved = 0x7FFFFFFEu;
inline constexpr u32 kFfxMapCopy = 0x7FFFFFFFu;
inline constexpr u32 kFfxReplaces = 0x80000000u;

// Sets bit `bit` of value so that the whole value has odd parity (type 1) or even parity (any
// other type); false, with value untouched, when `bit` lies outside the value.
bool InsertParity(u32& value, int type, int bit);
bool InsertParity(u16& value, int type, int bit);

// The block-size code of a block of `bytes` main-area bytes: its base-2 logarithm for 2^15 to
// 2^21, the byte count itself otherwise (kept to 32 bits).
u32 FfxBlockSizeCode(u64 bytes);

// Entries of a map page of `mainBytes` main-area bytes: (mainBytes - 32) / 4, 0 below 32 bytes.
u32 FfxMapEntries(u32 mainBytes);

// An entry array bounded by its size: writes past it are dropped and reads past it see a free
// entry, so no walk over bad blocks can leave the array.
class FfxEntries {
 public:
  FfxEntries(u32* entries, u32 count) : e_(entries), n_(entries ? count : 0) {}
  u32 get(u64 k) const { return k < n_ ? e_[k] : kFfxFree; }
  void set(u64 k, u32 v) {
    if (k < n_) e_[k] = v;
  }
  void Clear() {
    for (u32 k = 0; k < n_; ++k) e_[k] = kFfxFree;
  }
  const u32* data() const { return e_; }
  u32 size() const { return n_; }

 private:
  u32* e_;
  u32 n_;
};

// The header values of a map page, each with its parity bit in place.
struct FfxHeader {
  u32 ubaBlocks;  // offsets 8 and 16
  u16 blockCode;  // offsets 12 and 20
  u16 rbaBlocks;  // offsets 26 and 28
};

// Writes map copy `copy` into `page` over the bytes it was filled with: signature and header,
// the first FfxMapEntries(g.mainBytes) entries (free past `entries`), the spare area 0xFF, and
// on a 16-bit bus (g.wordSize 2) every byte pair exchanged.
void BuildFfxMapPage(u8* page, const PageGeometry& g, const FfxHeader& h, u32 copy,
                     const FfxEntries& entries);

// The map copies searched from the top of the device down (step by step over its bad-block
// list from the last entry): a bad block at the top is marked and passed over, a good block
// whose lower neighbour is bad is marked with it and given up, and the first two good
// neighbours take the copies (entries marked from k = 0 on). The result: the next entry k, the
// upper copy's block t (copy 0 at t - 1) and the top blocks used, copies included.
struct FfxTopWalk {
  u32 k = 0;
  u32 t = 0;
  u32 used = 2;
};
FfxTopWalk FfxCopiesFromTop(const BadList& list, u32 last, FfxEntries& e);

// True when map copies at entries k and k + 1 both lie among the first `entries` entries, the
// top blocks kept for the reserve: copies below them would take a user block.
bool FfxCopiesWithin(u64 k, u32 entries);

// The replacements handed out by one downward walk under the blocks the top walk used: for the
// list entries in ascending order while their block b <= N - R, entries below `fsStart` are
// counted and passed over (no replacement); every other takes the next block down that is not
// listed (listed blocks met on the way are marked bad), its replBlock is set, and below N - R
// its entry is `entry(b)`. False when a replacement fell below N - R (the reserve ran out).
using FfxEntryValue = u32 (*)(u32 block, u32 fsStart);
bool FfxReplaceDown(BadBlockMgr::BadBlkTable* list, u32 n, u32 devBlocks, u32 rbaBlocks,
                    u32 fsStart, const FfxTopWalk& top, FfxEntries& e, FfxEntryValue entry);

// The host checks of a socket's count n after its map: the reserve (more than R or R - 2 bad
// blocks) and the map page (more than its entries less the two copies).
bool FfxReserveTooSmall(u32 n, u32 rbaBlocks);
bool FfxMapTooSmall(u32 n, u32 mainBytes);

// Logs the shortage ("Reserved block array too small, need:%d blocks on DUT%d \n" or "Map table
// is too small for %d blocks on DUT%d \n", with n and socket + 1) and fails the socket with
// operation 6; true when the host asked to stop.
enum class FfxShortage { kReserve, kMap };
bool FfxFailSocket(FlashProgAPI* api, FfxShortage what, u32 n, u32 socket);

// The layout's members and shared operations. Self gives kSchemeFile and BMPBufferGenerate.
template <class Self, class Base = BadBlockMgr>
class FlashFxLayout : public Base {
 public:
  using Base::Base;
  using DATA_MODE_E = BadBlockMgr::DATA_MODE_E;

  // D + 2: the user data and the two map copies.
  u32 NumBlocksProgGet() override { return m_dataBlocks + 2; }
  // D: the map blocks are not read back.
  u32 NumBlocksReadGet() override { return m_dataBlocks; }
  // Map blocks always carry their spare area.
  u32 NumWordsProgPerPageGet(u32 blk, u32 page) override {
    (void)page;
    if (this->m_prog_spare || blk >= m_dataBlocks) return this->m_page_size + this->m_spare_size;
    return this->m_page_size;
  }
  u32 NumWordsReadPerPageGet(u32 blk, u32 page) override {
    (void)blk;
    (void)page;
    return this->m_prog_spare ? this->m_page_size + this->m_spare_size : this->m_page_size;
  }
  // User blocks: the image page. Map blocks: page 0 per socket the socket's map copy, every
  // other page the blank page.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override {
    if (blk < m_dataBlocks) return BadBlockMgr::PageDataGet(blk, page, mode, data, info);
    if (page != 0) {
      mode = BadBlockMgr::common;
      for (int s = 0; s < BadBlockMgr::MAX_SOCKET_NUM; ++s) data[s] = m_blankPage.get();
      return 0;
    }
    const u32 copy = blk - m_dataBlocks;
    if (copy >= 2)
      ExcErrorMsg(32, __LINE__, Self::kSchemeFile, "assert failed: bmp_copy<2 && bmp_copy>=0");
    mode = BadBlockMgr::per_socket;
    for (int s = 0; s < BadBlockMgr::MAX_SOCKET_NUM; ++s) data[s] = m_bmpPage[s][copy].get();
    return 0;
  }
  void NewImageDataNotify() override {}

  // Builds every socket's map pages; 1 when the host asked to stop after a socket failure.
  virtual int BMPBufferGenerate() = 0;

  // Sets bit `bit` for odd (type 1) or even parity; error 553 "parity bit location invalid"
  // for a bit outside the value.
  void InsertParityBit(u32& value, int type, int bit) {
    if (!InsertParity(value, type, bit))
      RaiseFor(*this, 553, __LINE__, Self::kSchemeFile, "parity bit location invalid");
  }
  void InsertParityBit(u16& value, int type, int bit) {
    if (!InsertParity(value, type, bit))
      RaiseFor(*this, 553, __LINE__, Self::kSchemeFile, "parity bit location invalid");
  }

  u32 m_usRBAStartNo = 0;    // first RBA block: m_dev_blocks - m_usRBABlkAmount
  u32 m_usRBABlkAmount = 0;  // RBA blocks: m_blk_bad_max
  u32 m_usUBAStartNo = 0;    // first UBA block: 0
  u32 m_dataBlocks = 0;      // image blocks in the UBA; map copy 0 is image block m_dataBlocks
  u32 m_pageBytes = 0;       // one full page: m_dev_word_size x (m_page_size + m_spare_size)
  // Per socket and copy: the map page (m_pageBytes bytes).
  std::unique_ptr<u8[]> m_bmpPage[BadBlockMgr::MAX_SOCKET_NUM][2];
  std::unique_ptr<u8[]> m_blankPage;                 // m_pageBytes of 0xFF
  u32 m_bmpBlock[BadBlockMgr::MAX_SOCKET_NUM] = {};  // per socket: the lower map block

 protected:
  // m_pageBytes, the eight map pages (page [s][j] filled with 0x50 + 2s + j) and the blank
  // page.
  void AllocMapPages() {
    m_pageBytes =
        static_cast<u32>(this->m_dev_word_size) * (this->m_page_size + this->m_spare_size);
    for (u32 s = 0; s < BadBlockMgr::MAX_SOCKET_NUM; ++s)
      for (u32 j = 0; j < 2; ++j) m_bmpPage[s][j] = std::make_unique<u8[]>(m_pageBytes);
    m_blankPage = std::make_unique<u8[]>(m_pageBytes);
    std::fill_n(m_blankPage.get(), m_pageBytes, u8{0xFF});
    for (u32 s = 0; s < BadBlockMgr::MAX_SOCKET_NUM; ++s) RefillMapPages(s);
  }
  void RefillMapPages(u32 s) {
    for (u32 j = 0; j < 2; ++j)
      std::fill_n(m_bmpPage[s][j].get(), m_pageBytes, static_cast<u8>(0x50 + 2 * s + j));
  }
  PageGeometry MapPageGeometry() const {
    return {this->m_mainarea_sz_bytes, m_pageBytes - this->m_mainarea_sz_bytes,
            static_cast<u32>(this->m_dev_word_size)};
  }
  void BuildMapPages(u32 s, const FfxHeader& h, const FfxEntries& entries) {
    for (u32 j = 0; j < 2; ++j)
      BuildFfxMapPage(m_bmpPage[s][j].get(), MapPageGeometry(), h, j, entries);
  }

  // Socket s's map by one downward walk from the top of the device: the copies
  // (FfxCopiesFromTop), the replacements (FfxReplaceDown from `fsStart`, entries `entry(b)`),
  // then the host checks of the count (after the map, so a failed socket still gets its pages;
  // a reserve that ran out fails the socket too, as its replacements would land on user blocks,
  // and so do copies that bad blocks at the top pushed below the reserve) and both pages. True
  // when the host asked to stop.
  bool BuildDownwardMap(u32 s, const FfxHeader& h, FfxEntries& e, u32 fsStart,
                        FfxEntryValue entry) {
    const u32 n = this->m_bb_count[s];
    RefillMapPages(s);
    e.Clear();
    const FfxTopWalk top = FfxCopiesFromTop(BadList::Of(*this, s), this->m_dev_blocks - 1, e);
    m_bmpBlock[s] = top.t - 1;
    const u32 last = this->m_dev_blocks - 1;
    const bool copiesFit = top.t <= last && FfxCopiesWithin(last - top.t, m_usRBABlkAmount);
    const bool enough = FfxReplaceDown(this->m_bb_table_p[s], n, this->m_dev_blocks,
                                       this->m_blk_bad_max, fsStart, top, e, entry);
    bool stop = false;
    if ((FfxReserveTooSmall(n, m_usRBABlkAmount) || !enough || !copiesFit) &&
        FfxFailSocket(this->m_api_p, FfxShortage::kReserve, n, s))
      stop = true;
    if (FfxMapTooSmall(n, this->m_mainarea_sz_bytes) &&
        FfxFailSocket(this->m_api_p, FfxShortage::kMap, n, s))
      stop = true;
    BuildMapPages(s, h, e);
    return stop;
  }

  // The areas from m_blk_bad_max and their checks (error 553 with the texts below), the user
  // block count and the selection of the two map blocks.
  void SetUpAreas() {
    const char* file = Self::kSchemeFile;
    const u32 dev = this->m_dev_blocks;
    m_usRBAStartNo = dev - this->m_blk_bad_max;
    m_usRBABlkAmount = this->m_blk_bad_max;
    m_usUBAStartNo = 0;
    if (this->m_img_blocks > dev)
      RaiseFor(*this, 553, __LINE__, file, "Image blks exceed device blks");
    if (m_usUBAStartNo >= dev)
      RaiseFor(*this, 553, __LINE__, file, "UBA area exceeds device size.");
    // In 64 bits: an RBA larger than the device wraps its start around and must fail here.
    if (u64{m_usRBAStartNo} + m_usRBABlkAmount > dev)
      RaiseFor(*this, 553, __LINE__, file, "RBA area exceeds device size.");
    if (m_usUBAStartNo >= m_usRBAStartNo &&
        u64{m_usRBAStartNo} + m_usRBABlkAmount >= m_usUBAStartNo)
      RaiseFor(*this, 553, __LINE__, file, "UBA start block is in RBA area.");
    // The two map copies need two RBA blocks, and the map page its header and their entries.
    if (m_usRBABlkAmount < 2)
      RaiseFor(*this, 553, __LINE__, file, "RBA area too small for the two map blocks.");
    if (FfxMapEntries(this->m_mainarea_sz_bytes) < 2)
      RaiseFor(*this, 553, __LINE__, file, "Page too small for the bad block map.");
    if (m_usUBAStartNo < m_usRBAStartNo) {
      // A whole-device image whose last R blocks are not programmed: a shorter one would wrap
      // the user block count around.
      if (this->m_img_blocks < u64{m_usUBAStartNo} + m_usRBABlkAmount)
        RaiseFor(*this, 553, __LINE__, file, "Image blks fewer than RBA blks");
      m_dataBlocks = this->m_img_blocks - (m_usUBAStartNo + m_usRBABlkAmount);
    } else {
      m_dataBlocks = this->m_img_blocks - m_usUBAStartNo;
    }
    this->m_api_p->BlockSelect(1, m_dataBlocks, 1);
    this->m_api_p->BlockSelect(1, m_dataBlocks + 1, 1);
    this->m_api_p->BlockSelectDone();
  }

  // Image blocks m_dataBlocks and m_dataBlocks + 1 go to each socket's map blocks; false for
  // any other block.
  bool TranslateMapCopy(u32 logical, u32* phys) const {
    if (logical != m_dataBlocks && logical != m_dataBlocks + 1) return false;
    for (u32 s = 0; s < BadBlockMgr::MAX_SOCKET_NUM; ++s)
      phys[s] = m_bmpBlock[s] + (logical - m_dataBlocks);
    return true;
  }
  // The user-area rule: p = logical + UBA start, past the RBA when it reaches it; a listed block
  // goes to its replacement. Error 40 for a block beyond the device.
  void TranslateUser(u32 logical, u32* phys) {
    u64 p = u64{logical} + m_usUBAStartNo;
    if (m_usUBAStartNo <= m_usRBAStartNo && m_usRBAStartNo <= p) p += m_usRBABlkAmount;
    if (p >= this->m_dev_blocks) RaiseFor(*this, 40, __LINE__, Self::kSchemeFile);
    for (u32 s = 0; s < BadBlockMgr::MAX_SOCKET_NUM; ++s) {
      const auto* e = BadList::Of(*this, s).Find(static_cast<u32>(p));
      phys[s] = e ? e->replBlock : static_cast<u32>(p);
    }
  }
};

// The Datalight FlashFX Pro 3.0 scheme on the layout: the RBA is 24/1024 of the device, the map
// page header describes the whole device, and a 16-bit device has a special bad-block mark list.
template <class Self, class Base = BadBlockMgr>
class Datalight3Rules : public FlashFxLayout<Self, Base> {
 public:
  using FlashFxLayout<Self, Base>::FlashFxLayout;

  // The RBA size (m_blk_bad_max = N x 24 / 1024) before the base's Initialize sizes the lists
  // for it, the map pages, the areas, the special mark list of a 16-bit device and the log of
  // the largest user image.
  u32 Initialize() override {
    this->m_blk_bad_max = static_cast<u32>((u64{this->m_dev_blocks} * 24) >> 10);
    BadBlockMgr::Initialize();
    for (auto& c : this->m_bb_count) c = 0;
    this->AllocMapPages();
    this->SetUpAreas();
    const u64 max_user =
        (u64{this->m_page_size} + (this->m_prog_spare == 1 ? this->m_spare_size : 0)) *
        static_cast<u32>(this->m_dev_word_size) * this->m_dataBlocks * this->m_pages_per_block;
    if (m_special_mark_p.empty() && this->HasSpecialBBmark() &&
        m_special_mark_p.Alloc(this->m_api_p, 9)) {
      // Nine codes; those not set stay 0 (skip), so the scan never reads an undefined code.
      if (this->m_dev_word_size == 1)
        RaiseFor(*this, 553, __LINE__, Self::kSchemeFile,
                 "should not be calculating special BBMark if device has 8 bit words!?");
      if (this->m_dev_word_size != 2)
        RaiseFor(*this, 553, __LINE__, Self::kSchemeFile,
                 "device data width specified niether 16 nor 8!?");
      m_special_mark_p.Set(0, MarkList::kLowGood);
      m_special_mark_p.Set(1, MarkList::kSkip);
      m_special_mark_p.Set(2, MarkList::kLowGood);
      m_special_mark_p.End(6);
    }
    this->m_api_p->LogWrite(
        hostif::Format("Max user data size = %llu bytes", static_cast<unsigned long long>(max_user))
            .c_str());
    return 0;
  }
  // The map copies, else the user-area rule.
  void BlockNumTranslate(u32 logical, u32* phys) override {
    if (!this->TranslateMapCopy(logical, phys)) this->TranslateUser(logical, phys);
  }
  // The base checks; when they pass, BMPBufferGenerate().
  bool BadBlocksReadNotify() override {
    if (BadBlockMgr::BadBlocksReadNotify()) return true;
    return this->BMPBufferGenerate() != 0;
  }
  bool HasSpecialBBmark() override { return this->m_dev_word_size == 2; }
  u16* GetSpecialBBmark() override { return m_special_mark_p.get(); }

  // The header of the whole device: N - R, the block-size code and R, with their parity bits.
  FfxHeader DeviceHeader() {
    u32 uba = this->m_dev_blocks - this->m_blk_bad_max;
    this->InsertParityBit(uba, 1, 31);
    u32 code = FfxBlockSizeCode(u64{this->m_page_size} * this->m_pages_per_block *
                                static_cast<u32>(this->m_dev_word_size));
    this->InsertParityBit(code, 1, 15);
    u16 rba = static_cast<u16>(this->m_blk_bad_max);
    this->InsertParityBit(rba, 1, 15);
    return {uba, static_cast<u16>(code), rba};
  }

  // The special bad-block mark list of a 16-bit device: nine codes.
  MarkList m_special_mark_p;
};

}  // namespace bbm::kit
