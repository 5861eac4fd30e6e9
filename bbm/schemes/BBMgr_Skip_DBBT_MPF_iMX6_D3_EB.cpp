#include "bbm/schemes/BBMgr_Skip_DBBT_MPF_iMX6_D3_EB.h"

#include <string>

#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"

BBMgr_Skip_DBBT_MPF_iMX6_D3_EB::~BBMgr_Skip_DBBT_MPF_iMX6_D3_EB() = default;

u32 BBMgr_Skip_DBBT_MPF_iMX6_D3_EB::Initialize() {
  BBMgr_Skip_DBBT_MPF_iMX6_D3::Initialize();
  for (u32 j = 0; j < m_part_attr.size(); ++j) {
    const std::string name = "QMP Partition " + std::to_string(j + 1) + " Attribute";
    SFValueGetPrivate(name.c_str(), &m_part_attr[j], __LINE__, kSchemeFile);
  }
  // The checked table holds the used partitions from index 0 up in ascending order, so the
  // gaps are exactly the blocks outside every partition's data.
  m_part_gap_blocks = m_imx.m_parts.set().DeselectGaps(m_api_p, m_dev_blocks);
  return 0;
}

u32 BBMgr_Skip_DBBT_MPF_iMX6_D3_EB::ErrorBitsAllowedPerPage(int block) {
  const u32 b = static_cast<u32>(block);
  for (u32 j = 0; j < m_part_attr.size(); ++j) {
    const bbm::kit::Window& w = m_imx.m_parts[j];
    if (w.start <= b && b <= w.end) return m_part_attr[j] & 0xFFu;
  }
  return 0;
}

bool BBMgr_Skip_DBBT_MPF_iMX6_D3_EB::MapBlocks() {
  return m_imx.MapBlocks([this](u32 s, u32 j, u32 bad) {
    if (j != 0 || bad <= 1) return false;
    m_api_p->LogWrite(
        hostif::Format("Not\tenough good\tblocks in partition\t%d on DUT%d, found bad blocks %d \n",
                       0, static_cast<int>(bbm::kit::SktNumber(s)), static_cast<int>(bad))
            .c_str());
    return m_imx.FailSocket(s);
  });
}

BBM_SCHEME(BBMgr_Skip_DBBT_MPF_iMX6_D3_EB, "Skip DBBT MPF iMX6 D3 EB", 0x161,
           "BBMgr_Skip_DBBT_MPF_iMX6_D3_EB");
