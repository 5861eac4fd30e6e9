// The GBBM v2.2 layout ("GBBM v2.2 for SMD Image Format", "AMAX GBBM v2.2"): six control blocks,
// the first four good RBA blocks (two reserved blocks, then the unlocked PCB blocks) and the two
// highest good blocks of the device (the locked PCB blocks). Logical blocks U to U + 5 are, in
// this order, m_RBABlk0, m_RBABlk1, m_first_UPCB_blk, m_second_UPCB_blk, m_first_LPCB_blk and
// m_second_LPCB_blk. (The AMAX format calls the first two m_spareBlk1 and m_spareBlk2, and the
// partition arrays m_part_id, m_part_attr, m_part_start, m_part_len with m_part_table and
// m_numPartEntry; the layouts are the same.)
//
// Seven control pages per socket, built in the scheme's own buffers (bytes not listed 0xFF;
// numbers little-endian):
//   0 UPCB      "ULOCKPCH" 01 00 <second UPCB block, 16 bits> 00 x 8
//   1 PartInfo  "XSRPARTI" 00 10 01 00 <entries, 32 bits> then per entry ID, attribute, start,
//               length (32 bits each)
//   2 LPCB      "LOCKPCHD" 01 00 <second LPCB block, 16 bits> 00 x 8
//   3 UBMP, 4 LBMP  the maps of the unlocked and locked areas in 512-byte parts (FE FC 01 00 and
//               up to 127 entries each), as many parts as the main area holds (at most four)
//   5 UPCB2     as UPCB with the first UPCB block
//   6 EPIA      <"EPIAID", 32 bits> <"EPIASize", 32 bits> and the 504 bytes of the two texts
// each with its spare values (gbbm.h) and the 16-bit lane order. Self gives kSchemeFile.
#pragma once

#include <string>

#include "bbm/kit/gbbm.h"
#include "bbm/kit/window.h"
#include "hostif/format.h"
#include "hw/lm_phapi.h"

namespace bbm::kit {

template <class Self>
class Gbbm22Layout : public GbbmLayout<Self, 6> {
  using Base = GbbmLayout<Self, 6>;

 public:
  using Base::Base;
  using DATA_MODE_E = BadBlockMgr::DATA_MODE_E;
  static constexpr u8 kLastKind = kGbbmEpia;
  static constexpr u32 kMaxParts = 31;
  static constexpr u32 kMapLimit = 254;  // bad blocks a socket may have
  static constexpr u32 kTextBytes = 252;

  // "NumOfPartEntry" (at most 31), then ID, Attribute, Start and Length of each entry.
  void InitializePartInfo() {
    this->SFValueGetPrivate("NumOfPartEntry", &m_numPartEntries, __LINE__, Self::kSchemeFile);
    if (m_numPartEntries > kMaxParts)
      RaiseFor(*this, 553, __LINE__, Self::kSchemeFile,
               hostif::Format("NumOfPartEntry = %u exceeds the %u partitions supported",
                              m_numPartEntries, kMaxParts)
                   .c_str());
    for (u32 e = 0; e < m_numPartEntries; ++e) {
      Read(m_idNames[e], &m_partID[e]);
      Read(m_attrNames[e], &m_partAttr[e]);
      Read(m_startNames[e], &m_partStart[e]);
      Read(m_lengthNames[e], &m_partLength[e]);
    }
  }

  u32 Initialize() override {
    InitializePartInfo();
    u32 unlocked = 0;
    this->BeginInitialize(&unlocked);
    for (GbbmPages* p : Pages()) this->AllocPages(*p);
    this->ReadAreas();
    this->SetUnlocked(unlocked);
    Read("EPIAID", &m_EPIAID);
    Read("EPIASize", &m_EPIASize);
    std::memset(m_EPIAInf, 0xFF, sizeof m_EPIAInf);
    ReadText("EPIAInf1", m_EPIAInf);
    ReadText("EPIAInf2", m_EPIAInf + kTextBytes);
    this->CheckAreas();
    CheckPageGeometry();
    this->m_ready = true;
    this->SelectForProgramAndErase(this->m_usRBAStartNo, this->m_usRBAStartNo + 6);
    return 0;
  }

  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override {
    const u32 k = this->ControlIndex(blk, page);
    if (k == 6) return BadBlockMgr::PageDataGet(blk, page, mode, data, info);
    if (k <= 1) {
      this->Blank(mode, data, BadBlockMgr::common);
      return 0;
    }
    const Plan plan = PlanOf(k, page);
    if (plan.what == Plan::kBlankCommon) {
      this->Blank(mode, data, BadBlockMgr::common);
      return 0;
    }
    mode = BadBlockMgr::per_socket;
    const u32 bytes = this->m_bufBytes;
    for (u32 s = 0; s < BadBlockMgr::MAX_SOCKET_NUM; ++s) {
      u8* out = this->m_composedPage[s].get();
      Plan p = plan;
      if (p.what == Plan::kHighParts)
        p = this->m_bb_count[s] > kMapLimit ? Plan{Plan::kPairs, p.a, 2, p.a, 3} : Plan{};
      switch (p.what) {
        case Plan::kBlank:
        case Plan::kBlankCommon:
        case Plan::kHighParts:
          data[s] = this->m_blankPage.get();
          break;
        case Plan::kWhole:
          data[s] = Page(p.a, s);
          break;
        case Plan::kDoubled:
          std::memcpy(out, Page(p.a, s), bytes);
          std::memcpy(out + 512, Page(p.a, s), 512);
          data[s] = out;
          break;
        case Plan::kPairs:
          std::memset(out, 0xFF, bytes);
          PutGbbmCodedHalf(out, 0, Page(p.a, s), p.partA);
          if (p.b == kNoPage)
            BlankGbbmHalf(out, 1);
          else
            PutGbbmCodedHalf(out, 1, Page(p.b, s), p.partB);
          data[s] = out;
          break;
      }
    }
    return 0;
  }

  bool PCBBufferGenerate() override {
    for (u32 e = 0; e < kMaxParts; ++e) {
      m_partTable_p[4 * e] = m_partID[e];
      m_partTable_p[4 * e + 1] = m_partAttr[e];
      m_partTable_p[4 * e + 2] = m_partStart[e];
      m_partTable_p[4 * e + 3] = m_partLength[e];
    }
    if (CalculateReplacementBlks()) return true;
    const GbbmSpare spare = SpareOf();
    const GbbmAreas a = this->Areas();
    // A small page hands out the map's first part only.
    const u32 parts = std::min<u32>(4, this->m_mainarea_sz_bytes / 512);
    const u32 served = this->m_page_size == 512 ? kGbbmMapEntriesPerPart : kMapLimit;
    bool stop = false;
    for (u32 s = 0; s < BadBlockMgr::MAX_SOCKET_NUM; ++s) {
      for (GbbmPages* p : {&m_UBMPPage, &m_LBMPPage, &m_PartInfoPage, &m_EPIAPage})
        this->Fill(*p, s);
      const BadList list = BadList::Of(*this, s);
      if (this->m_bb_count[s] > kMapLimit ||
          GbbmMapEntries(list, a.unlockedStart, a.rbaStart) > served ||
          GbbmMapEntries(list, 0, a.unlockedStart) > served) {
        GbbmMapTooSmall(*this, s, &stop);
        continue;
      }
      this->BuildPage(m_UPCBPage[s], spare, kGbbmUpcb,
                      [&](u8* p) { WriteGbbmPcb(p, "ULOCKPCH", m_second_UPCB_blk[s]); });
      this->BuildPage(m_PartInfoPage[s], spare, kGbbmPartInfo, [&](u8* p) { WritePartInfo(p); });
      this->BuildPage(m_LPCBPage[s], spare, kGbbmLpcb,
                      [&](u8* p) { WriteGbbmPcb(p, "LOCKPCHD", m_second_LPCB_blk[s]); });
      this->BuildPage(m_UBMPPage[s], spare, kGbbmUbmp, [&](u8* p) {
        WriteGbbmMap(p, parts, list, a.unlockedStart, a.rbaStart, a.rbaStart);
      });
      this->BuildPage(m_LBMPPage[s], spare, kGbbmLbmp,
                      [&](u8* p) { WriteGbbmMap(p, parts, list, 0, a.unlockedStart, a.rbaStart); });
      this->BuildPage(m_UPCB2Page[s], spare, kGbbmUpcb2,
                      [&](u8* p) { WriteGbbmPcb(p, "ULOCKPCH", m_first_UPCB_blk[s]); });
      this->BuildPage(m_EPIAPage[s], spare, kGbbmEpia, [&](u8* p) {
        store_le32(p, m_EPIAID);
        store_le32(p + 4, m_EPIASize);
        std::memcpy(p + 8, m_EPIAInf, sizeof m_EPIAInf);
      });
    }
    return stop;
  }

  bool CalculateReplacementBlks() override {
    bool stop = false;
    for (u32 s = 0; s < BadBlockMgr::MAX_SOCKET_NUM; ++s) {
      if (GbbmReserveShort(*this, s, &stop)) continue;
      const GbbmControlBlocks c = PlaceGbbmBlocks(*this, s, this->Areas(), 4, 2, Self::kSchemeFile);
      m_RBABlk0[s] = c.low[0];
      m_RBABlk1[s] = c.low[1];
      m_first_UPCB_blk[s] = c.low[2];
      m_second_UPCB_blk[s] = c.low[3];
      m_first_LPCB_blk[s] = c.high[0];
      m_second_LPCB_blk[s] = c.high[1];
      LM_Phapi::fc_printf(" m_first_UPCB_blk[%d] = %d m_first_LPCB_blk[%d] = %d\n",
                          static_cast<int>(s), static_cast<int>(m_first_UPCB_blk[s]),
                          static_cast<int>(s), static_cast<int>(m_first_LPCB_blk[s]));
    }
    return stop;
  }

  // Control block k of socket s.
  u32 ControlBlock(u32 k, u32 s) const {
    const u32* const blocks[] = {m_RBABlk0,         m_RBABlk1,        m_first_UPCB_blk,
                                 m_second_UPCB_blk, m_first_LPCB_blk, m_second_LPCB_blk};
    return blocks[k][s];
  }

  u8 m_busBits = static_cast<u8>(this->m_bus_width);
  u32 m_RBABlk0[BadBlockMgr::MAX_SOCKET_NUM] = {};          // first good block from the RBA start
  u32 m_RBABlk1[BadBlockMgr::MAX_SOCKET_NUM] = {};          // second
  u32 m_first_LPCB_blk[BadBlockMgr::MAX_SOCKET_NUM] = {};   // highest good block of the device
  u32 m_second_LPCB_blk[BadBlockMgr::MAX_SOCKET_NUM] = {};  // the next good block below it
  u32 m_first_UPCB_blk[BadBlockMgr::MAX_SOCKET_NUM] = {};   // third good block from the RBA start
  u32 m_second_UPCB_blk[BadBlockMgr::MAX_SOCKET_NUM] = {};  // fourth
  u32 m_EPIAID = 0;
  u32 m_EPIASize = 0;
  u8 m_EPIAInf[2 * kTextBytes] = {};  // 252 bytes of each of the two texts
  GbbmPages m_UPCBPage, m_PartInfoPage, m_LPCBPage, m_UBMPPage, m_LBMPPage, m_UPCB2Page, m_EPIAPage;
  u32 m_partID[kMaxParts] = {};
  u32 m_partAttr[kMaxParts] = {};
  u32 m_partStart[kMaxParts] = {};
  u32 m_partLength[kMaxParts] = {};
  u32 m_partTable_p[4 * kMaxParts] = {};  // per entry: ID, attribute, start, length
  u32 m_numPartEntries = 0;

 private:
  static constexpr u8 kNoPage = 0xFF;
  // What a control page of one socket is made of.
  struct Plan {
    enum What : u8 {
      kBlank,        // the blank page (per socket)
      kBlankCommon,  // the blank page for all sockets
      kWhole,        // page kind a as it is
      kDoubled,      // page kind a with its bytes 0-511 again at 512-1023
      kPairs,        // half 0 from part partA of kind a, half 1 from part partB of kind b or blank
      kHighParts,    // the map a's parts 2 and 3 when the socket has more bad blocks than two
                     // parts hold, else blank
    };
    What what = kBlank;
    u8 a = kNoPage;
    u8 partA = 0;
    u8 b = kNoPage;
    u8 partB = 0;
  };

  // The page of (k, page) by the main area's size (the tables of the format).
  Plan PlanOf(u32 k, u32 page) const {
    const u32 size = this->m_page_size;
    if (size == 512 && this->m_dev_word_size == 1) {
      if (k == 2) return page < 2 ? Whole(kGbbmUpcb) : page < 4 ? Plan{} : Whole(kGbbmUbmp);
      if (k == 4)
        return page < 2 ? Whole(kGbbmLpcb) : page < 4 ? Whole(kGbbmPartInfo) : Whole(kGbbmLbmp);
      return Plan{};
    }
    if (size == 512) {
      const Plan rest{Plan::kBlankCommon};
      if (k == 2)
        return page == 0   ? Doubled(kGbbmUpcb)
               : page == 1 ? Plan{}
               : page < 4  ? Doubled(kGbbmUbmp)
                           : rest;
      if (k == 4)
        return page == 0   ? Doubled(kGbbmLpcb)
               : page == 1 ? Doubled(kGbbmPartInfo)
               : page < 4  ? Doubled(kGbbmLbmp)
                           : rest;
      return Plan{};
    }
    if (size != 1024 && size != 2048) GbbmUnsupportedPage(*this, Self::kSchemeFile);
    if (k == 5 || (k == 3 && size == 1024)) return Plan{};
    const u8 map = k == 4 ? kGbbmLbmp : kGbbmUbmp;
    if (page == 1) return {Plan::kPairs, map, 0, map, 1};
    if (page == 2 && size == 2048) return {Plan::kHighParts, map};
    if (page != 0) return Plan{};
    const u8 pcb = k == 2 ? kGbbmUpcb : k == 3 ? kGbbmUpcb2 : kGbbmLpcb;
    const u8 second = k == 4 ? u8{kGbbmPartInfo} : size == 2048 ? u8{kGbbmEpia} : kNoPage;
    return {Plan::kPairs, pcb, 0, second, 0};
  }
  static Plan Whole(u8 kind) { return {Plan::kWhole, kind}; }
  static Plan Doubled(u8 kind) { return {Plan::kDoubled, kind}; }

  std::array<GbbmPages*, 7> Pages() {
    return {&m_UPCBPage, &m_PartInfoPage, &m_LPCBPage, &m_UBMPPage,
            &m_LBMPPage, &m_UPCB2Page,    &m_EPIAPage};
  }
  u8* Page(u8 kind, u32 s) { return (*Pages()[kind])[s].get(); }

  void Read(const char* name, u32* value) {
    this->SFValueGetPrivate(name, value, __LINE__, Self::kSchemeFile);
  }
  // The first 252 bytes of the text (NUL and zeros after it) into `out`; nothing when the host
  // has no such text.
  void ReadText(const char* name, u8* out) {
    char text[257] = {};
    if (this->m_api_p->ParamStringGet(name, text, sizeof text)) std::memcpy(out, text, kTextBytes);
  }

  void WritePartInfo(u8* p) const {
    std::memcpy(p, "XSRPARTI", 8);
    store_le32(p + 8, 0x00011000u);
    store_le32(p + 12, m_numPartEntries);
    for (u32 i = 0; i < 4 * m_numPartEntries; ++i) store_le32(p + 16 + 4 * i, m_partTable_p[i]);
  }

  GbbmSpare SpareOf() const {
    switch (this->m_page_size) {
      case 512:
        return this->m_dev_word_size == 1 ? GbbmSpare::kSmall : GbbmSpare::kSmall16;
      case 1024:
      case 2048:
        return GbbmSpare::kLarge;
      default:
        GbbmUnsupportedPage(*this, Self::kSchemeFile);
    }
  }
  void CheckPageGeometry() const {
    const u32 size = this->m_page_size;
    if (size != 512 && size != 1024 && size != 2048) return;
    CheckGbbmSpare(*this, SpareOf(), Self::kSchemeFile);
    if (size != 512) CheckGbbmLargePage(*this, Self::kSchemeFile);
  }

  NumberedNames m_idNames{"Partition %d ID", 1, kMaxParts};
  NumberedNames m_attrNames{"Partition %d Attribute", 1, kMaxParts};
  NumberedNames m_startNames{"Partition %d Start", 1, kMaxParts};
  NumberedNames m_lengthNames{"Partition %d Length", 1, kMaxParts};
};

}  // namespace bbm::kit
