/*
 * Places partitions of image data on the device while stepping over bad blocks. Initialize turns
 * the host's byte parameters into per-partition block arrays and trims the program list with them.
 * PartitionOf and BlockNumTranslate only read those arrays afterwards, so Initialize has to run
 * first. A translation finds the partition of an image block, turns the block into an offset from
 * the partition's device start and leaves the skip on each socket to the inherited walk.
 */
#include "bbm/schemes/BBMgr_MTK_MTD_MP.h"

#include <algorithm>

#include "hostif/format.h"

BBMgr_MTK_MTD_MP::BBMgr_MTK_MTD_MP(BBM_CTOR_PARAMS) : BadBlockMgr(BBM_CTOR_ARGS) {
  LM_Phapi::fc_printf("BBMgr_MTK_MTD_MP: ctor\n");
}

BBM_SCHEME_DTOR(BBMgr_MTK_MTD_MP)

u32 BBMgr_MTK_MTD_MP::Initialize() {
  BadBlockMgr::Initialize();
  LM_Phapi::fc_printf("BBMgr_MTK_MTD_MP::Initialize()\n");
  // Worked out in 64 bits so that a zero or oversized block is refused before the value becomes
  // the 32-bit divisor below.
  const u64 blockBytes = u64{m_mainarea_sz_bytes} * m_pages_per_block;
  if (blockBytes == 0 || blockBytes > 0xFFFFFFFFu)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("Blocks of %llu data bytes are not supported",
                         static_cast<unsigned long long>(blockBytes))
              .c_str());
  const u32 b = static_cast<u32>(blockBytes);
  for (u32 i = 0; i < kPartitions; ++i) {
    u32 value = 0;
    m_dataStartBlock[i] = 0;
    m_phyStartBlock[i] = 0xFFFFFFFFu;
    // The division drops a partial block: with 131072-byte blocks a value of 300000 becomes 2. A
    // start the host does not supply stays all ones, which IsPartitionUsed reads as unused.
    if (m_api_p->ParamValueGet(m_startNames[i], &value)) m_phyStartBlock[i] = value / b;
    m_dataBlocks[i] = 0;
    if (m_api_p->ParamValueGet(m_sizeNames[i], &value)) m_dataBlocks[i] = value / b;
    if (i > 0) {
      // The running sum also counts a partition without a start, so its size still uses up image
      // blocks; those belong to no partition and are deselected below.
      const u64 start = u64{m_dataStartBlock[i - 1]} + m_dataBlocks[i - 1];
      if (start > 0xFFFFFFFFu)
        Raise(553, __LINE__, kSchemeFile,
              hostif::Format("%s: the data of the partitions before it pass 2^32 blocks",
                             m_sizeNames[i - 1])
                  .c_str());
      m_dataStartBlock[i] = static_cast<u32>(start);
    }
    if (IsPartitionUsed(i))
      m_api_p->LogWrite(
          hostif::Format("Partition #%d: PhyStartBlock#%d, DataStartBlock#%d, DataBlocks#%d\n",
                         static_cast<int>(i), static_cast<int>(m_phyStartBlock[i]),
                         static_cast<int>(m_dataStartBlock[i]), static_cast<int>(m_dataBlocks[i]))
              .c_str());
  }
  // Two partitions sharing device blocks would program two image blocks into one block.
  for (u32 i = 0; i < kPartitions; ++i) {
    if (!IsPartitionUsed(i) || m_dataBlocks[i] == 0) continue;
    for (u32 j = 0; j < i; ++j) {
      if (!IsPartitionUsed(j) || m_dataBlocks[j] == 0) continue;
      const u64 si = m_phyStartBlock[i], sj = m_phyStartBlock[j];
      // Both ranges are half-open, so 10 blocks at 0 and a start of 10 pass. Comparing the offsets
      // is enough, since the skip walk sends different offsets to different good blocks.
      if (si < sj + m_dataBlocks[j] && sj < si + m_dataBlocks[i])
        Raise(553, __LINE__, kSchemeFile,
              hostif::Format("%s: the device blocks of partition %u overlap those of partition %u",
                             m_startNames[i], i, j)
                  .c_str());
    }
  }
  // BlockNumTranslate raises error 40 for a block in no partition, so such blocks have to leave
  // the program list here.
  for (u32 k = 0; k < NumBlocksProgGet(); ++k)
    if (m_api_p->BlockSelected(1, k) && PartitionOf(k) == kPartitions)
      m_api_p->BlockSelect(1, k, 0);
  m_api_p->BlockSelectDone();
  m_api_p->LogWrite(
      "Please note data blocks should be continuously allocated, NO padding data!!!!\n");
  m_api_p->LogWrite("Please note FW >= 5.35.00 required!!!!\n");
  return 0;
}

u32 BBMgr_MTK_MTD_MP::PartitionOf(u32 blk) const {
  for (u32 i = 0; i < kPartitions; ++i)
    if (IsPartitionUsed(i) && m_dataStartBlock[i] <= blk &&
        blk < u64{m_dataStartBlock[i]} + m_dataBlocks[i])
      return i;
  return kPartitions;
}

void BBMgr_MTK_MTD_MP::BlockNumTranslate(u32 blk, u32* phys) {
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = blk;
  const u32 i = PartitionOf(blk);
  if (i == kPartitions) {
    LM_Phapi::fc_printf("blk = #%d, doesn't belongs to any partition!\n", static_cast<int>(blk));
    Raise(40, __LINE__, kSchemeFile);
  }
  // A start so high that the walk would pass 32 bits lies past the device on every socket.
  const u64 t = u64{m_phyStartBlock[i]} + (blk - m_dataStartBlock[i]);
  if (t + m_blk_bad_max + 1 > 0xFFFFFFFFu) Raise(40, __LINE__, kSchemeFile);
  BlockNumTranslate_Skip(static_cast<u32>(t), phys, 0);
  for (u32 dut = 0; dut < MAX_SOCKET_NUM; ++dut) {
    // Tested on each socket after the skip, since bad blocks can push an offset that fits one
    // device past the end of another.
    if (phys[dut] < m_dev_blocks) continue;
    LM_Phapi::fc_printf(
        "blk = #%d, dut = #%d, translated_block_nums#%d OVER RANGE as >= #%d blcks\n",
        static_cast<int>(blk), static_cast<int>(dut), static_cast<int>(phys[dut]),
        static_cast<int>(m_dev_blocks));
    Raise(40, __LINE__, kSchemeFile);
  }
}

u32 BBMgr_MTK_MTD_MP::NumBlocksProgGet() { return std::min(m_dev_blocks, m_img_blocks); }

BBM_SCHEME(BBMgr_MTK_MTD_MP, "MTK_MTD_MP", 213, "BBMgr_MTK_MTD_MP");
