// BBMgr_L5000_MPF_BBT ("L5000 Multiple Partition style"): the QMP partition template under the
// "SMP Partition %d ..." keys, a device with four bad blocks in a row refused, and a table area
// in the highest good block among the last four: page 0 a signature page the same on every
// device, page 1 the socket's bad blocks (0x3F in the second byte of a block's pair). Both pages
// are four sectors of 512 bytes and a tail of 29 bytes, each followed by its 7-byte BCH parity
// (GF(2^13), t = 4, most significant bit first, left-aligned). Partition data reaching image
// block D - 1 are refused: its pages 0 and 1 are always the table area's. The offsets are those of
// 2048 + 64-byte pages; the table lists at most 1024 blocks, so other geometries are refused.
#pragma once

#include <vector>

#include "bbm/kit/qmp_template.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_L5000_MPF_BBT : public bbm::kit::QmpTemplate<BBMgr_L5000_MPF_BBT, BBMgr_Qualcomm> {
 public:
  static constexpr u32 kPartitions = 16;
  static constexpr const bbm::kit::PartitionFormat& kKeys = bbm::kit::kSmpKeys;
  static constexpr u32 kPageBytes = 2112;  // the table pages' layout (2048 + 64)
  static constexpr u32 kTableBlocks = 1024;

  BBMgr_L5000_MPF_BBT(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;

  // The geometry check, the signature page and the table pages (first call), the template's
  // keys, gaps and maps, the last block selected, the mark list (first call).
  u32 Initialize() override;
  // Page 0 of the last block: the signature page; page 1: the socket's table page.
  int PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  // BadBlockMgr's checks, the run check, then MapBlocks. True when the host asked to stop.
  bool BadBlocksReadNotify() override;
  bool HasSpecialBBmark() override { return true; }
  ~BBMgr_L5000_MPF_BBT() override;

  // The template's walk and rules, each socket's table page and its table block.
  bool MapBlocks();

  // The parities of a table page's four sectors and its tail.
  static void MakeSpare(u8* page);

  std::vector<u8> m_sig_page;
  bbm::kit::PerSocket<std::vector<u8>> m_bbt_page;

 private:
  void BuildTablePage(u32 s);
  bool PlaceTableBlock(u32 s, bbm::kit::BlockMap& map, bool& failed);
  void SwapPairs(std::vector<u8>& page) const;
};
