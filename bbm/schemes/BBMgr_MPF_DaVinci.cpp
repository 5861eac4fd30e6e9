#include "bbm/schemes/BBMgr_MPF_DaVinci.h"

#include "bbm/kit/bad_list.h"
#include "bbm/kit/banner.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"

u32 BBMgr_MPF_DaVinci::Initialize() {
  m_kernel_block = 50;
  if (!m_api_p->ParamValueGet("Kernel Block #", &m_kernel_block)) m_kernel_block = 50;
  m_debug_msgs = 1;
  if (!m_api_p->ParamValueGet("Debug Messages in Eventlog", &m_debug_msgs)) m_debug_msgs = 1;
  m_api_p->LogWrite(hostif::Format("BBMgr_MPF_DaVinci was built on %s %s    Bbt-P?:%d dbg:%d",
                                   bbm::kit::BuildDate(), bbm::kit::BuildTime(),
                                   static_cast<int>(m_kernel_block), static_cast<int>(m_debug_msgs))
                        .c_str());
  InitializeCore();
  return 0;
}

int BBMgr_MPF_DaVinci::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data,
                                   ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  mode = common;
  if (block >= m_kernel_block) return 0;
  if (block == 1 && page == 0 && data[0]) {
    const u8* p = data[0];
    // The blank check asks for page 0 of every block through an erased buffer: an erased page
    // carries no boot loader to check.
    const bool erased = p[1] == 0xFF && p[2] == 0xFF && p[3] == 0xFF && p[4] == 0xFF;
    if (!erased && p[1] && p[2] && p[3] && p[1] != 0xED && p[2] != 0xAC && p[3] != 0xA1) {
      m_api_p->LogWrite(hostif::Format("Image does not have proper Signature- %2X %2X %2X %2X!",
                                       p[1], p[2], p[3], p[4])
                            .c_str());
      Raise(552, __LINE__, kSchemeFile, "Signature missing in image.");
    }
  }
  // The block each socket writes is its mapped block (the block itself in the boot partitions
  // and outside the partitions); the pages go nowhere on a socket where that block is bad.
  u32 phys[kMaxSockets];
  m_block_map_p.Translate(block, phys);
  for (u32 s = 0; s < kMaxSockets; ++s) {
    if (!bbm::kit::BadList::Of(*this, s).Contains(phys[s])) continue;
    mode = per_socket;
    data[s] = nullptr;
    if (m_debug_msgs != 0 && page == 0)
      m_api_p->LogWrite(
          hostif::Format("Device bad block igored DUT %x block#: %x", bbm::kit::SktNumber(s), block)
              .c_str());
  }
  return 0;
}

bool BBMgr_MPF_DaVinci::BadBlocksReadNotify() {
  return NotifyAndLog(m_debug_msgs > 1 ? bbm::kit::SameBlock::kNotUsed
                                       : bbm::kit::SameBlock::kOmit);
}

bool BBMgr_MPF_DaVinci::MapBlocks() {
  bbm::kit::MapRules rules;
  rules.presetIdentity = true;
  rules.keepEntries = kBootEntries;
  if (m_debug_msgs > 1) {
    rules.keptBad = [this](u32 s, u32 i, u32 pos, u32 logical, u32 phys) {
      m_api_p->LogWrite(
          hostif::Format("BB found & ignored for Skt: %d P: %d i:%d LogB:%5d Map2:%5d EndP:%5d",
                         static_cast<int>(bbm::kit::SktNumber(s)), static_cast<int>(i),
                         static_cast<int>(pos), static_cast<int>(logical), static_cast<int>(phys),
                         static_cast<int>(m_parts[i].end))
              .c_str());
    };
  }
  const auto boot =
      bbm::kit::NotEnoughBlocks(m_api_p, "Not enough good blocks in partition %d on DUT%d \n");
  const auto other =
      bbm::kit::NotEnoughBlocks(m_api_p, "Not enough blocks in partition %d on DUT%d \n");
  return m_block_map_p.Build(
      *this, m_parts, rules,
      [&](u32 s, u32 i, u32 bad) { return (i < kBootEntries ? boot : other)(s, i, bad); },
      kSchemeFile);
}

BBM_SCHEME(BBMgr_MPF_DaVinci, "MPF - Davinci", 284, "BBMgr_MPF_DaVinci");
