#include "bbm/schemes/BBMgr_GenericMPF.h"

#include "bbm/kit/data_select.h"
#include "bbm/kit/mark_record.h"
#include "hostif/format.h"

BBM_SCHEME_DTOR(BBMgr_GenericMPF)

u32 BBMgr_GenericMPF::Initialize() {
  BadBlockMgr::Initialize();
  m_api_p->LogWrite(
      hostif::Format("Generic Multiple Partition was built on %s %s", __DATE__, __TIME__).c_str());
  m_parts.Read(*this, kPartitions, 1, kSchemeFile);
  bbm::kit::SelectPartitionData(*this, m_parts, kSchemeFile);
  AllocMaps();
  // Words 0 and 5 test the mark (the low byte on an 8-bit bus, the word on a 16-bit bus);
  // word 6 ends the record.
  if (m_special_mark_p.empty())
    bbm::kit::BuildMarkRecord(*this, m_special_mark_p, 9, {{0, 5}, 6}, {{0, 5}, 6}, kSchemeFile);
  return 0;
}

bool BBMgr_GenericMPF::MapBlocks() {
  bbm::kit::MapRules rules;
  rules.shortage = bbm::kit::Shortage::kLengthOrOverSpare;
  return BuildMaps(m_parts, rules, "Not enough blocks in partition %d on DUT%d \n");
}

BBM_SCHEME(BBMgr_GenericMPF, "Generic Multiple Partition", 116, "BBMgr_GenericMPF");
