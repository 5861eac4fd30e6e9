// The GBBM 2.2 / XSR control pages of the PIA-file and XSR-with-boot-area schemes: six control
// blocks (the first four good RBA blocks and the two highest good blocks of the device, as in
// gbbm22.h), the five page images built per socket after the scan and how the pages of the
// UPCB block (control block 2) and the LPCB block (control block 4) are put together from them.
//
// Page images (bytes not listed 0xFF; numbers little-endian):
//   0 UPCB header    "ULOCKPCH" 01 00 <second UPCB block, 16 bits> 00 x 8
//   1 partition info "XSRPARTI" <version, 32 bits> <entries, 32 bits> then per entry ID,
//                    attribute, first block, number of blocks (32 bits each)
//   2 LPCB header    "LOCKPCHD" 01 00 <an LPCB block, 16 bits> 00 x 8
//   3 unlocked BMP, 4 locked BMP   FE FC 01 00 and up to 127 entries (block, replacement - RBA
//                    start; 16 bits each) of the listed blocks of the area
//   5 empty BMP      FE FC 01 00 (the XSR scheme's large pages only)
// Spare values by page geometry (m_page_size words):
//   512, 8-bit   kinds 0, 2, 3: the page number (3 bytes: RBA start x pages per block; the last
//                block x pages per block; RBA start x pages per block + 2), then FE FF FF, the
//                Hamming code of the first 512 bytes (EccGen3, not inverted), 00 00, five FF;
//                kinds 4 and 5 the same 13 bytes from spare byte 0; kind 1 nothing
//   512, 16-bit  spare bytes 5 and 21 FE
//   1024, 2048   spare bytes 0-15 FF FF FF FF FF FE FF FF g0 g1 g2 g3 FF FF FF FF, g the large
//                page code of the first 512 bytes (the scheme's LargePageCode)
//   256          error 552 "Under development."; other sizes 552 "Not defined spare area."
// On a 16-bit bus with OptionGet(8) 0 every image has its byte pairs exchanged.
//
// Self gives kSchemeFile and the format's differences:
//   kPartInfoVersion       the partition page's bytes 8-11
//   kLpcbShowsSecond       the LPCB header names the second LPCB block (else the first)
//   kLockedFrom            the first block of the locked area (a boot area below it)
//   kEmptyBmp              page 1 of a large control block ends with two empty BMP sectors and
//                          chunks (else two copies of the BMP's header sector and BMP chunks)
//   LargePageCode(page, g) the four code bytes of a large page's spare
#pragma once

#include <cstring>
#include <string>

#include "bbm/kit/gbbm.h"
#include "bbm/kit/window.h"
#include "hostif/format.h"
#include "hw/lm_phapi.h"

namespace bbm::kit {

// Error 553 at Initialize when the page cannot hold the control pages of its geometry: a small
// page (512 words) with fewer than 16 spare bytes (8-bit) or 32 (16-bit), a large one (1024 or
// 2048 words) whose main area is not 2048 bytes with at least 64 spare bytes.
void CheckGbbmPiaPage(const BadBlockMgr& m, const char* file);
// The spare values of an 8-bit small page of `kind` (header comment).
void WriteGbbmPiaSmallSpare(const BadBlockMgr& m, u8* page, u8 kind, const GbbmAreas& a);
// The code of a PIA large page: g0 g1 g2 the complemented EccGen3 code of the first 512 bytes,
// g3 0xF0 when they hold an even number of 1 bits, 0xA0 when odd.
void GbbmPiaCode(const u8* page, u8* g);

template <class Self>
class GbbmPiaLayout : public GbbmLayout<Self, 6> {
  using Base = GbbmLayout<Self, 6>;

 public:
  using Base::Base;
  using DATA_MODE_E = BadBlockMgr::DATA_MODE_E;
  static constexpr u8 kLastKind = kGbbmLbmp;
  static constexpr u32 kMaxParts = 31;
  static constexpr u32 kMapLimit = 128;  // listed blocks from which a socket fails

  // U and the six control blocks.
  u32 NumBlocksReadGet() override { return this->m_UBAImageBlks + 6; }

  // Reads the partition features "Partition %d ID", "... Attribute", "... Start", "...
  // Length" for k = 1 .. 31 until the first that is missing, with the log lines of the count
  // and of the last partition. Returns the number read.
  u32 ReadPartitions() {
    u32 n = 0;
    for (; n < kMaxParts; ++n) {
      const char* names[] = {m_idNames[n], m_attrNames[n], m_startNames[n], m_lengthNames[n]};
      u32* values[] = {&partId[n], &partAttribute[n], &partStart[n], &partLength[n]};
      bool all = true;
      for (u32 f = 0; f < 4 && all; ++f) all = this->m_api_p->ParamValueGet(names[f], values[f]);
      if (!all) break;
    }
    this->m_api_p->LogWrite(
        hostif::Format("Partition info number is %d \n", static_cast<int>(n)).c_str());
    if (n > 0)
      this->m_api_p->LogWrite(
          hostif::Format("Last partition info = %d, ID = %4X, Attribute = %4X, Start = %4X, "
                         "m_Length = %4X, \n",
                         static_cast<int>(n), partId[n - 1], partAttribute[n - 1], partStart[n - 1],
                         partLength[n - 1])
              .c_str());
    return n;
  }

  bool PCBBufferGenerate() override {
    const u32 blockBytes = this->m_pages_per_block * this->m_page_size * this->m_dev_word_size;
    for (u32 i = 0; i < m_partition_num; ++i) {
      u32 format = 0;
      this->SFValueGetPrivate("Partition Table Format start size", &format, __LINE__,
                              Self::kSchemeFile);
      partTable[4 * i] = partId[i];
      partTable[4 * i + 1] = partAttribute[i];
      partTable[4 * i + 2] = format ? partStart[i] / blockBytes : partStart[i];
      partTable[4 * i + 3] = format ? partLength[i] / blockBytes : partLength[i];
    }
    if (CalculateReplacementBlks()) return true;
    const GbbmAreas a = this->Areas();
    bool stop = false;
    for (u32 s = 0; s < BadBlockMgr::MAX_SOCKET_NUM; ++s) {
      for (GbbmPages* p : {&unlockedBmpPage, &lockedBmpPage, &partInfoPage}) this->Fill(*p, s);
      if (this->m_bb_count[s] >= kMapLimit) {
        GbbmMapTooSmall(*this, s, &stop);
        continue;
      }
      const BadList list = BadList::Of(*this, s);
      Build(upcbHeaderPage[s], kGbbmUpcb,
            [&](u8* p) { WriteGbbmPcb(p, "ULOCKPCH", secondUPCBBlock[s]); });
      Build(partInfoPage[s], kGbbmPartInfo, [&](u8* p) { WritePartInfo(p); });
      Build(lpcbHeaderPage[s], kGbbmLpcb, [&](u8* p) {
        WriteGbbmPcb(p, "LOCKPCHD",
                     Self::kLpcbShowsSecond ? secondLPCBBlock[s] : m_first_LPCB_blk[s]);
      });
      Build(unlockedBmpPage[s], kGbbmUbmp,
            [&](u8* p) { WriteGbbmMap(p, 1, list, a.unlockedStart, a.rbaStart, a.rbaStart); });
      Build(lockedBmpPage[s], kGbbmLbmp, [&](u8* p) {
        WriteGbbmMap(p, 1, list, Self::kLockedFrom, a.unlockedStart, a.rbaStart);
      });
      if constexpr (Self::kEmptyBmp)
        Build(emptyBmpPage, kGbbmUpcb2,
              [&](u8* p) { WriteGbbmMap(p, 1, BadList(nullptr, 0), 0, 0, 0); });
    }
    return stop;
  }

  bool CalculateReplacementBlks() override {
    for (u32 s = 0; s < BadBlockMgr::MAX_SOCKET_NUM; ++s) {
      const GbbmControlBlocks c =
          PlaceGbbmBlocks(*this, s, this->Areas(), 4, 2, Self::kSchemeFile, Self::kLockedFrom);
      rbaHeadBlock1[s] = c.low[0];
      rbaHeadBlock2[s] = c.low[1];
      m_first_UPCB_blk[s] = c.low[2];
      secondUPCBBlock[s] = c.low[3];
      m_first_LPCB_blk[s] = c.high[0];
      secondLPCBBlock[s] = c.high[1];
      LM_Phapi::fc_printf(" m_first_UPCB_blk[%d] = %d m_first_LPCB_blk[%d] = %d\n",
                          static_cast<int>(s), static_cast<int>(m_first_UPCB_blk[s]),
                          static_cast<int>(s), static_cast<int>(m_first_LPCB_blk[s]));
    }
    return false;
  }

  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override {
    const u32 k = this->ControlIndex(blk, page);
    if (k == 6) return BadBlockMgr::PageDataGet(blk, page, mode, data, info);
    if (k <= 1) {
      this->Blank(mode, data, BadBlockMgr::common);
      return 0;
    }
    if (k == 3 || k == 5) {
      this->Blank(mode, data, BadBlockMgr::per_socket);
      return 0;
    }
    const bool upcb = k == 2;
    const u32 size = this->m_page_size;
    if (size == 512 && this->m_dev_word_size == 1) {
      // Whole page images.
      const GbbmPages* pages = upcb ? (page < 2   ? &upcbHeaderPage
                                       : page < 4 ? nullptr
                                                  : &unlockedBmpPage)
                                    : (page < 2   ? &lpcbHeaderPage
                                       : page < 4 ? &partInfoPage
                                                  : &lockedBmpPage);
      if (!pages) {
        this->Blank(mode, data, BadBlockMgr::per_socket);
        return 0;
      }
      Base::PerSocket(mode, data, *pages);
      return 0;
    }
    if (size == 512) {
      // 1 KB pages: the image's first sector twice with its spare area.
      if (page >= 4) {
        this->Blank(mode, data, BadBlockMgr::common);
        return 0;
      }
      const GbbmPages* pages = upcb ? (page == 0   ? &upcbHeaderPage
                                       : page == 1 ? nullptr
                                                   : &unlockedBmpPage)
                                    : (page == 0   ? &lpcbHeaderPage
                                       : page == 1 ? &partInfoPage
                                                   : &lockedBmpPage);
      if (!pages) {
        this->Blank(mode, data, BadBlockMgr::per_socket);
        return 0;
      }
      mode = BadBlockMgr::per_socket;
      for (u32 s = 0; s < BadBlockMgr::MAX_SOCKET_NUM; ++s) {
        u8* out = this->m_composedPage[s].get();
        std::memcpy(out, (*pages)[s].get(), this->m_bufBytes);
        std::memcpy(out + 512, out, 512);
        data[s] = out;
      }
      return 0;
    }
    if (size != 1024 && size != 2048) GbbmUnsupportedPage(*this, Self::kSchemeFile);
    if (page >= 2) {
      this->Blank(mode, data, BadBlockMgr::per_socket);
      return 0;
    }
    mode = BadBlockMgr::per_socket;
    for (u32 s = 0; s < BadBlockMgr::MAX_SOCKET_NUM; ++s) {
      const u8* sector[4] = {};
      const u8* chunk[4] = {};
      u8 header[512];  // the BMP's header sector
      if (page == 0) {
        const u8* pcb = (upcb ? upcbHeaderPage : lpcbHeaderPage)[s].get();
        const u8* second = upcb ? nullptr : partInfoPage[s].get();
        for (u32 i = 0; i < 4; ++i) sector[i] = chunk[i] = i < 2 ? pcb : second;
      } else {
        const u8* bmp = (upcb ? unlockedBmpPage : lockedBmpPage)[s].get();
        sector[0] = sector[1] = chunk[0] = chunk[1] = bmp;
        if constexpr (Self::kEmptyBmp) {
          sector[2] = sector[3] = chunk[2] = chunk[3] = emptyBmpPage.get();
        } else {
          std::memset(header, 0xFF, sizeof header);
          std::memcpy(header, bmp, 4);
          sector[2] = sector[3] = header;
          chunk[2] = chunk[3] = bmp;
        }
      }
      u8* out = this->m_composedPage[s].get();
      std::memset(out, 0xFF, this->m_bufBytes);
      for (u32 i = 0; i < 4; ++i) {
        if (sector[i]) std::memcpy(out + 512 * i, sector[i], 512);
        if (chunk[i]) std::memcpy(out + kGbbmLargeMain + 16 * i, chunk[i] + kGbbmLargeMain, 16);
      }
      data[s] = out;
    }
    return 0;
  }

  // Control block k of socket s.
  u32 ControlBlock(u32 k, u32 s) const {
    const u32* const blocks[] = {rbaHeadBlock1,   rbaHeadBlock2,    m_first_UPCB_blk,
                                 secondUPCBBlock, m_first_LPCB_blk, secondLPCBBlock};
    return blocks[k][s];
  }

  u8 busWidth8 = static_cast<u8>(this->m_bus_width);
  u32 rbaHeadBlock1[BadBlockMgr::MAX_SOCKET_NUM] = {};     // first good block from the RBA start
  u32 rbaHeadBlock2[BadBlockMgr::MAX_SOCKET_NUM] = {};     // second
  u32 m_first_UPCB_blk[BadBlockMgr::MAX_SOCKET_NUM] = {};  // third
  u32 secondUPCBBlock[BadBlockMgr::MAX_SOCKET_NUM] = {};   // fourth
  u32 m_first_LPCB_blk[BadBlockMgr::MAX_SOCKET_NUM] = {};  // highest good block of the device
  u32 secondLPCBBlock[BadBlockMgr::MAX_SOCKET_NUM] = {};   // the next good block below it
  GbbmPages upcbHeaderPage, partInfoPage, lpcbHeaderPage, unlockedBmpPage, lockedBmpPage;
  GbbmPage emptyBmpPage;  // one for all sockets
  u32 partId[kMaxParts] = {};
  u32 partAttribute[kMaxParts] = {};
  u32 partStart[kMaxParts] = {};
  u32 partLength[kMaxParts] = {};
  u8 m_partition_num = 0;
  u32 partTable[4 * kMaxParts] = {};  // per entry: ID, attribute, first block, blocks

 protected:
  // The page images and, for the XSR format, the empty BMP page.
  void AllocPageImages() {
    for (GbbmPages* p :
         {&upcbHeaderPage, &partInfoPage, &lpcbHeaderPage, &unlockedBmpPage, &lockedBmpPage})
      this->AllocPages(*p);
    if constexpr (Self::kEmptyBmp) this->AllocPage(emptyBmpPage);
  }
  // Error 553 at Initialize when `count` partition entries would be written but only `read`
  // were read.
  void CheckPartitionCount(u32 count, u32 read) const {
    if (count > read)
      RaiseFor(*this, 553, __LINE__, Self::kSchemeFile,
               hostif::Format("The partition table would hold %u entries but %u partitions were "
                              "read: no partition starts at block 0",
                              count, read)
                   .c_str());
  }

 private:
  // A page image of `kind`: 0xFF, fields(page), its spare values, the 16-bit lane order.
  template <class Fields>
  void Build(GbbmPage& page, u8 kind, const Fields& fields) {
    u8* p = page.get();
    std::memset(p, 0xFF, this->m_bufBytes);
    fields(p);
    const u32 size = this->m_page_size;
    if (size == 512 && this->m_dev_word_size == 1) {
      WriteGbbmPiaSmallSpare(*this, p, kind, this->Areas());
    } else if (size == 512) {
      WriteGbbmSpare(*this, p, GbbmSpare::kSmall16, kind, kLastKind, this->Areas(),
                     Self::kSchemeFile);
    } else if (size == 1024 || size == 2048) {
      static constexpr u8 kMarker[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF};
      u8* spare = p + kGbbmLargeMain;
      std::memcpy(spare, kMarker, sizeof kMarker);
      Self::LargePageCode(*this, p, kind, spare + 8);
    } else {
      GbbmUnsupportedPage(*this, Self::kSchemeFile);
    }
    GbbmLaneOrder(*this, p, this->m_bufBytes);
  }

  void WritePartInfo(u8* p) const {
    std::memcpy(p, "XSRPARTI", 8);
    store_le32(p + 8, Self::kPartInfoVersion);
    store_le32(p + 12, m_partition_num);
    for (u32 i = 0; i < 4 * u32{m_partition_num}; ++i) store_le32(p + 16 + 4 * i, partTable[i]);
  }

  NumberedNames m_idNames{"Partition %d ID", 1, kMaxParts};
  NumberedNames m_attrNames{"Partition %d Attribute", 1, kMaxParts};
  NumberedNames m_startNames{"Partition %d Start", 1, kMaxParts};
  NumberedNames m_lengthNames{"Partition %d Length", 1, kMaxParts};
};

}  // namespace bbm::kit
