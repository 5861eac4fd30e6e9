#include "bbm/schemes/BBMgr_NC_L300_04.h"

#include "bbm/kit/partition_checks.h"
#include "bbm/kit/qmp_marks.h"
#include "bbm/kit/qmp_offset.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"

namespace {

// Partitions numbered from 0, each End checked against the device as it is read.
constexpr bbm::kit::PartitionFormat kPartitionsFrom0{
    {"QMP Partition %d Start"}, {"QMP Partition %d End"}, {"QMP Partition %d Length"}, {}, 0};

}  // namespace

BBM_SCHEME_DTOR(BBMgr_NC_L300_04)

u32 BBMgr_NC_L300_04::Initialize() {
  BadBlockMgr::Initialize();
  // Windows of at least one block each cannot outnumber the device's blocks.
  m_partCount = bbm::kit::ReadQmpPartitionCount(*this, kSchemeFile);
  m_dataOffset = bbm::kit::ReadQmpDataOffset(*this, kSchemeFile);
  m_parts.emplace(kPartitionsFrom0, m_partCount);
  for (auto& counts : m_partBadCount) counts.assign(m_partCount, 0);
  // The header's blocks are never programmed.
  m_dataOffsetBlocks = bbm::kit::QmpOffsetBlocks(*this, m_dataOffset, kSchemeFile);
  for (u32 b = 0; b < m_dataOffsetBlocks && b < m_dev_blocks; ++b) m_api_p->BlockSelect(1, b, 0);
  m_parts->Read(*this, m_partCount, 1, kSchemeFile, [&](u32 j) {
    // Partition 0 is laid in place and bounds the image: it must be used. A Length above its
    // window, or windows sharing blocks, would have two image blocks land on one device block.
    if (j == 0 && !(*m_parts)[0].used())
      Raise(553, __LINE__, kSchemeFile,
            hostif::Format("%s marks partition 0 not used; it must be used", m_parts->StartName(0))
                .c_str());
    bbm::kit::RefuseInverted(*this, *m_parts, j, kSchemeFile);
    bbm::kit::RefuseOverLength(*this, *m_parts, j, 0, kSchemeFile);
    bbm::kit::RefuseOverlap(*this, *m_parts, j, kSchemeFile);
    // Image blocks at or past the device's block count are never programmed: data there would
    // be lost.
    const bbm::kit::Window& w = (*m_parts)[j];
    if (w.used() && u64{w.start} + w.length + m_dataOffsetBlocks > m_dev_blocks)
      Raise(553, __LINE__, kSchemeFile,
            hostif::Format("%s with a data offset of %u blocks reaches past the device's %u "
                           "blocks",
                           m_parts->LengthName(j), m_dataOffsetBlocks, m_dev_blocks)
                .c_str());
  });
  bbm::kit::SelectQmpOffsetData(m_api_p, *m_parts, m_dataOffsetBlocks, m_dev_blocks);
  AllocMaps();
  // The default mark word and "BB Mark position", as the bus's code.
  if (m_special_mark_p.empty())
    bbm::kit::BuildPositionMarks(
        *this, m_special_mark_p, kMarkCodes, "BB Mark position",
        "device data width specified niether 16 nor 8!?", kSchemeFile,
        {.halveOn16Bit = false, .allocText = "Allocation of the special bad block mark failed."});
  return 0;
}

bool BBMgr_NC_L300_04::ReportSocket(u32 s, const char* text) {
  m_api_p->LogWrite(text);
  return bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1);
}

bool BBMgr_NC_L300_04::MapBlocks() {
  if (!m_parts) return false;
  bool stop = false;
  const u32 off = m_dataOffsetBlocks;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    bbm::kit::BlockMap& map = m_block_map_p[s];
    map.FillBytes(0xFF);
    const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, s);
    const int skt = static_cast<int>(bbm::kit::SktNumber(s));
    // Partition 0 in place: image block L carries device block L - OB unless that is bad.
    const bbm::kit::Window& w0 = (*m_parts)[0];
    for (u64 d = w0.start; d <= w0.end && d + off < map.size(); ++d)
      map[static_cast<u32>(d + off)] =
          list.Contains(static_cast<u32>(d)) ? 0xFFFFFFFFu : static_cast<u32>(d);
    auto& counts = m_partBadCount[s];
    counts.assign(m_partCount, 0);
    for (u32 j = 1; j < m_partCount; ++j) {
      const bbm::kit::Window& w = (*m_parts)[j];
      if (!w.used()) continue;
      counts[j] = list.CountInRange(w.start, w.end);
      if (w.size() - w.length < counts[j] &&
          ReportSocket(s, hostif::Format("Not enough blocks in partition %d on DUT%d \n",
                                         static_cast<int>(j), skt)
                              .c_str()))
        stop = true;
      if (list.Contains(7) &&
          ReportSocket(s, hostif::Format("Block#7 is bad on DUT%d \n", skt).c_str()))
        stop = true;
      if (w.end >= m_dev_blocks)
        ExcErrorMsg(32, __LINE__, kSchemeFile, "assert failed: endPart<m_dev_blocks");
      if (static_cast<s32>(w.start) < 0)
        ExcErrorMsg(32, __LINE__, kSchemeFile, "assert failed: logBlock>=0");
      // Entries Start + OB .. End + OB take the window's good blocks from Start upward.
      if (off < map.size())
        bbm::kit::MapWindow(map.get() + off, map.size() - off, list, w.start, w.end);
    }
  }
  return stop;
}

int BBMgr_NC_L300_04::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                  ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  WithholdUnmapped(blk, mode, data);
  return 0;
}

BBM_SCHEME(BBMgr_NC_L300_04, "NComputing L300 0.4", 182, "BBMgr_NC_L300_04");
