#include "bbm/schemes/BBMgr_QualcommMultiFormat_21.h"

#include "bbm/kit/partition_checks.h"
#include "hostif/format.h"

u32 BBMgr_QualcommMultiFormat_21::Initialize() {
  BadBlockMgr::Initialize();
  const u32 count = bbm::kit::ReadQmpPartitionCount(*this, kSchemeFile, "m_num_partitions = %d\n");
  m_data_offset = bbm::kit::ReadQmpDataOffset(*this, kSchemeFile, "m_data_offset = %d\n");
  const u32 blocks = bbm::kit::QmpOffsetBlocks(*this, m_data_offset, kSchemeFile);
  if (blocks == 0)
    Raise(553, __LINE__, kSchemeFile,
          "This algorithm only supports data beginning at a block offset.");
  StartPartitions(count, blocks - 1);
  m_parts->Read(*this, count, 1, kSchemeFile, [&](u32 j) {
    bbm::kit::Window& w = (*m_parts)[j];
    w.length &= 0x7FFFFFFFu;
    m_api_p->LogWrite(
        hostif::Format("QMP Partition %d Length = 0x%x\n", static_cast<int>(j), w.length).c_str());
    if (w.end != 0xFFFFFFFFu && w.end > m_dev_blocks)
      Raise(553, __LINE__, kSchemeFile, "Partition End Address exceeds device size.");
    // Each window is walked on its own from Start - header: two windows sharing a block,
    // neighbours or not, would give one device block to two image blocks, and data pushed up
    // by the header past its window's End would be walked by the next window, whose first
    // blocks take the blocks below its Start, bad ones too.
    bbm::kit::RefuseOffsetWindow(*this, *m_parts, j, blocks - 1, kSchemeFile);
  });
  FinishPartitions();
  return 0;
}

BBM_SCHEME(BBMgr_QualcommMultiFormat_21, "Qualcomm Multi PartFormat 2.1", 306,
           "BBMgr_QualcommMultiFormat_21");
