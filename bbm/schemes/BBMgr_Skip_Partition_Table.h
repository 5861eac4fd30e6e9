// BBMgr_Skip_Partition_Table ("Skip in Partitions with Table", 183): pages of 4096 data bytes in
// eight 512-byte sectors, each with 16 spare bytes. The image is laid in pairs of blocks (a
// physical pair with a bad block is skipped whole) in three areas: below the table partition
// (not programmed), the table partition up to the free area at the top, and the free area. The
// first eight image blocks of the table partition are info blocks: per socket the scheme writes
// into their pages the physical blocks of the table partition's first blocks, of the data blocks,
// of the info block itself, the socket's good and bad block counts, and the 13-byte BCH code of
// every sector it changed (bbm/ecc/bch_mx51.h, Ecc_13B_BCH).
#pragma once

#include "bbm/kit/page_buffers.h"
#include "bbm/scheme_registration.h"

class BBMgr_Skip_Partition_Table : public BadBlockMgr {
 public:
  static constexpr u32 kInfoBlocks = 8;
  static constexpr u32 kPagePairs = 236;  // page pairs the info blocks describe

  BBMgr_Skip_Partition_Table(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;

  u32 Initialize() override;
  // physical[s] = m_blockMap[s][block] (0xFFFFFFFF past the maps).
  void BlockNumTranslate(u32 block, u32* physical) override;
  u32 NumBlocksProgGet() override;  // min(m_img_blocks, m_dev_blocks - F)
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  // The info pages patched per socket, else the image page.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  // The base checks, then the maps and the counts. True when either asked to stop.
  bool BadBlocksReadNotify() override;
  ~BBMgr_Skip_Partition_Table() override;

  // Rebuilds the four maps; true when the host asked to stop after a socket failure.
  bool MapBlocks();
  // value & 0xFF, (value >> 8) & 0xFF, 0, 0 at dst.
  static void UpdateInfo(u8* dst, u32 value);

  bbm::kit::PerSocket<bbm::kit::BlockMap> m_blockMap;
  u32 m_busWidthCopy = 0;
  bbm::kit::PageBuffers m_pageBuf;
  u32 m_dwDevPartitionSt[2] = {0, 64};     // area starts: 0 and the table partition E
  u32 m_dwDevPartitionLen[2] = {0, 3776};  // area lengths: 0 and the table partition's
  u32 m_dataStart = 112;                   // the first data block
  u32 m_freeBlocks = 208;                  // the free area at the top
  u32 m_goodCount[kMaxSockets] = {};
  u32 m_badCount[kMaxSockets] = {};
  u32 m_extraPairs[kMaxSockets] = {};

 private:
  // Socket s's entry for image block n (0xFFFFFFFF past the map).
  u32 MapAt(u32 s, u64 n) const;
  // The page-pair index of page `page` of info block `blk`.
  u32 PagePair(u32 blk, u32 page) const;
  void PatchInfoPage(u32 s, u32 blk, u32 page, u8* buf);
  void SectorCode(u8* page, u32 sector) const;
};
