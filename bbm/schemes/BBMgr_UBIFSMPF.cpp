#include "bbm/schemes/BBMgr_UBIFSMPF.h"

#include "bbm/kit/image_read.h"

BBM_SCHEME_DTOR(BBMgr_UBIFSMPF)

u32 BBMgr_UBIFSMPF::Initialize() {
  LM_Phapi::fc_printf("BBMgr_UBIFSMPF::Initialize\n");
  m_blank_in_blk0 = InitializeLayout({.cutAtImageEnd = true}) ? 1 : 0;
  for (u32 i = 0; i < m_ubi.used(); ++i) {
    if (!m_ubi.IsUbi(i)) continue;
    u8* page = HeaderPage(i, m_page_sz_bytes).first;
    if (!bbm::kit::ReadImage(*this, u64{m_page_sz_bytes} * (i + 1), page, m_page_sz_bytes))
      Raise(553, __LINE__, kSchemeFile, "ImageBufGet failed");
  }
  LM_Phapi::fc_printf("UBI Loading complete\n");
  return 0;
}

bool BBMgr_UBIFSMPF::MapBlocks() {
  const bool stop = UbiLayout::MapBlocks();
  if (!m_blank_in_blk0) return stop;
  // The partition whose blank range was cut, and the block its first blank block past the image
  // lands on when the range holds no bad block (the device's last block when the partitions
  // cover the device).
  u32 phys = bbm::kit::kNoBlock;
  if (const u32 i = CutPartition(); i < m_ubi.used()) {
    const bbm::kit::UbiPartition& p = m_ubi.m_partitions[i];
    const u64 j = m_img_blocks - m_ubi.m_Blank_info[i].start;
    if (j < p.PSize - p.LSize) phys = static_cast<u32>(p.PStart + p.LSize + j);
  }
  for (u32 s = 0; s < kMaxSockets; ++s)
    if (!m_dwBlockMap[s].empty())
      m_dwBlockMap[s][0] = m_bb_count[s] != 0 ? bbm::kit::kNoBlock : phys;
  return stop;
}

int BBMgr_UBIFSMPF::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  mode = common;
  const auto header = HeaderPages();
  // Block 0 stands for one more blank block of the partition whose range was cut.
  if (const u32 i = CutPartition(); blk == 0 && i < m_ubi.used()) {
    bbm::kit::ServeHeaderPage(header[i], 0, page, mode, data, m_dwBlockMap);
    return 0;
  }
  if (blk >= m_ubi.m_tot_real_img_blks && blk <= m_ubi.m_tot_img_blks)
    m_ubi.ServeBlankRange(blk, page, mode, data, m_dwBlockMap, header.data());
  return 0;
}

u32 BBMgr_UBIFSMPF::CutPartition() const {
  if (!m_blank_in_blk0) return bbm::kit::UbiImageTable::kMaxPartitions;
  for (u32 i = 0; i < m_ubi.used(); ++i) {
    const bbm::kit::UbiBlankRange& r = m_ubi.m_Blank_info[i];
    if (m_ubi.IsUbi(i) && r.start < r.end && r.end == m_img_blocks) return i;
  }
  return bbm::kit::UbiImageTable::kMaxPartitions;
}

BBM_SCHEME(BBMgr_UBIFSMPF, "UBIFS Multiple Partition Style", 282, "BBMgr_UBIFS");
