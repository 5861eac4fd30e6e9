#include "bbm/schemes/BBMgr_Skip_Partition_V21.h"

#include "bbm/kit/mark_codes.h"
#include "bbm/kit/partition_checks.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"

namespace {

constexpr const char* kCount = "SMP Partition Number";
constexpr const char* kRangeStart = "SWP: Special Range Start Block";
constexpr const char* kRangeEnd = "SWP: Special Range End Block";

}  // namespace

BBM_SCHEME_DTOR(BBMgr_SkipMPF_V21)

u32 BBMgr_SkipMPF_V21::Initialize() {
  BadBlockMgr::Initialize();
  m_rangeStart = 509;
  m_rangeEnd = 3708;
  u32 v = 0;
  if (m_api_p->ParamValueGet(kRangeStart, &v)) m_rangeStart = v;
  if (m_api_p->ParamValueGet(kRangeEnd, &v)) m_rangeEnd = v;
  if ((m_rangeEnd - m_rangeStart + 1) % 2 != 0)
    Raise(553, __LINE__, kSchemeFile, "The special Range must have even number of blocks!");
  m_partCount = m_parts.ReadCount(*this, kCount, kSchemeFile);
  if (m_partCount == 0)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("%s = 0: at least one partition is needed", kCount).c_str());
  // The selection and the walks need the partitions in ascending order, each window holding its
  // data (a Length above its window would make the spare count wrap).
  m_parts.Read(*this, m_partCount, m_pages_per_block, kSchemeFile, [&](u32 j) {
    bbm::kit::RefuseInverted(*this, m_parts, j, kSchemeFile);
    bbm::kit::RefuseOverLength(*this, m_parts, j, 0, kSchemeFile);
    bbm::kit::RefuseNotAscending(*this, m_parts, j, kSchemeFile);
  });
  for (u32 j = m_partCount; j-- > 0;)
    m_partSpare[j] = m_parts.DeselectTail(m_api_p, j, m_dev_blocks);
  m_parts.DeselectOutside(m_api_p, m_dev_blocks);
  m_api_p->BlockSelectDone();
  AllocMaps();
  if (m_special_mark_p.empty())
    bbm::kit::BuildMarkCodes(*this, m_special_mark_p, bbm::kit::QmpMarkRules(kMarkCodes),
                             kSchemeFile);
  return 0;
}

u64 BBMgr_SkipMPF_V21::WalkPartition(u32 s, u32 j) {
  const bbm::kit::Window& w = m_parts[j];
  bbm::kit::BlockMap& map = m_block_map_p[s];
  const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, s);
  const bool paired = w.start <= m_rangeStart && m_rangeEnd <= w.end;
  u32 l = 0;
  auto pass_below = [&](u64 b) {
    while (l < list.size() && list[l].blockNum < b) ++l;
  };
  auto set = [&](u64 k, u64 m) {
    if (k < map.size()) map[static_cast<u32>(k)] = static_cast<u32>(m);
  };
  const u64 data_last = u64{w.start} + w.length - 1;  // the last image block with data
  u64 data_phys = 0;
  u64 m = w.start;
  for (u64 k = w.start; k <= w.end && k < map.size();) {
    const u64 first = k;
    if (paired && m_rangeStart <= k && k <= m_rangeEnd) {
      pass_below(m);
      while (l < list.size() && list[l].blockNum <= m + 1) {
        m += 2;
        pass_below(m);
      }
      set(k, m);
      set(k + 1, m + 1);
      k += 2;
      m += 2;
    } else {
      pass_below(m);
      while (l < list.size() && list[l].blockNum == m) {
        ++m;
        ++l;
      }
      set(k, m);
      ++k;
      ++m;
    }
    if (first <= data_last && data_last < k) data_phys = m - (k - data_last);
  }
  return data_phys;
}

bool BBMgr_SkipMPF_V21::MapBlocks() {
  bool stop = false;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    m_block_map_p[s].FillBytes(0xFF);
    auto& counts = m_partBadCount[s];
    counts.assign(kPartitions, 0);
    const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, s);
    for (u32 j = 0; j < m_partCount; ++j) {
      const bbm::kit::Window& w = m_parts[j];
      counts[j] = list.CountInRange(w.start, w.end);
      bool reported = false;
      auto report = [&] {
        reported = true;
        m_api_p->LogWrite(hostif::Format("Not enough blocks in partition %d on DUT%d \n",
                                         static_cast<int>(j),
                                         static_cast<int>(bbm::kit::SktNumber(s)))
                              .c_str());
        if (bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1)) stop = true;
      };
      if (counts[j] > w.size() - w.length) report();
      if (w.end >= m_dev_blocks)
        ExcErrorMsg(32, __LINE__, kSchemeFile, "assert failed: endPart<m_dev_blocks");
      if (static_cast<s32>(w.start) < 0)
        ExcErrorMsg(32, __LINE__, kSchemeFile, "assert failed: logBlock>=0");
      // A pair with a bad block costs two blocks: the data can pass the window's End even with
      // no more bad blocks than spare ones, and would land on the next partition's blocks.
      if (WalkPartition(s, j) > w.end && !reported) report();
    }
  }
  return stop;
}

BBM_SCHEME(BBMgr_SkipMPF_V21, "Skip with Partition V21 style", 215, "BBMgr_Skip_Partition_V21");
