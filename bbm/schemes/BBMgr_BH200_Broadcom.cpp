#include "bbm/schemes/BBMgr_BH200_Broadcom.h"

#include <algorithm>

#include "hostif/format.h"

BBM_SCHEME_DTOR(BBMgr_BH200_Broadcom)

u32 BBMgr_BH200_Broadcom::BlockBytes() const {
  return m_page_size * static_cast<u32>(m_dev_word_size) * m_pages_per_block;
}

void BBMgr_BH200_Broadcom::SetStartOffset() {
  const u32 device_bytes = BlockBytes() * m_dev_blocks;
  m_dwStartOffset = 0;
  if (device_bytes <= 0x8000000)
    m_dwStartOffset = 0x18000000;
  else if (device_bytes <= 0x10000000)
    m_dwStartOffset = 0x10000000;
}

u32 BBMgr_BH200_Broadcom::ToRemapped(u32 deviceBlock) const {
  const u32 b = BlockBytes();
  return b ? ((deviceBlock * b ^ kXorMask) - m_dwStartOffset) / b : 0xFFFFFFFFu;
}

u32 BBMgr_BH200_Broadcom::ToDevice(u32 remappedBlock) const {
  const u32 b = BlockBytes();
  return b ? ((remappedBlock * b + m_dwStartOffset) ^ kXorMask) / b : 0xFFFFFFFFu;
}

u32 BBMgr_BH200_Broadcom::Initialize() {
  BadBlockMgr::Initialize();
  ReadPartitions();
  SetStartOffset();
  LM_Phapi::fc_printf("m_dev_blocks = %d, m_dwStartOffset = 0x%4X\n",
                      static_cast<int>(m_dev_blocks), m_dwStartOffset);
  const u32 block_bytes = BlockBytes();
  if (block_bytes == 0)
    Raise(553, __LINE__, kSchemeFile, "The XOR remapping needs blocks of at least one data byte");
  // The remapped space must hold exactly the device's blocks, or image blocks would be written
  // to blocks the device does not have (or two of them to one block).
  for (u32 m = 0; m < m_dev_blocks; ++m) {
    const u32 d = ToDevice(m);
    if (d >= m_dev_blocks || ToRemapped(d) != m)
      Raise(553, __LINE__, kSchemeFile,
            hostif::Format("The XOR remapping does not map the %u blocks of %u data bytes of "
                           "the device onto themselves",
                           m_dev_blocks, block_bytes)
                .c_str());
  }
  for (u32 i = 0; i < kPartitions; ++i)
    if (m_parts[i].used() && m_parts[i].start >= kRemappedTop / block_bytes)
      Raise(553, __LINE__, kSchemeFile,
            hostif::Format("%s = %u starts at or above byte 0x%X of the remapped space",
                           m_parts.StartName(i), m_parts[i].start, kRemappedTop)
                .c_str());
  DeselectPartitionGaps();
  AllocMaps();
  // The remapped copies hold what the base's lists hold, so they are sized as those are.
  for (auto& list : m_xorBadList)
    if (list.empty() && !list.Alloc(m_api_p, BadListEntries()))
      Raise(553, __LINE__, kSchemeFile, "Allocation of the remapped bad block lists failed.");
  return 0;
}

bool BBMgr_BH200_Broadcom::BadBlocksReadNotify() {
  if (const bool failed = BadBlockMgr::BadBlocksReadNotify()) return failed;
  SetStartOffset();
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    auto& list = m_xorBadList[s];
    const bbm::kit::BadList bad = bbm::kit::BadList::Of(*this, s);
    const u32 n = std::min(bad.size(), list.size());
    for (u32 k = 0; k < n; ++k) list[k] = {ToRemapped(bad[k].blockNum), 0};
    std::sort(list.get(), list.get() + n,
              [](const BadBlkTable& a, const BadBlkTable& b) { return a.blockNum < b.blockNum; });
    m_xorBadCount[s] = n;
  }
  return MapBlocks();
}

bool BBMgr_BH200_Broadcom::MapBlocks() {
  bbm::kit::MapRules rules;
  rules.list = [this](u32 s) { return bbm::kit::BadList(m_xorBadList[s].get(), m_xorBadCount[s]); };
  // A walk pushed past the remapped space by bad blocks names no device block.
  rules.physical = [this](u32 m) { return m < m_dev_blocks ? ToDevice(m) : 0xFFFFFFFFu; };
  return BuildMaps(m_parts, rules, "Not enough blocks in partition %d on DUT%d \n");
}

BBM_SCHEME(BBMgr_BH200_Broadcom, "BroadCom XOR Remapping", 86, "BBMgr_BH200_Broadcom");
