// BBMgr_ST_SKIP_BBT ("ST Skip Bad Blocks", 285): the image skips bad blocks from block 0 over
// logical blocks 0 .. D - R - 1; logical D - R is the mirror table, D - R + 1 the main table,
// which go to each socket's next-highest and highest good block. Each table block carries the
// socket's bitmap page in page 0 (two bits per block, 11 good, 00 bad, in the 18-bit BCH sector
// layout) and a signature page ("Bbt0" main, "1tbB" mirror, with fixed parity) in its last page;
// its other pages stay unprogrammed. On re-programming the bitmap under the highest main
// signature among the last four blocks gives each socket's bad blocks. Pages of 2048 + 64
// bytes; on a 16-bit bus both pages are held with the bytes of every pair exchanged.
#pragma once

#include <vector>

#include "bbm/ecc/bch18_sector.h"
#include "bbm/kit/host_mem.h"
#include "bbm/schemes/BBMgr_Skip.h"

class BBMgr_ST_SKIP_BBT : public BBMgr_Skip {
 public:
  BBMgr_ST_SKIP_BBT(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;

  u32 Initialize() override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  bool BadBlocksReadNotify() override;
  u32 GetNumBlocksPreProg() override { return 1; }
  u32 GetPreProgBlock(u32 index, u32* phys) override;
  int BB_QueryStyle() override { return BBMARK_TABLE; }
  // Clears the tables found and the stop answer of the last scan.
  bool BB_InitialHandleBBMark() override;
  int BB_TableQueryPage(int index, int& block, int& page) override;
  bool BB_TableAnalyzeResult(int index, u16** pages) override;
  int BB_TableGetNumPages() override { return 8; }
  // The bad blocks when every active socket has its main table. Sockets with one among sockets
  // without are failed for programming; a "stop" answer sets m_infoStop, which
  // BadBlocksReadNotify returns.
  bool BB_GetBadBlockInfo(u8* out) override;
  ~BBMgr_ST_SKIP_BBT() override;
  // The table blocks on their places; every other block by the skip walk from block 0, not
  // compared with the device end (a socket whose walk reaches its tables is failed when the
  // tables are placed).
  void BlockNumTranslate(u32 logical, u32* phys, u32 start) override;
  using BBMgr_Skip::BlockNumTranslate;

  bbm::kit::HostArray<u8> m_read_page[kMaxSockets];
  bbm::kit::HostArray<u8> m_bb_flags;
  bool m_FoundTableInDevice[kMaxSockets] = {};
  std::vector<u8> m_bBBT_mirror_sig;
  std::vector<u8> m_bBBT_main_sig;
  std::vector<u8> m_bbt_page[kMaxSockets];
  u32 m_location_mirror[kMaxSockets] = {};
  u32 m_location_main[kMaxSockets] = {};
  u32 m_mirror_block = 0;
  u32 m_main_block = 0;
  // The failure of re-programmed devices in the last scan was answered "stop".
  bool m_infoStop = false;

 private:
  // Each socket's bitmap page and the places of its two tables; true when the host asked to
  // stop after a socket whose data would reach its tables was failed.
  bool MapBlocks();
  // The 18-bit sector layout of a page's main area, in place (chunks of 1024 bytes, each
  // followed by its 32 parity bytes; 0xFF behind the last).
  void MakeSpare(u8* page);
  void BuildSignature(std::vector<u8>& page, bool main);

  Bch18Sector m_code;
};
