#include "bbm/schemes/BBMgr_QualcommMPF_21_MaxBB.h"

#include "bbm/kit/bad_list.h"
#include "hw/lm_phapi.h"

namespace {

constexpr bbm::kit::PartitionFormat kFormat{{"QMP Partition %d Start"},
                                            {"QMP Partition %d End"},
                                            {"QMP Partition %d Length"},
                                            {"QMP Partition %d Attribute"},
                                            0};

}  // namespace

BBM_SCHEME_DTOR(BBMgr_QualcommMPF_21_MaxBB)

u32 BBMgr_QualcommMPF_21_MaxBB::Initialize() {
  BadBlockMgr::Initialize();
  const u32 count = bbm::kit::ReadQmpPartitionCount(*this, kSchemeFile);
  m_data_offset = bbm::kit::ReadQmpDataOffset(*this, kSchemeFile);
  StartPartitions(count, bbm::kit::QmpOffsetBlocks(*this, m_data_offset, kSchemeFile), kFormat);
  // The walk maps the logical blocks Start .. End: data pushed up by the header must stay
  // inside them, and no two windows may share a block.
  m_parts->Read(*this, count, 1, kSchemeFile, [&](u32 j) {
    bbm::kit::RefuseOffsetWindow(*this, *m_parts, j, m_data_offset_blocks, kSchemeFile);
  });
  FinishPartitions();
  return 0;
}

bool BBMgr_QualcommMPF_21_MaxBB::MapBlocks() {
  if (!m_parts) return false;
  const u32 active = ::ActiveDUTMaskGet();
  bbm::kit::PerSocket<std::vector<u32>> kept;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
    if (!(active & (1u << s)))
      for (u32 i = 0; i < m_block_map_p[s].size(); ++i) kept[s].push_back(m_block_map_p[s][i]);
  const bbm::kit::ShortageHook report = bbm::kit::NotEnoughBlocks(m_api_p, kShortText);
  constexpr bbm::kit::Shortage kShortage = bbm::kit::Shortage::kSignedOverSpare;
  // The fit rules: a Length above its window short on every socket; no selected block left
  // past the device.
  bbm::kit::MapRules rules = FitRules(kShortage);
  rules.cursorBack = m_data_offset_blocks;
  // Only active sockets are checked. A window within its spare but over its limit fails the
  // socket with the same report (the shortage test reports the others).
  rules.partitionCheck = [&](u32 s, u32 j) {
    if (!(active & (1u << s))) return false;
    const bbm::kit::Window& w = (*m_parts)[j];
    const u32 bad = bbm::kit::BadList::Of(*this, s).CountInRange(w.start, w.end);
    return !bbm::kit::IsShort(kShortage, w, bad) && MaxBad(j) < bad && report(s, j, bad);
  };
  const bool stop = m_block_map_p.Build(
      *this, *m_parts, rules,
      [&](u32 s, u32 j, u32 bad) { return (active & (1u << s)) && report(s, j, bad); },
      kSchemeFile);
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
    if (!(active & (1u << s)))
      for (u32 i = 0; i < kept[s].size() && i < m_block_map_p[s].size(); ++i)
        m_block_map_p[s][i] = kept[s][i];
  return stop;
}

BBM_SCHEME(BBMgr_QualcommMPF_21_MaxBB, "QMP v2.1 with Max Bad Blocks", 0x13c,
           "BBMgr_QualcommMPF_21_MaxBB");
