#include "bbm/kit/list_checks.h"

#include <string>

#include "bbm/kit/bad_list.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"

namespace bbm::kit {

namespace {

int AsInt(u64 v) { return static_cast<int>(static_cast<u32>(v)); }

}  // namespace

bool CheckBadBlockLists(BadBlockMgr& m, Block0 block0, const ListCheckTexts& texts) {
  bool stop = false;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    const int skt = AsInt(SktNumber(s));
    std::string text;
    if (m.m_bb_count[s] > m.m_blk_bad_max) {
      text = hostif::Format(texts.tooMany, skt, AsInt(u64{m.m_bb_count[s]} + 1));
      m.m_bb_count[s] = m.m_blk_bad_max;
    } else {
      const u64 area_end = u64{m.m_needed_good_start} + m.m_needed_good_size;
      for (const auto& e : BadList::Of(m, s)) {
        if (e.blockNum == 0) {
          if (block0 == Block0::kTolerated) continue;
          text = hostif::Format(texts.block0, skt);
          break;
        }
        if (e.blockNum >= m.m_needed_good_start && e.blockNum < area_end) {
          text = hostif::Format(texts.required, skt);
          break;
        }
      }
    }
    if (text.empty()) continue;
    m.m_api_p->LogWrite(text.c_str());
    if (SocketFailStops(m.m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1)) stop = true;
  }
  return stop;
}

}  // namespace bbm::kit
