#include "bbm/schemes/BBMgr_SG_BBT_MPF.h"

#include <string>

#include "bbm/kit/bad_list.h"
#include "bbm/kit/map_lookup.h"
#include "bbm/kit/partition_checks.h"
#include "bbm/kit/reserved_top.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"

BBM_SCHEME_DTOR(BBMgr_SG_BBT_MPF)

BBMgr_SG_BBT_MPF::BBMgr_SG_BBT_MPF(BBM_CTOR_PARAMS)
    : BBMgr_Skip(BBM_CTOR_ARGS),
      m_pageDataSize(static_cast<u32>(m_dev_word_size) * m_page_size),
      m_pageSpareSize(static_cast<u32>(m_dev_word_size) * m_spare_size),
      m_pageSize(m_pageDataSize + m_pageSpareSize),
      m_blockSize(m_pageSize * m_pages_per_block) {
  m_bb_mark_offset = 48;
}

u32 BBMgr_SG_BBT_MPF::Initialize() {
  BadBlockMgr::Initialize();
  std::string text;
  m_hardwareEcc = bbm::kit::ReadHardwareEcc(*this, kSchemeFile, text);
  bbm::kit::CheckTableDevice(*this, kSchemeFile, "Skip_SG_BBT_MPF", m_hardwareEcc == 0,
                             m_pageDataSize, m_pageSpareSize);
  const u32 d = m_dev_blocks;
  m_parts.Read(*this, kParts, 1, kSchemeFile);
  if (!bbm::kit::AllocEmptyMaps(m_blockMap, m_api_p, d))
    Raise(553, __LINE__, kSchemeFile, "Allocation of the block maps failed.");
  for (u32 b = 0; b < d; ++b) m_api_p->BlockSelect(1, b, 0);
  for (u32 i = 0; i < kParts; ++i) {
    if (!IsPartitionUsed(i)) continue;
    const bbm::kit::Window& w = m_parts[i];
    if (static_cast<s32>(w.start) < 0 || w.start > d)
      Raise(553, __LINE__, kSchemeFile, "Partition Start Address is invalid value.");
    const u64 stop = u64{w.start} + w.length;
    if (static_cast<s32>(static_cast<u32>(stop)) < 0 || stop > d)
      Raise(553, __LINE__, kSchemeFile, "Partition Length is invalid value.");
    // Each walk stays in its own window only when the windows are disjoint and each holds its
    // data; otherwise two data blocks of a socket would meet on one device block.
    bbm::kit::RefuseInverted(*this, m_parts, i, kSchemeFile);
    bbm::kit::RefuseOverLength(*this, m_parts, i, 0, kSchemeFile);
    bbm::kit::RefuseOverlap(*this, m_parts, i, kSchemeFile);
    // Pages 0 and 1 of image blocks D - 2 and D - 1 are the tables on every socket: data
    // reaching them would be lost there.
    bbm::kit::RefuseDataReaching(*this, m_parts, i, d - 2, "the bad block tables", kSchemeFile);
    for (u32 b = w.start; b < stop; ++b) m_api_p->BlockSelect(1, b, 1);
  }
  m_api_p->BlockSelect(1, d - 1, 1);
  m_api_p->BlockSelect(1, d - 2, 1);
  m_api_p->BlockSelectDone();
  m_bbt.AttachWorkSpace(*this, kSchemeFile, text, m_pageDataSize, m_pageSpareSize);
  return 0;
}

void BBMgr_SG_BBT_MPF::NewDevicesNotify() {
  BadBlockMgr::NewDevicesNotify();
  m_bbt.Reset();
}

void BBMgr_SG_BBT_MPF::BlockNumTranslate(u32 block, u32* phys) {
  bbm::kit::LookUpMaps(m_blockMap, block, phys);
}

bool BBMgr_SG_BBT_MPF::BadBlocksReadNotify() {
  if (const bool failed = BadBlockMgr::BadBlocksReadNotify()) return failed;
  const u32 d = m_dev_blocks;
  bool stop = false;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, s);
    m_blockMap[s].FillBytes(0xFF);
    for (u32 i = 0; i < kParts; ++i) m_partBadCount[s][i] = 0;
    for (u32 i = 0; i < kParts; ++i) {
      if (!IsPartitionUsed(i)) continue;
      const bbm::kit::Window& w = m_parts[i];
      m_partBadCount[s][i] = list.CountInRange(w.start, w.end);
      if (m_partBadCount[s][i] > w.size() - w.length) {
        m_api_p->LogWrite(hostif::Format("Not enough blocks in partition %d on DUT%d \n",
                                         static_cast<int>(i),
                                         static_cast<int>(SocketNumChange(s + 1)))
                              .c_str());
        if (bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1)) stop = true;
        continue;
      }
      if (w.end >= d) Raise(32, __LINE__, kSchemeFile, "assert failed: endPart<m_dev_blocks");
      if (static_cast<s32>(w.start) < 0)
        Raise(32, __LINE__, kSchemeFile, "assert failed: logBlock>=0");
      // The walk past the partition's end names blocks of the next area (not selected); past the
      // device none.
      for (u32 k = w.start; k <= w.end; ++k) {
        const u64 p = list.SkipUp(k, w.start);
        m_blockMap[s][k] = p < d ? static_cast<u32>(p) : bbm::kit::kNoBlock;
      }
    }
  }
  const auto lowest = bbm::kit::MapTopTwo(*this, m_blockMap);
  // The selected data blocks must stay below the two table blocks.
  bbm::kit::PerSocket<u32> data_top;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    s64 top = -1;
    for (u32 i = 0; i < kParts; ++i) {
      if (!IsPartitionUsed(i)) continue;
      const bbm::kit::Window& w = m_parts[i];
      for (u32 k = w.start; k < w.start + w.length && k < d - 2; ++k)
        if (m_blockMap[s][k] != bbm::kit::kNoBlock && m_blockMap[s][k] > top)
          top = m_blockMap[s][k];
    }
    data_top[s] = top < 0 ? 0 : static_cast<u32>(top);
  }
  if (bbm::kit::FailWhereTablesMeet(*this, data_top, lowest)) stop = true;
  for (u32 s = 0; s < kMaxSockets; ++s) m_bbt.Build(*this, s, m_hardwareEcc == 0);
  return stop;
}

int BBMgr_SG_BBT_MPF::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                  ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  mode = common;
  if (m_bbt.Serve(m_dev_blocks, blk, page, data)) mode = per_socket;
  return 0;
}

BBM_SCHEME(BBMgr_SG_BBT_MPF, "Skip_SG_BBT_MPF", 244, "BBMgr_Skip_SG_BBT_MPF");
