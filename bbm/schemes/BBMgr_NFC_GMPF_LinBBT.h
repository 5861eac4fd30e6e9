// BBMgr_NFC_GMPF_LinBBT ("Multi-Partition w NFC an BBT", 160): the sixteen-partition layout of
// the generic multiple-partition scheme ("QMP Partition <n> Start", "... End", "... Length", in
// blocks; each partition's data in its own window's good blocks, only the data selected for
// programming), and for each socket a bad-block table in the layout of the Linux NAND flash
// bad-block table, in page 0 of every data block of the last used partition (none when only one
// partition is used). The table page holds two bits per block (11 good, 00 bad; block b in byte
// b / 4, pair b mod 4 from the least significant bits), the signature "Bbt0" and version 1 at
// byte 512, and at byte 519 the complemented parity of the NAND flash controller's Reed-Solomon
// code over bytes 0 to 518, so the page reads back cleanly through that controller. The table
// holds 2048 blocks: larger devices are refused. The algorithm fills bad blocks with zeros.
#pragma once

#include "bbm/kit/page_buffers.h"
#include "bbm/kit/partition_formats.h"
#include "bbm/kit/partition_scheme.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_NFC_GMPF_LinBBT
    : public bbm::kit::PartitionMapLayout<BBMgr_NFC_GMPF_LinBBT, BBMgr_Qualcomm> {
 public:
  static constexpr u32 kPartitions = 16;
  static constexpr u32 kTableBlocks = 2048;  // two bits per block in 512 bytes
  static constexpr u32 kTableBytes = 528;    // table, signature, version and parity

  // Builds the special mark record by bus width (error 553 for another width).
  BBMgr_NFC_GMPF_LinBBT(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;

  // Reads the 48 partition parameters, selects the partitions' data (one BlockSelectDone),
  // finds the table partition and obtains the maps and the table pages.
  u32 Initialize() override;
  // The three-argument form with 0.
  void BlockNumTranslate(u32 logical, u32* phys) override { BlockNumTranslate(logical, phys, 0); }
  // phys[s] = m_block_map_p[s][logical]; error 40 when, for a block of a partition's data, the
  // entry of a socket in use lies at or beyond the device (other blocks are handed back as they
  // are: the algorithm leaves out a block with no device block).
  void BlockNumTranslate(u32 logical, u32* phys, u32 first) override;
  // Whether `logical` lies in a used partition's data (Start .. Start + Length - 1).
  bool IsDataBlock(u32 logical) const;
  // Error 40 outside the image's blocks and pages. Page 0 of the table partition's blocks:
  // each socket's table page (mode per_socket); every other page: the image's.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  // The base checks, then each socket's table page and the maps. True when either asked to
  // stop.
  bool BadBlocksReadNotify() override;
  bool FillBadBlocksWithZeros() override { return true; }
  bool HasSpecialBBmark() override { return true; }
  ~BBMgr_NFC_GMPF_LinBBT() override;

  // Rebuilds the four maps; a Length above its window or a window with too few good blocks
  // fails its socket ("Not enough blocks in partition %d on DUT%d \n"). True when the host asked
  // to stop.
  bool MapBlocks();
  bool IsPartitionUsed(u32 i) const { return i < kPartitions && m_parts[i].used(); }

  bbm::kit::PartitionSet m_parts{bbm::kit::kQmpPartitions, kPartitions};
  u32 m_bbt_block = 0;  // first block of the table partition; m_dev_blocks: no table
  bbm::kit::PageBuffers m_bbt_page_p;

 private:
  void BuildTablePage(u32 socket);
};
