#include "bbm/schemes/BBMgr_MPF_IECC.h"

#include "bbm/kit/banner.h"
#include "hostif/format.h"

u32 BBMgr_MPF_IECC::Initialize() {
  m_debug_msgs = 1;
  if (!m_api_p->ParamValueGet("Debug Messages in Eventlog", &m_debug_msgs)) m_debug_msgs = 1;
  m_iecc_start_block = 0;
  if (!m_api_p->ParamValueGet("Internal ECC Starting Block #", &m_iecc_start_block))
    m_iecc_start_block = 0;
  m_api_p->LogWrite(hostif::Format("BBMgr_MPF_IECC was built on %s %s  Int. ECC Block# :%d dbg:%d",
                                   bbm::kit::BuildDate(), bbm::kit::BuildTime(),
                                   static_cast<int>(m_iecc_start_block),
                                   static_cast<int>(m_debug_msgs))
                        .c_str());
  InitializeCore();
  return 0;
}

int BBMgr_MPF_IECC::BB_TableQueryPage(int index, int& block, int& page) {
  if (index >= 4) return 0;
  block = static_cast<int>(m_dev_blocks - 4 + static_cast<u32>(index));
  page = 0;
  return 1;
}

u32 BBMgr_MPF_IECC::QueryExpOnChipECCState(int block) {
  return m_iecc_start_block <= static_cast<u32>(block) ? 15 : 0;
}

bool BBMgr_MPF_IECC::MapBlocks() {
  bbm::kit::MapRules rules;
  rules.presetIdentity = true;
  return BuildMaps(m_parts, rules, "Not enough blocks in partition %d on DUT%d \n");
}

BBM_SCHEME(BBMgr_MPF_IECC, "MPF IECC", 257, "BBMgr_MPF_IECC");
