#include "bbm/schemes/BBMgr_SG_BBT.h"

#include <algorithm>
#include <string>

#include "bbm/kit/map_lookup.h"
#include "bbm/kit/top_blocks.h"
#include "hostif/format.h"

BBM_SCHEME_DTOR(BBMgr_SG_BBT)

BBMgr_SG_BBT::BBMgr_SG_BBT(BBM_CTOR_PARAMS)
    : BBMgr_Skip(BBM_CTOR_ARGS),
      m_pageDataSize(static_cast<u32>(m_dev_word_size) * m_page_size),
      m_pageSpareSize(static_cast<u32>(m_dev_word_size) * m_spare_size),
      m_pageSize(m_pageDataSize + m_pageSpareSize),
      m_blockSize(m_pageSize * m_pages_per_block) {
  if (m_page_size != 2048) Raise(553, __LINE__, kSchemeFile, "Not supported NAND GEOMETRY ");
  m_bb_mark_offset = 48;
}

u32 BBMgr_SG_BBT::Initialize() {
  BadBlockMgr::Initialize();
  std::string text;
  m_hardwareEcc = bbm::kit::ReadHardwareEcc(*this, kSchemeFile, text);
  bbm::kit::CheckTableDevice(*this, kSchemeFile, "Skip_SG_BBT", m_hardwareEcc == 0, m_pageDataSize,
                             m_pageSpareSize);
  const u32 d = m_dev_blocks;
  // Image blocks D - max .. D - 3 go to no block on any socket (the skip keeps the blocks below
  // the tables for the bad blocks it passes over): data the image holds there would be lost.
  const u32 unplaced = d - m_blk_bad_max;
  const u32 tables = std::min(m_img_blocks, d - 2);
  if (const u32 b = bbm::kit::FirstImageBlockWithData(*this, unplaced, tables, kSchemeFile);
      b < tables)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("Image block %u holds data, but with %u bad blocks allowed image blocks "
                         "%u to %u go to no block",
                         b, m_blk_bad_max, unplaced, tables - 1)
              .c_str());
  if (!bbm::kit::AllocEmptyMaps(m_blockMap, m_api_p, d))
    Raise(553, __LINE__, kSchemeFile, "Allocation of the block maps failed.");
  m_api_p->BlockSelect(1, d - 1, 1);
  m_api_p->BlockSelect(1, d - 2, 1);
  m_api_p->BlockSelectDone();
  m_bbt.AttachWorkSpace(*this, kSchemeFile, text, m_pageDataSize, m_pageSpareSize);
  return 0;
}

void BBMgr_SG_BBT::NewDevicesNotify() {
  BadBlockMgr::NewDevicesNotify();
  m_bbt.Reset();
}

void BBMgr_SG_BBT::BlockNumTranslate(u32 block, u32* phys) {
  bbm::kit::LookUpMaps(m_blockMap, block, phys);
}

bool BBMgr_SG_BBT::BadBlocksReadNotify() {
  if (const bool failed = BadBlockMgr::BadBlocksReadNotify()) return failed;
  const u32 d = m_dev_blocks;
  const auto lowest = bbm::kit::MapUpThenTop(
      *this, m_blockMap, 2, [&](u32 n, u32* phys) { BBMgr_Skip::BlockNumTranslate(n, phys, 0); });
  // The last data block the host programs lies below the two table image blocks.
  const u32 last_up = std::min(d - m_blk_bad_max, d - 2) - 1;
  bbm::kit::PerSocket<u32> data_top;
  for (u32 s = 0; s < kMaxSockets; ++s) data_top[s] = m_blockMap[s][last_up];
  const bool stop = bbm::kit::FailWhereTablesMeet(*this, data_top, lowest);
  for (u32 s = 0; s < kMaxSockets; ++s) m_bbt.Build(*this, s, m_hardwareEcc == 0);
  return stop;
}

int BBMgr_SG_BBT::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                              ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  mode = common;
  if (m_bbt.Serve(m_dev_blocks, blk, page, data)) mode = per_socket;
  return 0;
}

BBM_SCHEME(BBMgr_SG_BBT, "Skip_SG_BBT", 227, "BBMgr_Skip_SG_BBT");
