#include "bbm/schemes/BBMgr_Skip_BCH8_iMX6.h"

#include "bbm/kit/partition_checks.h"

BBMgr_Skip_BCH8_iMX6::~BBMgr_Skip_BCH8_iMX6() = default;

u32 BBMgr_Skip_BCH8_iMX6::Initialize() {
  BadBlockMgr::Initialize();
  bbm::kit::ReadQmp(*this, m_parts, kPartitions, bbm::kit::QmpChecks::EndOnly(), kSchemeFile);
  // The selection and the walks hold only for used partitions from 1 up in ascending order,
  // each window holding its data: anything else would put two image blocks on one block.
  bbm::kit::RefuseUnorderedLayout(*this, m_parts, kSchemeFile);
  m_dwPad = m_parts.DeselectGaps(m_api_p, m_dev_blocks);
  AllocMaps("Malloc\tis not successful.");
  return 0;
}

BBM_SCHEME(BBMgr_Skip_BCH8_iMX6, "Skip BCH8 iMX6", 0x162, "BBMgr_Skip_BCH8_iMX6");
