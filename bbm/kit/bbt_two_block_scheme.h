// The partition schemes of the "SG BBT" family that keep the two-block table (bbm/kit/
// bbt_two_block.h) in the top good blocks: the partition layout of bbm/kit/sg_bbt_partitions.h,
// the table search's state and its common answers, the placement of the two table blocks and
// the host's work space that holds the table pages.
//
//   class BBMgr_X : public bbm::kit::BbtTwoBlockScheme<BBMgr_X, BBMgr_Skip, 16> {
//     // Initialize: AllocSocketMask, the partition steps, SelectTableBlocks, TakeWorkSpace
//     // BadBlocksReadNotify: base checks, BuildMaps, PlaceTables, the pages, CheckTargets
//     // BB_TableGetNumPages / BB_TableQueryPage / BB_TableAnalyzeResult: the variant's search
//   };
#pragma once

#include <cstring>

#include "bbm/ecc/bch18_sector.h"
#include "bbm/kit/bbt_two_block.h"
#include "bbm/kit/sg_bbt_partitions.h"
#include "bbm/kit/socket_fail.h"

namespace bbm::kit {

inline constexpr const char* kBbtWorkSpaceText = "Work Space not large enough, check Database !!!";

template <class Self, class Base, u32 N>
class BbtTwoBlockScheme : public SgBbtPartitions<Self, Base, N>, public BbtReadState {
 public:
  using SgBbtPartitions<Self, Base, N>::SgBbtPartitions;

  int BB_QueryStyle() override { return BadBlockMgr::BBMARK_TABLE; }
  // A new search: no table taken, no marks, no signature seen.
  bool BB_InitialHandleBBMark() override {
    Begin();
    return true;
  }
  bool BB_GetBadBlockInfo(u8* table) override { return Info(*this, table, this->m_dev_blocks); }

  u8* m_workspace = nullptr;  // the host's work space: the table pages of the four sockets

 protected:
  bool Wide() const { return this->m_bus_width == 16; }
  // m_bb_socket_mask (one byte per device block), obtained once: 553 when the host has none.
  void AllocSocketMask() {
    if (m_bb_socket_mask.empty() && !m_bb_socket_mask.Alloc(this->m_api_p, this->m_dev_blocks))
      RaiseFor(*this, 553, __LINE__, Self::kSchemeFile, "No memory for m_bb_socket_mask");
    m_bb_socket_mask.FillBytes(0);
  }
  // The BCH-18 table pages: the two-sector layout takes 2112 bytes, and the bitmap must lie in
  // its 2048 data bytes (8192 blocks); error 553 otherwise.
  // Then the code's tables from the host (553 when it has no memory).
  void PrepareBch18(Bch18Sector& code) {
    if (this->m_page_sz_bytes < 2 * Bch18Sector::kStride || this->m_dev_blocks > 8192)
      RaiseFor(*this, 553, __LINE__, Self::kSchemeFile,
               hostif::Format("BCH-18 table pages need pages of 2112 bytes and at most 8192 "
                              "blocks (page %u bytes, %u blocks)",
                              this->m_page_sz_bytes, this->m_dev_blocks)
                   .c_str());
    if (!code.Init())
      RaiseFor(*this, 553, __LINE__, Self::kSchemeFile, "No memory for the BCH-18 code");
  }
  // Image blocks D - 1 and D - 2 (the table blocks) are programmed.
  void SelectTableBlocks() {
    this->m_api_p->BlockSelect(1, this->m_dev_blocks - 1, 1);
    this->m_api_p->BlockSelect(1, this->m_dev_blocks - 2, 1);
  }
  // The work space, which must hold `need` bytes (and `minimum`, the size the format asks for):
  // error 545 otherwise.
  void TakeWorkSpace(u64 need, u32 minimum) {
    const u32 size = this->m_api_p->WorkSpaceGet(&m_workspace);
    if (!m_workspace || size < minimum || size < need)
      RaiseFor(*this, 545, __LINE__, Self::kSchemeFile, kBbtWorkSpaceText);
  }
  // Fails socket s (SocketFail(6, 1 << s, address, 1)) after a log line; remembers it for
  // CheckTargets. True when the host asked to stop.
  bool FailSocket(u32 s, const std::string& line, u32 address = 0) {
    m_failed_sockets |= 1u << s;
    this->m_api_p->LogWrite(line.c_str());
    return SocketFailStops(this->m_api_p, AlgorithmTypes::DEV_OP_MISC, s, address, 1);
  }
  // The family's shortage report ("Not enough blocks in partition %d on DUT%d \n") with the
  // fail address `address`.
  ShortageHook NotEnough(u32 address = 0) {
    return [this, address](u32 s, u32 j, u32) {
      return FailSocket(s,
                        hostif::Format(kSgBbtNotEnough, static_cast<int>(j),
                                       static_cast<int>(this->SocketNumChange(s + 1))),
                        address);
    };
  }
  // More than two bad blocks among the last four fail socket s with `text`; true on "stop".
  bool RejectTopBlocks(u32 s, const char* text) {
    if (!TooManyBadOnTop(BadList::Of(*this, s), this->m_dev_blocks)) return false;
    return FailSocket(s, text);
  }
  // Every socket's image blocks D - 1 and D - 2 onto its highest and second highest good block.
  void PlaceTables() {
    const u32 d = this->m_dev_blocks;
    for (u32 s = 0; s < kMaxSockets; ++s) {
      BlockMap& map = this->m_dwBlockMap[s];
      const BadList list = BadList::Of(*this, s);
      if (map.size() < d) continue;
      map[d - 1] = TopGoodBlock(list, d - 1, d);
      map[d - 2] = TopGoodBlock(list, d - 2, d);
    }
  }
  // Sockets on which two programmed image blocks go to one device block fail (a table block
  // reached by a partition's data, a reserve run into another block's place); sockets this
  // scheme failed since ForgetFailures are out of the job and not looked at.
  bool CheckTargets(bool allProgrammed, bool zeroIsNone) {
    FlashProgAPI* api = this->m_api_p;
    return FailSharedTargets(
        *this, this->m_dwBlockMap, [&](u32 l) { return allProgrammed || api->BlockSelected(1, l); },
        zeroIsNone, m_failed_sockets);
  }
  // A new map building: no socket failed yet.
  void ForgetFailures() { m_failed_sockets = 0; }
  // Two table blocks per socket at the start of the work space: socket s's copy `copy` (0 the
  // primary table, 1 the mirror), page `page`.
  u8* TwoBlockPage(u32 s, u32 copy, u32 page) const {
    return m_workspace + (2 * u64{s} + copy) * this->m_blk_sz_bytes +
           u64{page} * this->m_page_sz_bytes;
  }
  // Image blocks D - 1 and D - 2: each socket's page of its primary or mirror block (mode 1;
  // error 40 for a page past the block); false for every other block.
  bool ServeTableBlock(u32 blk, u32 page, BadBlockMgr::DATA_MODE_E& mode, u8** data) const {
    const u32 d = this->m_dev_blocks;
    if (blk != d - 1 && blk != d - 2) return false;
    if (page >= this->m_pages_per_block) RaiseFor(*this, 40, __LINE__, Self::kSchemeFile);
    mode = BadBlockMgr::per_socket;
    for (u32 s = 0; s < kMaxSockets; ++s) data[s] = TwoBlockPage(s, blk == d - 1 ? 0 : 1, page);
    return true;
  }
  // NewDevicesNotify: the base's, no table found on any socket, the first `tableBytes` of the
  // work space (the table blocks) erased.
  void NewTableDevices(u64 tableBytes) {
    BadBlockMgr::NewDevicesNotify();
    m_bbt_found_blk = {};
    if (m_workspace) std::memset(m_workspace, 0xFF, tableBytes);
  }

 private:
  u32 m_failed_sockets = 0;  // sockets failed by this scheme in the current map building
};

}  // namespace bbm::kit
