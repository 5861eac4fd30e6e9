#include "bbm/schemes/BBMgr_EMP_SDKR2A.h"

#include <cstring>

#include "bbm/ecc/ecc_gen.h"
#include "bbm/kit/bad_list.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"

BBMgr_EMP_SDKR2A::~BBMgr_EMP_SDKR2A() { LM_Phapi::fc_printf("BBMgr_EMP_SDKR2A:\tdtor\n"); }

u32 BBMgr_EMP_SDKR2A::Initialize() {
  BadBlockMgr::Initialize();
  if (!m_special_bb_mark.empty() || !m_special_bb_mark.Alloc(m_api_p, 9)) return 0;
  if (m_dev_word_size != 1 && m_dev_word_size != 2)
    Raise(553, __LINE__, kSchemeFile, "device\tdata width specified niether 16\tnor\t8!?");
  // Spare bus words 0, 1 and 5 are tested (their low-order byte), then the end code.
  static constexpr u16 kCodes[9] = {3, 3, 0, 0, 0, 3, 15, 0, 0};
  std::memcpy(m_special_bb_mark.get(), kCodes, sizeof kCodes);
  return 0;
}

int BBMgr_EMP_SDKR2A::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                  ImagePageInfo& info) {
  mode = common;
  return BadBlockMgr::PageDataGet(blk, page, mode, data, info);
}

bool BBMgr_EMP_SDKR2A::BadBlocksReadNotify() {
  bool stop = BadBlockMgr::BadBlocksReadNotify();
  if (stop) return true;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    for (const BadBlkTable& e : bbm::kit::BadList::Of(*this, s)) {
      const char* format = e.blockNum == 0   ? "\tMBBS block of DUT%d\tis bad\n"
                           : e.blockNum == 1 ? "\tIFBS block of DUT%d\tis bad\n"
                                             : nullptr;
      if (!format) continue;
      m_api_p->LogWrite(hostif::Format(format, static_cast<int>(s + 1)).c_str());
      if (bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 0)) stop = true;
    }
  }
  return stop;
}

void BBMgr_EMP_SDKR2A::LLCalculateECC512(const u8* data, u8* code) { EccGen_S(data, code); }

void BBMgr_EMP_SDKR2A::SwapBuff(u8* buf, u32 count) {
  for (u32 i = 0; i + 1 < count; i += 2) std::swap(buf[i], buf[i + 1]);
}

int BBMgr_EMP_SDKR2A::CompareSpareValue(const u8* data, const u8* spare) const {
  u8 codes[64];
  std::memcpy(codes, spare, sizeof codes);
  if (m_dev_word_size == 2) SwapBuff(codes, sizeof codes);
  for (u32 i = 0; i < 4; ++i) {
    u8 sector[512];
    std::memcpy(sector, data + 512 * i, sizeof sector);
    if (m_dev_word_size == 2) SwapBuff(sector, sizeof sector);
    u8 code[3];
    LLCalculateECC512(sector, code);
    if (std::memcmp(code, codes + 11 + 3 * i, 3) != 0) return 0;
  }
  return 1;
}

BBM_SCHEME(BBMgr_EMP_SDKR2A, "EMP File System for SDKR2A", 146, "BBMgr_EMP_SDKR2A");
