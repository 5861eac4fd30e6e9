#include "bbm/schemes/BBMgr_Samsung_GBBM2_XSR.h"

#include <cstring>
#include <string>

#include "bbm/ecc/ecc_gen.h"
#include "bbm/ecc/ecc_genm.h"
#include "bbm/kit/spare_layout.h"
#include "hostif/format.h"
#include "hw/lm_phapi.h"

namespace {

using bbm::kit::Bytes;
using bbm::kit::Code;
using bbm::kit::Spare;
using bbm::kit::SpareItem;
using bbm::kit::SpareLayout;
using bbm::kit::Value;

constexpr u32 kLargeMain = bbm::kit::kGbbmLargeMain;

int AsInt(u64 v) { return static_cast<int>(static_cast<u32>(v)); }

// The 512-byte Hamming code as EccGen3 leaves it, not complemented.
void PlainHamming(const u8* data, u32 len, u8* out, u32 wordSize) {
  (void)len;
  (void)wordSize;
  EccGen3(data, false);
  std::memcpy(out, ecc_gen, 3);
}

constexpr u8 kMarker[] = {0xFE, 0xFF, 0xFF};
constexpr u8 kFill[] = {0x00, 0x00};
// 512-word x8 pages: the page number, the marker, the code of the first 512 bytes, fill.
constexpr SpareItem kNumbered[] = {
    Value("page number", Spare(0), 3, 0),
    Bytes("marker", Spare(3), kMarker, 3),
    Code("main area code", PlainHamming, 3, bbm::kit::Main(0), 512, Spare(6)),
    Bytes("fill", Spare(9), kFill, 2),
};
// The locked area's map: the same group without the page number, from spare byte 0.
constexpr SpareItem kPlain[] = {
    Bytes("marker", Spare(0), kMarker, 3),
    Code("main area code", PlainHamming, 3, bbm::kit::Main(0), 512, Spare(3)),
    Bytes("fill", Spare(6), kFill, 2),
};

// The sector and segment that fill the second half of page 0 of the ULOCKPCH block on
// 1024-word pages.
struct Marker {
  u8 sector[512];
  u8 segment[16];
  Marker() {
    std::memset(sector, 0xFF, sizeof sector);
    static constexpr u8 kSectorMark[] = {0x01, 0xF8, 0x00, 0x00};
    std::memcpy(sector + 4, kSectorMark, sizeof kSectorMark);
    std::memset(segment, 0xFF, sizeof segment);
    segment[4] = 0xFE;
  }
};

void WriteParti(u8* p, const std::array<BBMgr_Samsung_GBBM2_XSR::PartitionEntry, 31>& table,
                u8 entries) {
  static constexpr u8 kName[8] = {'P', 'A', 'R', 'T', 'I', 0, 0, 0};
  std::memcpy(p, kName, sizeof kName);
  store_le32(p + 8, 0x00011000);
  store_le32(p + 12, entries);
  for (u32 i = 0; i < entries && i < table.size(); ++i) {
    u8* e = p + 16 + 16 * i;
    store_le32(e, table[i].id);
    store_le32(e + 4, table[i].attribute);
    store_le32(e + 8, table[i].start);
    store_le32(e + 12, table[i].length);
  }
}

}  // namespace

BBMgr_Samsung_GBBM2_XSR::BBMgr_Samsung_GBBM2_XSR(BBM_CTOR_PARAMS)
    : GbbmLayout(BBM_CTOR_ARGS), m_ucDataWidth(busWidth) {
  LM_Phapi::fc_printf("BBMgr_Samsung_GBBM2_XSR::ctor\n");
}

BBM_SCHEME_DTOR(BBMgr_Samsung_GBBM2_XSR)

void BBMgr_Samsung_GBBM2_XSR::InitializePartInfo() {
  // The list ends at the first partition the host lacks a key of; its keys are asked for
  // before they are read, so a missing one is no error.
  static constexpr const char* kFields[] = {"ID", "Attribute", "Start", "Length"};
  u32 count = 0;
  for (; count < kMaxParts; ++count) {
    u32* values[] = {&m_dwDevicePartitionID[count], &m_dwDevicePartitionAttribute[count],
                     &m_dwDevicePartitionStart[count], &m_dwDevicePartitionLength[count]};
    bool complete = true;
    for (u32 f = 0; f < 4 && complete; ++f) {
      const std::string key = hostif::Format("Partition %d %s", AsInt(count + 1), kFields[f]);
      u32 v = 0;
      complete = m_api_p->ParamValueGet(key.c_str(), &v);
      if (complete) *values[f] = v;
    }
    if (!complete) break;
    LM_Phapi::fc_printf(
        "m_Partition = %d, m_dwDevicePartitionID = %4X, m_dwDevicePartitionAttribute = %4X, "
        "m_dwDevicePartitionStart = %4X, m_dwDevicePartitionLength = %4X, \n",
        AsInt(count), m_dwDevicePartitionID[count], m_dwDevicePartitionAttribute[count],
        m_dwDevicePartitionStart[count], m_dwDevicePartitionLength[count]);
  }
  if (count < kMaxParts) {
    m_api_p->LogWrite(hostif::Format("Partition info number is %d \n", AsInt(count)).c_str());
    // The last complete partition; zeros when there is none.
    const u32 last = count ? count - 1 : 0;
    const bool any = count > 0;
    m_api_p->LogWrite(
        hostif::Format("Last partition info = %d, ID = %4X, Attribute = %4X, Start = %4X, "
                       "m_Length = %4X, \n",
                       AsInt(count), any ? m_dwDevicePartitionID[last] : 0u,
                       any ? m_dwDevicePartitionAttribute[last] : 0u,
                       any ? m_dwDevicePartitionStart[last] : 0u,
                       any ? m_dwDevicePartitionLength[last] : 0u)
            .c_str());
  }
  u32 entries = 1;
  for (u32 i = 0; i < count; ++i) entries += m_dwDevicePartitionStart[i] != 0;
  LM_Phapi::fc_printf("m_partition_num = %d\n", AsInt(entries));
  // The first entry is taken to start at block 0; the table has no room for a 32nd.
  if (entries > kMaxParts)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("Partition 1 Start .. Partition %u Start: none is 0, the partition "
                         "table needs %u entries and holds %u",
                         kMaxParts, entries, kMaxParts)
              .c_str());
  m_partition_num = static_cast<u8>(entries);
}

u32 BBMgr_Samsung_GBBM2_XSR::Initialize() {
  LM_Phapi::fc_printf("OK1\n");
  InitializePartInfo();
  LM_Phapi::fc_printf("OK1\n");
  u32 unlocked = 0;
  BeginInitialize(&unlocked);
  for (bbm::kit::GbbmPages* p :
       {&m_pULockPCHPage, &m_pPartiPage, &m_pLockPCHPage, &m_pUBMPPage, &m_pLBMPPage})
    AllocPages(*p);
  ReadAreas();
  SetUnlocked(unlocked);
  CheckAreas();
  CheckPageGeometry();
  m_ready = true;
  SelectForProgramAndErase(NumBlocksReadGet(), NumBlocksProgGet());
  return 0;
}

void BBMgr_Samsung_GBBM2_XSR::CheckPageGeometry() const {
  if (m_page_size == 512 && m_ucDataWidth == 8) SpareLayout(kNumbered).Check(*this, kSchemeFile);
  if (m_page_size == 512 && m_ucDataWidth == 16)
    bbm::kit::CheckGbbmSpare(*this, bbm::kit::GbbmSpare::kSmall16, kSchemeFile);
  if (m_page_size == 1024) {
    bbm::kit::CheckGbbmSpare(*this, bbm::kit::GbbmSpare::kLarge, kSchemeFile);
    bbm::kit::CheckGbbmLargePage(*this, kSchemeFile);
  }
}

bool BBMgr_Samsung_GBBM2_XSR::CalculateReplacementBlks() {
  for (u32 s = 0; s < kMaxSockets; ++s) {
    const bbm::kit::GbbmControlBlocks c =
        bbm::kit::PlaceGbbmBlocks(*this, s, Areas(), 2, 1, kSchemeFile);
    m_dwULockPCHBlk[s] = c.low[0];
    m_dwULockPCHNextBlk[s] = c.low[1];
    m_dwLockPCHBlk[s] = c.high[0];
  }
  return false;
}

void BBMgr_Samsung_GBBM2_XSR::SetSpareAreaValues(u8* page, u8 kind) {
  const bbm::kit::PageGeometry g = bbm::kit::PageGeometryOf(*this);
  if (kind == bbm::kit::kGbbmPartInfo) return;
  u32 number = 0;
  if (!bbm::kit::GbbmPageNumber(*this, kind, Areas(), &number)) {
    SpareLayout(kPlain).Apply(page, g);
    return;
  }
  const u32 values[] = {number};
  SpareLayout(kNumbered).Apply(page, g, values);
}

void BBMgr_Samsung_GBBM2_XSR::WriteSpare(u8* page, u8 kind) {
  if (m_page_size == 512 && m_ucDataWidth == 8) return SetSpareAreaValues(page, kind);
  if (m_page_size == 512 && m_ucDataWidth == 16)
    return bbm::kit::WriteGbbmSpare(*this, page, bbm::kit::GbbmSpare::kSmall16, kind, kLastKind,
                                    Areas(), kSchemeFile);
  if (m_page_size == 1024 || m_page_size == 2048) return SetSpareAreaValuesLargeDW(page, kind);
  bbm::kit::GbbmUnsupportedPage(*this, kSchemeFile);
}

bool BBMgr_Samsung_GBBM2_XSR::PCBBufferGenerate() {
  // Start and Length are byte counts when the host says so, converted to blocks.
  const u64 blockBytes = u64{m_pages_per_block} * m_mainarea_sz_bytes;
  for (u32 i = 0; i < m_partition_num; ++i) {
    u32 bytes = 0;
    SFValueGetPrivate("Partition Table Format start size", &bytes, __LINE__, kSchemeFile);
    PartitionEntry& e = m_pPartitionTable[i];
    e.id = m_dwDevicePartitionID[i];
    e.attribute = m_dwDevicePartitionAttribute[i];
    e.start = m_dwDevicePartitionStart[i];
    e.length = m_dwDevicePartitionLength[i];
    if (bytes == 0) continue;
    if (blockBytes == 0)
      Raise(553, __LINE__, kSchemeFile,
            "Partition Table Format start size: a block of 0 bytes cannot hold the partitions");
    e.start = static_cast<u32>(e.start / blockBytes);
    e.length = static_cast<u32>(e.length / blockBytes);
  }
  CalculateReplacementBlks();

  bool stop = false;
  const bbm::kit::GbbmAreas a = Areas();
  for (u32 s = 0; s < kMaxSockets; ++s) {
    Fill(m_pUBMPPage, s);
    Fill(m_pLBMPPage, s);
    Fill(m_pPartiPage, s);
    std::memset(m_pPartiPage[s].get(), 0x00, m_mainarea_sz_bytes);
    if (m_bb_count[s] > kMapLimit) {
      bbm::kit::GbbmMapTooSmall(*this, s, &stop);
      continue;
    }
    Fill(m_pULockPCHPage, s);
    Fill(m_pLockPCHPage, s);
    const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, s);
    struct Build {
      bbm::kit::GbbmPage& page;
      u8 kind;
    };
    const Build pages[] = {{m_pULockPCHPage[s], bbm::kit::kGbbmUpcb},
                           {m_pPartiPage[s], bbm::kit::kGbbmPartInfo},
                           {m_pLockPCHPage[s], bbm::kit::kGbbmLpcb},
                           {m_pUBMPPage[s], bbm::kit::kGbbmUbmp},
                           {m_pLBMPPage[s], bbm::kit::kGbbmLbmp}};
    for (const Build& b : pages) {
      u8* p = b.page.get();
      switch (b.kind) {
        case bbm::kit::kGbbmUpcb:
          bbm::kit::WriteGbbmPcb(p, "ULOCKPCH", m_dwULockPCHNextBlk[s]);
          break;
        case bbm::kit::kGbbmPartInfo:
          WriteParti(p, m_pPartitionTable, m_partition_num);
          break;
        case bbm::kit::kGbbmLpcb:
          bbm::kit::WriteGbbmPcb(p, "LOCKPCHD", m_dwLockPCHBlk[s]);
          break;
        case bbm::kit::kGbbmUbmp:
          bbm::kit::WriteGbbmMap(p, 1, list, a.unlockedStart, a.rbaStart, a.rbaStart);
          break;
        default:
          bbm::kit::WriteGbbmMap(p, 1, list, 0, a.unlockedStart, a.rbaStart);
          p[2] = 0x00;  // the locked area's map: FE FC 00 00
          break;
      }
      WriteSpare(p, b.kind);
      bbm::kit::GbbmLaneOrder(*this, p, m_bufBytes);
    }
  }
  return stop;
}

int BBMgr_Samsung_GBBM2_XSR::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                         ImagePageInfo& info) {
  if (blk == 511 && blk >= m_UBAImageBlks)
    LM_Phapi::fc_printf("block_num = 511, blk_num = %d\n", AsInt(blk - m_UBAImageBlks));
  const u32 k = ControlIndex(blk, page);
  if (k == 3) return BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  if (m_page_size == 512 && (m_ucDataWidth == 8 || m_ucDataWidth == 16))
    return SmallPage(k, page, mode, data);
  if (m_page_size == 1024) return LargePage(k, page, mode, data);
  if (m_page_size == 2048) Raise(552, __LINE__, kSchemeFile, "Under development.");
  bbm::kit::GbbmUnsupportedPage(*this, kSchemeFile);
}

int BBMgr_Samsung_GBBM2_XSR::SmallPage(u32 k, u32 page, DATA_MODE_E& mode, u8** data) {
  using Pages = bbm::kit::GbbmPages;
  if (k == 1) {
    Blank(mode, data, per_socket);
    return 0;
  }
  const bool locked = k == 2;
  if (m_ucDataWidth == 8) {
    if (page >= 2 && page < 4 && !locked) {
      Blank(mode, data, per_socket);
      return 0;
    }
    const Pages& pages = page < 2   ? (locked ? m_pLockPCHPage : m_pULockPCHPage)
                         : page < 4 ? m_pPartiPage
                                    : (locked ? m_pLBMPPage : m_pUBMPPage);
    PerSocket(mode, data, pages);
    return 0;
  }
  // 16-bit: the 512 main bytes of a page doubled into the 1024-byte main area.
  if (page >= 4) {
    Blank(mode, data, common);
    return 0;
  }
  if (page == 1 && !locked) {
    Blank(mode, data, per_socket);
    return 0;
  }
  const Pages& pages = page == 0   ? (locked ? m_pLockPCHPage : m_pULockPCHPage)
                       : page == 1 ? m_pPartiPage
                                   : (locked ? m_pLBMPPage : m_pUBMPPage);
  for (u32 s = 0; s < kMaxSockets; ++s) {
    u8* out = m_composedPage[s].get();
    std::memcpy(out, pages[s].get(), m_bufBytes);
    std::memcpy(out + 512, pages[s].get(), 512);
  }
  PerSocket(mode, data, m_composedPage);
  return 0;
}

int BBMgr_Samsung_GBBM2_XSR::LargePage(u32 k, u32 page, DATA_MODE_E& mode, u8** data) {
  if (k == 1 || page >= 2) {
    Blank(mode, data, per_socket);
    return 0;
  }
  static const Marker kMark;
  const bool locked = k == 2;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    u8* out = m_composedPage[s].get();
    std::memset(out, 0xFF, m_bufBytes);
    if (page == 0) {
      const u8* head = (locked ? m_pLockPCHPage : m_pULockPCHPage)[s].get();
      bbm::kit::PutGbbmHalf(out, 0, head, head + kLargeMain);
      if (locked) {
        const u8* parti = m_pPartiPage[s].get();
        bbm::kit::PutGbbmHalf(out, 1, parti, parti + kLargeMain);
      } else {
        bbm::kit::PutGbbmHalf(out, 1, kMark.sector, kMark.segment);
      }
    } else {
      // The map's sector in the first half; the second half blank but for the map's first four
      // bytes, and the map's segment in all four segments.
      const u8* map = (locked ? m_pLBMPPage : m_pUBMPPage)[s].get();
      u8 header[512];
      std::memset(header, 0xFF, sizeof header);
      std::memcpy(header, map, 4);
      bbm::kit::PutGbbmHalf(out, 0, map, map + kLargeMain);
      bbm::kit::PutGbbmHalf(out, 1, header, map + kLargeMain);
    }
    // Each sector's code at bytes 8 to 11 of its segment.
    for (u32 c = 0; c < 4; ++c) {
      u8 e[3];
      ECC_GenM(e, out + 512 * c);
      u8* seg = out + kLargeMain + 16 * c;
      seg[8] = e[1];
      seg[9] = e[0];
      seg[10] = seg[11];
      seg[11] = e[2];
    }
  }
  PerSocket(mode, data, m_composedPage);
  return 0;
}

BBM_SCHEME(BBMgr_Samsung_GBBM2_XSR, "Samsung GBBM2 XSR", 262, "BBMgr_Samsung_GBBM2_XSR");
