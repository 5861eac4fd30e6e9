// The GBBM replacement layout shared by the GBBM2 and GBBM v2.2 schemes.
//
// The device is divided into the locked area [UBA start, unlocked start), the unlocked area
// [unlocked start, RBA start) and the reserved block area (RBA) [RBA start, device end). Image
// block i always goes to device block UBA start + i (past the RBA when the RBA lies inside that
// range); a bad block is replaced by a good RBA block: locked-area bad blocks from the top of the
// RBA downwards, unlocked-area ones from the bottom upwards. The lowest and highest good RBA
// blocks are kept for control pages: partition control blocks (PCB, a signature and a companion
// block number), bad-block maps (BMP) of the two areas and, in v2.2, a partition table and an
// information page. The control pages carry a Hamming code of their data in the spare area.
//
// GbbmLayout holds what every GBBM scheme shares (areas, translation, counts, the control-page
// buffers, the spare values); the GBBM2 and v2.2 mixins (gbbm2.h, gbbm22.h) add their pages. The
// mixins add no destructor line: the class chain the debug console shows is the scheme on
// BadBlockMgr, as the formats state it.
#pragma once

#include <array>
#include <cstring>
#include <memory>
#include <string>

#include "bbm/kit/bad_list.h"
#include "bbm/kit/raise.h"
#include "bbm/kit/spare_layout.h"

namespace bbm::kit {

// Control page kinds: also the spare kind each page's spare values are written for.
enum GbbmKind : u8 {
  kGbbmUpcb = 0,      // unlocked PCB
  kGbbmPartInfo = 1,  // partition table ("XSRPARTI")
  kGbbmLpcb = 2,      // locked PCB
  kGbbmUbmp = 3,      // bad-block map of the unlocked area
  kGbbmLbmp = 4,      // bad-block map of the locked area
  kGbbmUpcb2 = 5,     // second unlocked PCB
  kGbbmEpia = 6,      // information page
};

struct GbbmAreas {
  u32 rbaStart = 0;
  u32 rbaAmount = 0;
  u32 ubaStart = 0;
  u32 unlockedStart = 0;
};

// "RBA area: Start block" and "RBA area: Number of blocks" with the event-log line
// "m_usRBAStartNo=%d, m_usRBABlkAmount=%d", then "UBA area: Start block" with "m_usUBAStartNo=%d"
// (all mandatory).
void ReadGbbmAreas(BadBlockMgr& m, GbbmAreas& a, const char* file);
// The event-log line "m_UnlockedAreaStartBlk=%d".
void LogGbbmUnlocked(BadBlockMgr& m, const GbbmAreas& a);

// The geometry checks (error 553, in this order): "Image blks exceed device blks", "UBA area
// exceeds device size.", "RBA area exceeds device size.", "RBA area is not at the end of the
// device", "UBA start block is in RBA area.", "Start of second partition is below UBA start",
// "Start of second partition overlaps with RBA area"; then an RBA too small for the
// `controlBlocks` control blocks (the replacement reserve would wrap around) and an image too
// short for the UBA start and the RBA (the user block count would wrap around). Returns U, the
// image blocks that go to the user block area.
u32 CheckGbbmAreas(const BadBlockMgr& m, const GbbmAreas& a, u32 controlBlocks, const char* file);

// Image block `logical` below U: p = logical + UBA start (plus the RBA size when UBA start <= RBA
// start <= p); error 553 "effective block number exceeds device size" when p is beyond the
// device; phys[s] = the replacement of p when socket s lists it, else p.
void GbbmTranslateUser(const BadBlockMgr& m, const GbbmAreas& a, u32 logical, u32* phys,
                       const char* file);

// Socket `socket` failed after the scan: `text` to the event log, SocketFail(6, 1 << socket, 0,
// 1); true when the host asked to stop.
bool GbbmFailSocket(BadBlockMgr& m, u32 socket, const std::string& text);
// "Reserved block array too small, need:%d blocks on DUT%d \n" and the socket failed when it
// lists more bad blocks than m_blk_bad_max; true when it does (*stop set on the host's stop).
bool GbbmReserveShort(BadBlockMgr& m, u32 socket, bool* stop);
// "Map table is too small for %d blocks on DUT%d \n" and the socket failed (*stop set on the
// host's stop).
void GbbmMapTooSmall(BadBlockMgr& m, u32 socket, bool* stop);

// The control blocks of one socket: low[i] the (i+1)-th good block from the RBA start up,
// high[i] the (i+1)-th good block from the device's last block down.
struct GbbmControlBlocks {
  std::array<u32, 4> low{};
  std::array<u32, 2> high{};
};
// Places socket `socket`'s `nLow` and `nHigh` control blocks, then gives each listed block, in
// list order, its replacement (replBlock): a block of the locked area the next good block from
// below the last high control block downwards, one of the unlocked area the next good block from
// above the last low control block upwards, a block inside the RBA itself. Error 552 "RBA table
// overflow" when the two ends met or crossed (or a control block lies outside the device).
// Listed blocks below `lockedStart` (a boot area laid by skipping) get no replacement.
GbbmControlBlocks PlaceGbbmBlocks(BadBlockMgr& m, u32 socket, const GbbmAreas& a, u32 nLow,
                                  u32 nHigh, const char* file, u32 lockedStart = 0);

// ---- control pages --------------------------------------------------------------------------

// A PCB page's main area: the 8-character signature, 01 00, `block` as 16 bits little-endian,
// eight 00 (bytes 0-19; the rest untouched).
void WriteGbbmPcb(u8* page, const char* signature, u32 block);
// Entries of the map of the listed blocks b with lo <= b < hi.
u32 GbbmMapEntries(const BadList& list, u32 lo, u32 hi);
// The map in `parts` 512-byte parts: each starts with FE FC 01 00 and holds up to 127 entries of
// 4 bytes (b, replBlock - rbaStart; 16 bits little-endian each), in list order, part 0 first;
// the rest of a part untouched. Returns the entries that did not fit.
u32 WriteGbbmMap(u8* page, u32 parts, const BadList& list, u32 lo, u32 hi, u32 rbaStart);
inline constexpr u32 kGbbmMapEntriesPerPart = 127;

// ---- spare values ---------------------------------------------------------------------------

// The spare values a control page carries:
//   kSmall (512 main bytes): kinds 0, 2 and 3 a page number (3 bytes little-endian: RBA start x
//     pages per block; the device's last block x pages per block; RBA start x pages per block +
//     2), then FE FF FF, the main area's Hamming code (EccGen3 of its first 512 bytes,
//     complemented) and 00 00; kinds 4 to 6 the same without the page number (the group at
//     spare byte 0); kind 1 nothing;
//   kSmall16 (v2.2 small pages on a 16-bit bus): spare bytes 5 and 21 FE;
//   kLarge: spare bytes 0-7 FF FF FF FF FF FE FF FF for kinds 0 to `lastKind`; another kind
//     prints "special_block = %d\n" and raises 552 "Not a special block.";
//   kNone: nothing.
// The page holds the main area and the spare area (m_mainarea_sz_bytes + m_spare_sz_bytes).
enum class GbbmSpare : u8 { kNone, kSmall, kSmall16, kLarge };
// The page number a small page of `kind` carries (kinds 0, 2 and 3, as above); false for the
// kinds without one.
bool GbbmPageNumber(const BadBlockMgr& m, u8 kind, const GbbmAreas& a, u32* number);
void WriteGbbmSpare(const BadBlockMgr& m, u8* page, GbbmSpare spare, u8 kind, u8 lastKind,
                    const GbbmAreas& a, const char* file);
// Error 553 at Initialize when the spare values `spare` do not fit the scheme's page.
void CheckGbbmSpare(const BadBlockMgr& m, GbbmSpare spare, const char* file);
// Error 552 for a page size without spare values or page data: "Under development." for 256
// words, otherwise (after the debug line "m_page_size = %d\n") "Not defined spare area.".
[[noreturn]] void GbbmUnsupportedPage(const BadBlockMgr& m, const char* file);
// On a 16-bit bus, when the host's OptionGet(8) answers 0: the two bytes of each 16-bit word of
// the page exchanged.
void GbbmLaneOrder(BadBlockMgr& m, u8* page, u32 bytes);

// ---- large pages ----------------------------------------------------------------------------

// The large page the control pages are composed into: four 512-byte sectors at main bytes 0,
// 512, 1024 and 1536 and four 16-byte spare groups at bytes 2048, 2064, 2080 and 2096. Half h
// is sectors 2h and 2h + 1 with groups 2h and 2h + 1.
inline constexpr u32 kGbbmLargeMain = 2048;
inline constexpr u32 kGbbmLargeSpare = 64;
// Error 553 when the scheme's page cannot hold that composition: a main area of other than
// 2048 bytes or fewer than 64 spare bytes.
void CheckGbbmLargePage(const BadBlockMgr& m, const char* file);
// Half h: both sectors the 512 bytes at `part`, both groups the 16 bytes at `group`.
void PutGbbmHalf(u8* page, u32 half, const u8* part, const u8* group);
// Half h: sectors and groups 0xFF.
void BlankGbbmHalf(u8* page, u32 half);
// Half h from 512-byte part `part` of control page `src` (its spare bytes 0-15 in both groups),
// with the part's Hamming code (EccGen3, complemented) and 00 at bytes 8-11 of both groups.
void PutGbbmCodedHalf(u8* page, u32 half, const u8* src, u32 part);

// ---- the common part of the schemes ---------------------------------------------------------

using GbbmPage = std::unique_ptr<u8[]>;
using GbbmPages = std::array<GbbmPage, BadBlockMgr::MAX_SOCKET_NUM>;

// What every GBBM scheme shares: the areas and U, the translation, the block and word counts,
// the scan notification and the blank and composed pages. Self gives kSchemeFile, kLastKind (the
// last spare kind of its large pages) and ControlBlock(k, socket), the physical block of control
// block k; kControl is the number of control blocks (logical blocks U to U + kControl - 1).
template <class Self, u32 kControl>
class GbbmLayout : public BadBlockMgr {
 public:
  using BadBlockMgr::BadBlockMgr;

  // Error 40 (no text) when NumBlocksProgGet() < logical or logical is past the control blocks;
  // control block k = logical - U goes to ControlBlock(k, s) of each socket, a block below U to
  // its user-area block (GbbmTranslateUser).
  void BlockNumTranslate(u32 logical, u32* phys) override {
    if (NumBlocksProgGet() < logical) RaiseFor(*this, 40, __LINE__, Self::kSchemeFile);
    if (logical < m_UBAImageBlks) {
      GbbmTranslateUser(*this, Areas(), logical, phys, Self::kSchemeFile);
      return;
    }
    const u32 k = logical - m_UBAImageBlks;
    if (k >= kControl) RaiseFor(*this, 40, __LINE__, Self::kSchemeFile);
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = self().ControlBlock(k, s);
  }
  // U and the control blocks.
  u32 NumBlocksProgGet() override { return m_UBAImageBlks + kControl; }
  // U.
  u32 NumBlocksReadGet() override { return m_UBAImageBlks; }
  // Main and spare when the base's spare flag is set or for the control blocks, else main.
  u32 NumWordsProgPerPageGet(u32 blk, u32 page) override {
    (void)page;
    return m_prog_spare || blk >= m_UBAImageBlks ? m_page_size + m_spare_size : m_page_size;
  }
  // Main, and spare when the spare flag is 1.
  u32 NumWordsReadPerPageGet(u32 blk, u32 page) override {
    (void)blk;
    (void)page;
    return m_prog_spare == 1 ? m_page_size + m_spare_size : m_page_size;
  }
  // The base checks, then PCBBufferGenerate(). Error 32 "not intialized" when Initialize did
  // not complete (the control pages do not exist).
  bool BadBlocksReadNotify() override {
    if (BadBlockMgr::BadBlocksReadNotify()) return true;
    RequireReady();
    return PCBBufferGenerate();
  }
  void NewImageDataNotify() override {}

  // Added slots: builds every socket's control pages after CalculateReplacementBlks; places the
  // control blocks and assigns the replacements. Both return true when the host asked to stop
  // after a socket failure.
  virtual bool PCBBufferGenerate() = 0;
  virtual bool CalculateReplacementBlks() = 0;

  // The spare values of a small page (512 main words) and of a large page (Data model).
  void SetSpareAreaValues(u8* page, u8 kind) {
    WriteGbbmSpare(*this, page, GbbmSpare::kSmall, kind, Self::kLastKind, Areas(),
                   Self::kSchemeFile);
  }
  void SetSpareAreaValuesLargeDW(u8* page, u8 kind) {
    WriteGbbmSpare(*this, page, GbbmSpare::kLarge, kind, Self::kLastKind, Areas(),
                   Self::kSchemeFile);
  }
  // The value with its four bytes in reverse order; the bytes of each pair of `len` bytes
  // exchanged.
  static u32 SwapEndian(u32 v) {
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
  }
  static void SwapEndianBuff(u8* buf, u32 len) { SwapPairs(buf, len); }

  GbbmAreas Areas() const {
    return {m_usRBAStartNo, m_usRBABlkAmount, m_usUBAStartNo, m_UnlockedAreaStartBlk};
  }

  u32 m_usRBAStartNo = 0;          // first RBA block ("RBA area: Start block")
  u32 m_usRBABlkAmount = 0;        // RBA blocks ("RBA area: Number of blocks")
  u32 m_usUBAStartNo = 0;          // first user block ("UBA area: Start block")
  u32 m_UBAImageBlks = 0;          // U: image blocks programmed into the user block area
  u32 m_UnlockedAreaStartBlk = 0;  // first block of the unlocked area
  u32 m_bufBytes = 0;              // one page buffer: m_dev_word_size x (main + spare)
  bool m_ready = false;            // Initialize completed: the areas and pages are there
  GbbmPage m_blankPage;            // one page of 0xFF for every socket
  GbbmPages m_composedPage;        // per socket: a page composed from parts

 protected:
  Self& self() { return static_cast<Self&>(*this); }

  // The first steps of Initialize: "Unlocked area: Start block" into *unlocked, "RBA area:
  // Number of blocks" less the control blocks as the replacement reserve, BadBlockMgr's
  // Initialize, m_bufBytes, the blank page and the composed pages.
  void BeginInitialize(u32* unlocked) {
    SFValueGetPrivate("Unlocked area: Start block", unlocked, __LINE__, Self::kSchemeFile);
    u32 amount = 0;
    SFValueGetPrivate(m_spec_func_RBA_size, &amount, __LINE__, Self::kSchemeFile);
    m_blk_bad_max = amount - kControl;
    BadBlockMgr::Initialize();
    m_bufBytes = static_cast<u32>(m_dev_word_size) * (m_page_size + m_spare_size);
    AllocPage(m_blankPage);
    AllocPages(m_composedPage);
  }
  // Reads the RBA and UBA (with their log lines).
  void ReadAreas() {
    GbbmAreas a = Areas();
    ReadGbbmAreas(*this, a, Self::kSchemeFile);
    m_usRBAStartNo = a.rbaStart;
    m_usRBABlkAmount = a.rbaAmount;
    m_usUBAStartNo = a.ubaStart;
  }
  // Sets the unlocked-area start (with its log line).
  void SetUnlocked(u32 unlocked) {
    m_UnlockedAreaStartBlk = unlocked;
    LogGbbmUnlocked(*this, Areas());
  }
  // The geometry checks; sets U.
  void CheckAreas() {
    m_UBAImageBlks = CheckGbbmAreas(*this, Areas(), kControl, Self::kSchemeFile);
  }

  // BlockSelect(1, b, 1) and BlockSelect(0, b, 1) for b = from .. to - 1, then BlockSelectDone.
  void SelectForProgramAndErase(u32 from, u32 to) {
    for (u32 b = from; b < to; ++b) {
      m_api_p->BlockSelect(1, b, 1);
      m_api_p->BlockSelect(0, b, 1);
    }
    m_api_p->BlockSelectDone();
  }

  // Error 40 (no text) when NumBlocksProgGet() < blk or m_pages_per_block < page; otherwise the
  // control block index of blk (kControl for an image block below U).
  u32 ControlIndex(u32 blk, u32 page) {
    if (NumBlocksProgGet() < blk || m_pages_per_block < page)
      RaiseFor(*this, 40, __LINE__, Self::kSchemeFile);
    if (blk < m_UBAImageBlks) return kControl;
    const u32 k = blk - m_UBAImageBlks;
    if (k >= kControl) RaiseFor(*this, 40, __LINE__, Self::kSchemeFile);
    RequireReady();
    return k;
  }
  void RequireReady() const {
    if (!m_ready) RaiseFor(*this, 32, __LINE__, Self::kSchemeFile, "not intialized");
  }

  // A page of m_bufBytes bytes of 0xFF (kept when there is one).
  void AllocPage(GbbmPage& p) {
    if (!p) p = std::make_unique<u8[]>(m_bufBytes);
    std::memset(p.get(), 0xFF, m_bufBytes);
  }
  void AllocPages(GbbmPages& pages) {
    for (auto& p : pages) AllocPage(p);
  }
  void Fill(GbbmPages& pages, u32 s) { std::memset(pages[s].get(), 0xFF, m_bufBytes); }

  // A control page of `kind`: 0xFF, then fields(page) (its main area), its spare values and the
  // 16-bit lane order.
  template <class Fields>
  void BuildPage(GbbmPage& page, GbbmSpare spare, u8 kind, const Fields& fields) {
    u8* p = page.get();
    std::memset(p, 0xFF, m_bufBytes);
    fields(p);
    WriteGbbmSpare(*this, p, spare, kind, Self::kLastKind, Areas(), Self::kSchemeFile);
    GbbmLaneOrder(*this, p, m_bufBytes);
  }

  // Hands out the page `p` for every socket (mode per_socket) or the one page for all (common).
  static void PerSocket(DATA_MODE_E& mode, u8** data, const GbbmPages& pages) {
    mode = per_socket;
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = pages[s].get();
  }
  void Blank(DATA_MODE_E& mode, u8** data, DATA_MODE_E as) {
    mode = as;
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = m_blankPage.get();
  }
};

}  // namespace bbm::kit
