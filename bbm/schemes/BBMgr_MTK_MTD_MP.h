// BBMgr_MTK_MTD_MP ("MTK_MTD_MP", ID 213): up to 32 partitions, each a device start
// ("Partition %d Physical Start") and an amount of data ("Partition %d Data Size"), both in
// bytes of block data (main area x pages), holding the image's data one partition after the
// other. Image block k of partition i goes to the (phyStart + k - dataStart + 1)-th good block
// of the device counted from block 0; image blocks in no partition are not programmed. Pages
// come from the image unchanged.
#pragma once

#include "bbm/BadBlockMgr.h"
#include "bbm/kit/window.h"
#include "bbm/scheme_registration.h"

class BBMgr_MTK_MTD_MP : public BadBlockMgr {
 public:
  static constexpr u32 kPartitions = 32;

  // Prints "BBMgr_MTK_MTD_MP: ctor\n".
  BBMgr_MTK_MTD_MP(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;

  // The partitions, the host's program list (image blocks in no partition left out), notes.
  u32 Initialize() override;
  // The partition's skip walk; error 40 for a block in no partition or one that runs past the
  // device on any socket.
  void BlockNumTranslate(u32 blk, u32* phys) override;
  u32 NumBlocksProgGet() override;  // min(m_dev_blocks, m_img_blocks)
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  ~BBMgr_MTK_MTD_MP() override;

  bool IsPartitionUsed(u32 i) const { return i < kPartitions && m_phyStartBlock[i] != 0xFFFFFFFFu; }

  u32 m_phyStartBlock[kPartitions] = {};   // device start in blocks; all ones: not used
  u32 m_dataStartBlock[kPartitions] = {};  // first image block
  u32 m_dataBlocks[kPartitions] = {};      // image blocks

 private:
  // The lowest used partition holding image block `blk`, or kPartitions.
  u32 PartitionOf(u32 blk) const;
  bbm::kit::NumberedNames m_startNames{"Partition %d Physical Start", 0, kPartitions};
  bbm::kit::NumberedNames m_sizeNames{"Partition %d Data Size", 0, kPartitions};
};
