// The partitioned skip schemes with a two-copy bad-block table on the two highest good blocks,
// each table page under the 18-bit BCH sector code (bbm/ecc/bch18_sector.h):
//
// - sixteen partitions ("QMP Partition %d Start/End/Length/Attribute", 1 to 16, all required);
//   each socket's map sends a partition's logical blocks onto its good blocks from its Start;
//   the gaps between the partitions' data and behind the last are taken out of the selection
//   (every block when no partition is used);
//   a window whose End lies below its Start, a Length above its window, windows that share a
//   block and, where the tables are written, data reaching blocks D - 2 and D - 1 are refused
//   (553);
// - logical blocks D - 1 and D - 2 go to the socket's highest and next lower good block, which
//   carry copy 0 ("BBT0") and copy 1 ("BBT1") of its table: a header page ("BBT\0", 0, the
//   copy, D / 4, the number of listed blocks, all least significant byte first; 64 bytes in
//   all, then 0xFF) and a bitmap page (block b in byte b / 4 at bits 2 (b mod 4) and up; 11
//   good, 00 bad; 0xFF behind), each turned into the 2112-byte two-sector page;
// - on re-programming the table style reads the header and bitmap pages of both copies back.
//
// The sixteen page images (four per socket: BBT0 header, BBT0 bitmap, BBT1 header, BBT1
// bitmap) live in the host work space. A form says how a scheme differs: how many pages of a
// table block carry the table (4: the copy twice, 2: once, 0: none, the blocks keep image data
// and no table is encoded or selected) and its mark style.
//
//   class BBMgr_X : public bbm::kit::SgBbtV2<BBMgr_X> {
//    public:
//     static constexpr bbm::kit::SgBbtV2Form kForm{4, BadBlockMgr::BBMARK_TABLE};
//     using SgBbtV2::SgBbtV2;
//     BBM_SCHEME_MEMBERS;
//     ~BBMgr_X() override;
//   };
#pragma once

#include <vector>

#include "bbm/ecc/bch18_sector.h"
#include "bbm/kit/flash_bbt.h"
#include "bbm/kit/partition.h"
#include "bbm/schemes/BBMgr_Skip.h"

namespace bbm::kit {

inline constexpr PartitionFormat kSgBbtV2Partitions{{"QMP Partition %d Start"},
                                                    {"QMP Partition %d End"},
                                                    {"QMP Partition %d Length"},
                                                    {"QMP Partition %d Attribute"}};

struct SgBbtV2Form {
  u32 tablePages;  // pages 0 .. tablePages - 1 of each table block: page (p mod 2) of its copy
  int markStyle;   // BB_QueryStyle's answer
  bool writesTables() const { return tablePages != 0; }
};

// State and operations of the family; the scheme mixin below forwards to it.
class SgBbtV2Core {
 public:
  static constexpr u32 kParts = 16;
  static constexpr u32 kMinWorkSpace = 0x8400;  // sixteen pages of 2112 bytes
  static constexpr u32 kCodedPage = 2 * Bch18Sector::kStride;
  static constexpr u32 kLayoutBytes = 2048;  // data bytes of a table page under the code
  static constexpr u32 kHeaderBytes = 64;

  explicit SgBbtV2Core(FlashProgAPI* api) : m_code(api) {}

  // Constructor checks: 553 "Not supported NAND GEOMETRY " unless the main area is 2048
  // words; the mark offset 48.
  void Construct(BadBlockMgr& m, const char* file);
  void Initialize(BadBlockMgr& m, const SgBbtV2Form& form, const char* file);
  void NewDevices(const BadBlockMgr& m);
  bool BadBlocksRead(const BadBlockMgr& m, const SgBbtV2Form& form, const char* file);
  // Pages 0 .. tablePages - 1 of blocks D - 1 and D - 2: each socket's page image (per
  // socket); false for every other page, which is the image's.
  bool ServeTable(const BadBlockMgr& m, const SgBbtV2Form& form, u32 blk, u32 page,
                  BadBlockMgr::DATA_MODE_E& mode, u8** data) const;

  int TableQueryPage(const BadBlockMgr& m, int index, int& block, int& page) const;
  bool InitialHandleBBMark(const BadBlockMgr& m);
  bool TableAnalyzeResult(BadBlockMgr& m, int index, u16** pages);
  bool GetBadBlockInfo(BadBlockMgr& m, u8* out);

  bool IsPartitionUsed(u32 n) const { return n < kParts && m_parts[n].used(); }
  // Socket s's page image k (0 BBT0 header, 1 BBT0 bitmap, 2 BBT1 header, 3 BBT1 bitmap).
  u8* PageImage(u32 s, u32 k) const { return m_workspace + (4 * s + k) * u64{m_pageBytes}; }

  u8 m_bbt0_hdr_ok[kMaxSockets] = {};
  u8 m_bbt1_hdr_ok[kMaxSockets] = {};
  FlashBbtReader m_read;  // m_bb_flags, m_bbt_page_idx, m_bbt_block of the read-back
  PartitionSet m_parts{kSgBbtV2Partitions, kParts};
  std::vector<u32> m_dwPad;
  PartitionMaps m_dwBlockMap;
  u32 m_bbt_phys[kMaxSockets] = {};
  u8* m_workspace = nullptr;

 private:
  void BuildPages(const BadBlockMgr& m, u32 s, bool encode) const;
  // Fails every socket one of whose selected data blocks takes a table block's place.
  bool FailWhereDataMeetsTables(const BadBlockMgr& m, u32 s, const BlockMap& map,
                                const std::vector<bool>& selected) const;

  u32 m_pageBytes = 0;
  Bch18Sector m_code;
  HostArray<u8> m_readPage;  // one page read back, condensed to bytes
};

template <class Self>
class SgBbtV2 : public BBMgr_Skip {
 public:
  SgBbtV2(BBM_CTOR_PARAMS) : BBMgr_Skip(BBM_CTOR_ARGS), m_core(m_api_p) {
    m_core.Construct(*this, Self::kSchemeFile);
  }

  u32 Initialize() override {
    m_core.Initialize(*this, Self::kForm, Self::kSchemeFile);
    return 0;
  }
  // phys[s] = socket s's map entry (0xFFFFFFFF past the maps).
  void BlockNumTranslate(u32 block, u32* phys) override {
    m_core.m_dwBlockMap.Translate(block, phys);
  }
  using BBMgr_Skip::BlockNumTranslate;
  u32 NumBlocksProgGet() override { return m_dev_blocks; }
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override {
    if (m_core.ServeTable(*this, Self::kForm, blk, page, mode, data)) return 0;
    mode = common;
    // The table blocks lie at the device's top whatever the image's size: their other pages
    // past the image carry nothing.
    if (blk + 2 >= m_dev_blocks && blk >= m_img_blocks) {
      bbm::kit::NoPage(data);
      return 0;
    }
    BadBlockMgr::PageDataGet(blk, page, mode, data, info);
    mode = common;
    return 0;
  }
  void NewDevicesNotify() override {
    BadBlockMgr::NewDevicesNotify();
    m_core.NewDevices(*this);
  }
  bool BadBlocksReadNotify() override {
    if (const bool failed = BadBlockMgr::BadBlocksReadNotify()) return failed;
    return m_core.BadBlocksRead(*this, Self::kForm, Self::kSchemeFile);
  }
  int BB_QueryStyle() override { return Self::kForm.markStyle; }
  bool BB_InitialHandleBBMark() override { return m_core.InitialHandleBBMark(*this); }
  int BB_TableQueryPage(int index, int& block, int& page) override {
    return m_core.TableQueryPage(*this, index, block, page);
  }
  bool BB_TableAnalyzeResult(int index, u16** pages) override {
    return m_core.TableAnalyzeResult(*this, index, pages);
  }
  int BB_TableGetNumPages() override { return 4; }
  bool BB_GetBadBlockInfo(u8* out) override { return m_core.GetBadBlockInfo(*this, out); }

  SgBbtV2Core m_core;
};

}  // namespace bbm::kit
