#include "bbm/kit/qmp_logs.h"

#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"
#include "hw/lm_phapi.h"

namespace bbm::kit {

void LogPartitionTable(FlashProgAPI* api, const PartitionSet& set, u32 entries,
                       const PartitionMaps& maps) {
  const u32 active = ::ActiveDUTMaskGet() & 0xFFu;
  for (u32 s = kMaxSockets; s-- > 0;) {
    if (!((active >> s) & 1u)) continue;
    for (u32 i = 0; i < entries && i < set.count(); ++i) {
      if (i == 0) api->LogWrite("Skt P StartB EndB Size BB");
      const Window& w = set[i];
      if (!w.used()) continue;
      api->LogWrite(hostif::Format("%3X %1X %4d %4d %4d %4d", SktNumber(s), i,
                                   static_cast<int>(w.start), static_cast<int>(w.end),
                                   static_cast<int>(w.length), static_cast<int>(maps.bad(s, i)))
                        .c_str());
    }
  }
}

void LogMappedBlocks(const BadBlockMgr& m, const PartitionMaps& maps, SameBlock same) {
  for (u32 s = kMaxSockets; s-- > 0;) {
    u32 phys[kMaxSockets];
    for (const auto& e : BadList::Of(m, s)) {
      maps.Translate(e.blockNum, phys);
      const int dut = static_cast<int>(SktNumber(s));
      const int b = static_cast<int>(e.blockNum);
      if (phys[s] != e.blockNum || same == SameBlock::kNumber) {
        m.m_api_p->LogWrite(
            hostif::Format("SKT:%d, Blocks mapped %d --> %d", dut, b, static_cast<int>(phys[s]))
                .c_str());
      } else if (same == SameBlock::kNotUsed) {
        m.m_api_p->LogWrite(
            hostif::Format("SKT:%d, Blocks mapped %d --> Not used", dut, b).c_str());
      }
    }
  }
}

}  // namespace bbm::kit
