// BBMgr_SONY_MPF_BBT2 ("SONY Multiple Partition style"): up to sixteen "QMP Partition" windows
// laid skip-style into each device, the blocks outside their data told to the host as carrying
// none. Every device gets a table of its own: a main copy in its highest good block and a mirror
// in the next good block below, each page 0 of its block; partition data that reach the
// two top blocks (the tables' on every device) are refused. The page is read as 540-byte sectors,
// each 512 bitmap bytes (two bits per block, 2048 blocks a sector; 11 good, 00 bad), ten bytes
// of Reed-Solomon parity, and the first sector's marker block at 522 (01, "Bbt0" or "1tbB",
// FF FF FF) with its own parity at 530. Pages under 540 bytes, and devices of more than 6144
// blocks or whose sectors the page cannot hold, are refused.
#pragma once

#include "bbm/kit/page_buffers.h"
#include "bbm/kit/sixteen_partitions.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_SONY_MPF_BBT2
    : public bbm::kit::SixteenPartitionLayout<BBMgr_SONY_MPF_BBT2, BBMgr_Qualcomm> {
 public:
  static constexpr u32 kSector = 540;
  static constexpr u32 kSectorBlocks = 2048;
  static constexpr u32 kMaxBlocks = 3 * kSectorBlocks;

  BBMgr_SONY_MPF_BBT2(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;

  u32 Initialize() override;
  void BlockNumTranslate(u32 logical, u32* phys) override;
  using SixteenPartitionLayout::BlockNumTranslate;
  // Page 0 of the two table blocks: each socket's table page; their other pages carry nothing.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  bool BadBlocksReadNotify() override;
  bool HasSpecialBBmark() override { return true; }
  ~BBMgr_SONY_MPF_BBT2() override;

  // The ten parity bytes of `len` bytes (the sector code).
  void CalculateECC(u8* ecc, const u8* data, u32 len) const;
  bool MapBlocks();

  bbm::kit::PageBuffers m_bbt_main_page, m_bbt_mirror_page;
  std::array<u32, kMaxSockets> m_location_main{}, m_location_mirror{};
  u32 m_bbt_main_blk = 0, m_bbt_mirror_blk = 0;

 private:
  void BuildPage(u32 s, u8* page, bool mirror);
  // The two table locations of socket s; false (the socket failed) when they fall onto blocks
  // that partition data are mapped to. True in `stop` when the host asked to stop.
  void PlaceTables(u32 s, bool& stop);
};
