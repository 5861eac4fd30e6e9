// The GBBM2 layout ("Samsung GBBM2" and its UPCB variant): three control blocks, the first two
// good RBA blocks holding the unlocked PCB (UPCB) and its companion, the last good block of the
// device the locked PCB (LPCB). Logical blocks U, U + 1 and U + 2 are those three blocks.
//
// Control pages, per socket (bytes not listed 0xFF):
//   UPCB  "ULOCKPCH" 01 00 <second UPCB block, 16 bits LE> 00 x 8
//   LPCB  "LOCKPCHD" 01 00 <LPCB block, 16 bits LE> 00 x 8
//   UBMP, LBMP  the maps of the unlocked and locked areas: FE FC 01 00 and up to 127 entries
// each with its spare values (gbbm.h), the bytes of each 16-bit word exchanged on a 16-bit bus
// whose host's OptionGet(8) answers 0.
//
// Small pages (512 main words) are handed out as they are; large pages (1024 words, 2048 bytes)
// are composed of two 512-byte halves (gbbm.h). Self gives kSchemeFile and kTraits (what the
// UPCB variant does differently), and may hide ReadVariantParams (parameters read after "OS:
// Number of blocks") and LpcbImage (the image page under the LPCB sectors).
#pragma once

#include "bbm/kit/gbbm.h"

namespace bbm::kit {

struct Gbbm2Traits {
  bool spareOn16BitSmall;  // small pages on a 16-bit bus carry the spare values (else 0xFF)
  bool composes2048;       // 2048-word pages are composed as 1024-word ones ("Under development.")
  // Large page 0 of the UPCB blocks lays the PCB half over the image page of the block (else over
  // 0xFF), and the second UPCB block is composed as the first, with the first UPCB block's number
  // at bytes 10-11 of its two PCB sectors (else it is blank).
  bool imageUnderUpcb;
  bool commonBlankLarge;  // large pages 2 and up go out with mode common (else per socket)
};

template <class Self>
class Gbbm2Layout : public GbbmLayout<Self, 3> {
  using Base = GbbmLayout<Self, 3>;

 public:
  using Base::Base;
  using DATA_MODE_E = BadBlockMgr::DATA_MODE_E;
  static constexpr u8 kLastKind = kGbbmLbmp;
  static constexpr u32 kMapLimit = 127;  // bad blocks a socket may have

  // Reads and checks the areas (Initialize of the format), allocates the pages, and selects the
  // control blocks from NumBlocksReadGet() up with the host.
  u32 Initialize() override {
    u32 unlocked = 0;
    this->BeginInitialize(&unlocked);
    for (GbbmPages* p : {&m_UPCBPage, &m_LPCBPage, &m_UBMPPage, &m_LBMPPage}) this->AllocPages(*p);
    this->ReadAreas();
    u32 os = 0;
    this->SFValueGetPrivate("OS: Start block", &os, __LINE__, Self::kSchemeFile);
    this->SFValueGetPrivate("OS: Number of blocks", &os, __LINE__, Self::kSchemeFile);
    this->self().ReadVariantParams();
    this->SetUnlocked(unlocked);
    this->CheckAreas();
    CheckPageGeometry();
    this->m_ready = true;
    this->SelectForProgramAndErase(this->NumBlocksReadGet(), this->NumBlocksProgGet());
    return 0;
  }

  // Image pages below U; the control pages of the tables of the format above.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override {
    const u32 k = this->ControlIndex(blk, page);
    if (k == 3) return BadBlockMgr::PageDataGet(blk, page, mode, data, info);
    if (this->m_page_size == 512) return SmallPage(k, blk, page, mode, data, info);
    return LargePage(k, page, mode, data, info);
  }

  bool PCBBufferGenerate() override {
    if (CalculateReplacementBlks()) return true;
    const GbbmSpare spare = SpareOf();
    bool stop = false;
    const GbbmAreas a = this->Areas();
    for (u32 s = 0; s < BadBlockMgr::MAX_SOCKET_NUM; ++s) {
      this->Fill(m_UBMPPage, s);
      this->Fill(m_LBMPPage, s);
      if (this->m_bb_count[s] > kMapLimit) {
        GbbmMapTooSmall(*this, s, &stop);
        continue;
      }
      const BadList list = BadList::Of(*this, s);
      this->BuildPage(m_UPCBPage[s], spare, kGbbmUpcb,
                      [&](u8* p) { WriteGbbmPcb(p, "ULOCKPCH", m_UPCB2Blk[s]); });
      this->BuildPage(m_LPCBPage[s], spare, kGbbmLpcb,
                      [&](u8* p) { WriteGbbmPcb(p, "LOCKPCHD", m_LPCBBlk[s]); });
      this->BuildPage(m_UBMPPage[s], spare, kGbbmUbmp, [&](u8* p) {
        WriteGbbmMap(p, 1, list, a.unlockedStart, a.rbaStart, a.rbaStart);
      });
      this->BuildPage(m_LBMPPage[s], spare, kGbbmLbmp,
                      [&](u8* p) { WriteGbbmMap(p, 1, list, 0, a.unlockedStart, a.rbaStart); });
    }
    return stop;
  }

  bool CalculateReplacementBlks() override {
    bool stop = false;
    for (u32 s = 0; s < BadBlockMgr::MAX_SOCKET_NUM; ++s) {
      if (GbbmReserveShort(*this, s, &stop)) continue;
      const GbbmControlBlocks c = PlaceGbbmBlocks(*this, s, this->Areas(), 2, 1, Self::kSchemeFile);
      m_UPCB1Blk[s] = c.low[0];
      m_UPCB2Blk[s] = c.low[1];
      m_LPCBBlk[s] = c.high[0];
    }
    return stop;
  }

  // Control block k of socket s: the first UPCB, the second UPCB, the LPCB.
  u32 ControlBlock(u32 k, u32 s) const {
    return k == 0 ? m_UPCB1Blk[s] : k == 1 ? m_UPCB2Blk[s] : m_LPCBBlk[s];
  }

  // Hooks Self may hide.
  void ReadVariantParams() {}
  // The image page under the LPCB sectors of large page 0: image block U + 2, page 0.
  u8* LpcbImage(ImagePageInfo& info) { return ImagePage(this->m_UBAImageBlks + 2, 0, info); }

  u32 m_LPCBBlk[BadBlockMgr::MAX_SOCKET_NUM] = {};   // the last good block of the device
  u32 m_UPCB1Blk[BadBlockMgr::MAX_SOCKET_NUM] = {};  // the first good block from the RBA start
  u32 m_UPCB2Blk[BadBlockMgr::MAX_SOCKET_NUM] = {};  // the next good block after it
  GbbmPages m_UPCBPage, m_LPCBPage, m_UBMPPage, m_LBMPPage;

 protected:
  // The image page (blk, page) through the base page supply (all sockets).
  u8* ImagePage(u32 blk, u32 page, ImagePageInfo& info) {
    DATA_MODE_E mode = BadBlockMgr::common;
    u8* d[BadBlockMgr::MAX_SOCKET_NUM] = {};
    BadBlockMgr::PageDataGet(blk, page, mode, d, info);
    return d[0];
  }

 private:
  // Large pages the scheme composes (error 553 at Initialize when the page cannot hold them).
  bool Composes() const {
    return this->m_page_size == 1024 || (Self::kTraits.composes2048 && this->m_page_size == 2048);
  }
  // The spare values of this page size; error 552 for a size without them.
  GbbmSpare SpareOf() const {
    switch (this->m_page_size) {
      case 512:
        return this->m_dev_word_size == 1 || Self::kTraits.spareOn16BitSmall ? GbbmSpare::kSmall
                                                                             : GbbmSpare::kNone;
      case 1024:
      case 2048:
        return GbbmSpare::kLarge;
      default:
        GbbmUnsupportedPage(*this, Self::kSchemeFile);
    }
  }
  void CheckPageGeometry() const {
    const u32 size = this->m_page_size;
    if (size == 512 || size == 1024 || size == 2048)
      CheckGbbmSpare(*this, SpareOf(), Self::kSchemeFile);
    if (Composes()) CheckGbbmLargePage(*this, Self::kSchemeFile);
  }

  int SmallPage(u32 k, u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
    if (k == 1 || (k == 0 && (page == 2 || page == 3))) {
      this->Blank(mode, data, BadBlockMgr::per_socket);
    } else if (k == 2 && (page == 2 || page == 3)) {
      return BadBlockMgr::PageDataGet(blk, page, mode, data, info);
    } else if (page < 2) {
      this->PerSocket(mode, data, k == 0 ? m_UPCBPage : m_LPCBPage);
    } else {
      this->PerSocket(mode, data, k == 0 ? m_UBMPPage : m_LBMPPage);
    }
    return 0;
  }

  int LargePage(u32 k, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
    if (!Composes()) {
      if (this->m_page_size == 2048)
        RaiseFor(*this, 552, __LINE__, Self::kSchemeFile, "Under development.");
      GbbmUnsupportedPage(*this, Self::kSchemeFile);
    }
    constexpr Gbbm2Traits t = Self::kTraits;
    if (page >= 2 || (k == 1 && !t.imageUnderUpcb)) {
      this->Blank(mode, data, t.commonBlankLarge ? BadBlockMgr::common : BadBlockMgr::per_socket);
      return 0;
    }
    u8* image = nullptr;
    if (page == 0 && k == 2) image = this->self().LpcbImage(info);
    if (page == 0 && k < 2 && t.imageUnderUpcb)
      image = ImagePage(this->m_UBAImageBlks + k, 0, info);
    const u32 bytes = this->m_bufBytes;
    for (u32 s = 0; s < BadBlockMgr::MAX_SOCKET_NUM; ++s) {
      u8* out = this->m_composedPage[s].get();
      if (page == 1) {
        MapPage(out, (k == 2 ? m_LBMPPage : m_UBMPPage)[s].get());
        continue;
      }
      if (image)
        std::memcpy(out, image, bytes);
      else
        std::memset(out, 0xFF, bytes);
      const u8* pcb = (k == 2 ? m_LPCBPage : m_UPCBPage)[s].get();
      PutGbbmHalf(out, 0, pcb, pcb + kGbbmLargeMain);
      if (k == 1) {
        // The second UPCB block's copy names the first one where the PCB names its companion.
        u8 number[2];
        store_le16(number, static_cast<u16>(m_UPCB1Blk[s]));
        GbbmLaneOrder(*this, number, 2);
        std::memcpy(out + 10, number, 2);
        std::memcpy(out + 512 + 10, number, 2);
      }
    }
    this->PerSocket(mode, data, this->m_composedPage);
    return 0;
  }

  // A map page: the map's first 512 bytes and its spare group in half 0; half 1 0xFF but for the
  // map header at the start of both sectors, with the map's spare group in both groups.
  void MapPage(u8* out, const u8* map) const {
    std::memset(out, 0xFF, this->m_bufBytes);
    PutGbbmHalf(out, 0, map, map + kGbbmLargeMain);
    for (u32 i = 2; i < 4; ++i) {
      std::memcpy(out + 512 * i, map, 4);
      std::memcpy(out + kGbbmLargeMain + 16 * i, map + kGbbmLargeMain, 16);
    }
  }
};

}  // namespace bbm::kit
