#include "bbm/schemes/BBMgr_Skip_MPF_MitraStar.h"

#include "bbm/kit/bad_list.h"
#include "bbm/kit/partition_checks.h"
#include "hostif/format.h"
#include "hw/lm_phapi.h"
#include "platform/ose/ose.h"

namespace {

constexpr u32 kAllOnes = 0xFFFFFFFFu;
constexpr const char* kPartNumber = "SMP Partition Number";

}  // namespace

const bbm::kit::PartitionFormat BBMgr_Skip_MPF_MitraStar::kFormat{
    {"SMP Partition %d Start", bbm::kit::Round::kDown},
    {"SMP Partition %d End", bbm::kit::Round::kDown},
    {"SMP Partition %d Length", bbm::kit::Round::kUp},
    {"SMP Partition %d GoodBlockNum"},
    1,
    false};

BBM_SCHEME_DTOR(BBMgr_Skip_MPF_MitraStar)

u32 BBMgr_Skip_MPF_MitraStar::Initialize() {
  BadBlockMgr::Initialize();
  SFValueGetPrivate(kPartNumber, &m_part_num, __LINE__, kSchemeFile);
  if (m_part_num > kMaxPartitions)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("%s = %u exceeds the %u partitions the scheme holds", kPartNumber,
                         m_part_num, kMaxPartitions)
              .c_str());
  m_parts.Read(*this, m_part_num, m_pages_per_block, kSchemeFile, [&](u32 i) {
    const bbm::kit::Window& w = m_parts[i];
    LM_Phapi::fc_printf("start=%d\t,end=%d\t,length=%d\t,goodblocknum=%d\n",
                        static_cast<int>(w.start), static_cast<int>(w.end),
                        static_cast<int>(w.length), static_cast<int>(m_parts.extra(i)));
    ose::delay(1000);
    if (w.end > m_dev_blocks && w.end != kAllOnes)
      Raise(553, __LINE__, kSchemeFile, "Partition End Address exceeds device size.");
    // The walk passes over a window whose End lies below its Start and the selection leaves
    // out its blocks: data given for it would never be programmed.
    if (w.length > 0) bbm::kit::RefuseInverted(*this, m_parts, i, kSchemeFile);
    if (i > 0) RefuseBelowPrevious(i);
  });
  ose::delay(1000);
  // Behind each partition's data, highest first: blocks End - 1 down to Start + Length.
  m_part_gap_blocks.assign(kMaxPartitions, 0);
  for (u32 i = m_part_num; i-- > 0;) {
    const bbm::kit::Window& w = m_parts[i];
    m_part_gap_blocks[i] = w.end - (w.start + w.length);
    const u64 data_end = u64{w.start} + w.length;
    for (u64 b = w.end; b-- > data_end;)
      if (b < m_dev_blocks) m_api_p->BlockSelect(1, static_cast<u32>(b), 0);
  }
  // Outside the partitions: below the first, between one's End and the next one's Start, and
  // behind the last one's End.
  u32 i = 0;
  for (u64 k = 0; k < m_dev_blocks; ++k) {
    if (i == m_part_num || k < m_parts[i].start) {
      m_api_p->BlockSelect(1, static_cast<u32>(k), 0);
    } else {
      k = m_parts[i++].end;
    }
  }
  m_api_p->BlockSelectDone();
  AllocMaps();
  return 0;
}

// The outside walk of Initialize goes from one partition's Start to its End and on from there,
// and each partition's tail runs from its data to End - 1: a window lying anywhere below the one
// before it would have that one's data (or its own) left out of the selection. A window may
// begin on the End of the one before (the walks then share that block, the later one keeping
// it); one whose End lies below its Start (no data) spans its End to its Start here.
void BBMgr_Skip_MPF_MitraStar::RefuseBelowPrevious(u32 i) const {
  const bbm::kit::Window& w = m_parts[i];
  const bbm::kit::Window& p = m_parts[i - 1];
  const bool upward = w.start <= w.end;
  const bool before_upward = p.start <= p.end;
  const u32 low = upward ? w.start : w.end;
  const u32 high_before = before_upward ? p.end : p.start;
  if (low >= high_before) return;
  Raise(553, __LINE__, kSchemeFile,
        hostif::Format("%s lies below %s", upward ? m_parts.StartName(i) : m_parts.EndName(i),
                       before_upward ? m_parts.EndName(i - 1) : m_parts.StartName(i - 1))
            .c_str());
}

bool BBMgr_Skip_MPF_MitraStar::MapBlocks() {
  const bbm::kit::ShortageHook report =
      bbm::kit::NotEnoughBlocks(m_api_p, "Not enough blocks in partition %d on DUT%d \n");
  bbm::kit::MapRules rules;
  rules.skipUnused = false;
  // The scheme's own shortage test: the bad blocks of [Start, End) against Size - Length and
  // Size - GoodBlockNum, Size being End - Start. A Length above Size is short on every socket:
  // Size - Length would wrap and pass, and the data behind End would never be programmed.
  rules.shortageFor = [](u32) { return false; };
  rules.partitionCheck = [&](u32 s, u32 i) {
    const bbm::kit::Window& w = m_parts[i];
    const u32 bad =
        w.end > w.start ? bbm::kit::BadList::Of(*this, s).CountInRange(w.start, w.end - 1) : 0;
    const u32 size = w.end - w.start;
    const bool over = w.end >= w.start && w.length > size;
    return (over || size - w.length < bad || size - m_parts.extra(i) < bad) && report(s, i, bad);
  };
  // The walk runs to End inclusive; a block it pushes past End (behind the partition's data)
  // gets no block, so it never lands on the next partition's blocks.
  rules.noSpill = [](u32) { return true; };
  return BuildMaps(m_parts, rules, "");
}

BBM_SCHEME(BBMgr_Skip_MPF_MitraStar, "Skip MPF with MitraStar Header", 0x157,
           "BBMgr_Skip_MPF_MitraStar");
