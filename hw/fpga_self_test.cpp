// NANDHardwareAPI: the FPGA self-tests of every Initialize with the speed-up engine: its
// registers, then both block-RAM banks, with fixed patterns.
//
// They take no outside input, yet they are a whole job's hottest loops, so a fuzzing build
// compiles this file without the sanitizers (CMakeLists.txt).
#include <algorithm>
#include <bit>
#include <cstring>

#include "hostif/format.h"
#include "hw/nand_hw_api.h"
#include "platform/ose/ose.h"

void NANDHardwareAPI::FPGARegisterTest() {
  ose::dbg_printf("FPGARegisterTest\n");
  const hw::RegPtr<u32> regs[7] = {m_SM_COUNT_REG,     m_SM_START_ADDR_REG, m_SM_SWITCH_REG[0],
                                   m_SM_SWITCH_REG[1], m_SM_SWITCH_REG[2],  m_SM_PINMAP_REG,
                                   m_SM_BUSYWAIT_REG};
  static constexpr u32 kPatterns[4] = {0x55555555u, 0xAAAAAAAAu, 0x00000000u, 0xFFFFFFFFu};
  u32 saved[7];
  for (int r = 0; r < 7; ++r) saved[r] = *regs[r];
  int code = 0;
  for (int pass = 0; pass < 1000 && !code; ++pass) {
    for (int set = 0; set < 4 && !code; ++set) {
      // Each register gets its own rotation of the pattern, so that two registers answering at
      // one address show up too.
      auto value = [&](int r) { return std::rotl(kPatterns[set] ^ static_cast<u32>(pass), r); };
      for (int r = 0; r < 7; ++r) *regs[r] = value(r);
      for (int r = 0; r < 7 && !code; ++r)
        if (*regs[r] != value(r)) code = r + 1;
    }
  }
  for (int r = 0; r < 7; ++r) *regs[r] = saved[r];
  if (code) Fail(32, __LINE__, hostif::Format("FPGARegisterTest failed - code %d\n", code).c_str());
  FPGATest_BRAM();
}

// Writes `bytes` of `pattern` into the window and reads them back; `code` on a mismatch, else 0.
int NANDHardwareAPI::BramWindowTest(hw::RegPtr<u32> window, u32 bytes, const u8* pattern,
                                    int code) {
  hw::bus().write_words_be(window.addr(), pattern, bytes / 4);
  u8 back[1024];
  for (u32 done = 0; done < bytes; done += sizeof back) {
    const u32 n = std::min<u32>(sizeof back, bytes - done);
    hw::bus().read_words_be(window.addr() + done, back, n / 4);
    if (std::memcmp(back, pattern + done, n) != 0) return code;
  }
  return 0;
}

void NANDHardwareAPI::FPGATest_BRAM() {
  ose::dbg_printf("FPGATest_BRAM\n");
  constexpr u32 kBufBytes = 16384;
  const u32 window = m_bram_moved ? kZVBramSize / 2 : 0x4000;
  u8* buf = static_cast<u8*>(m_flashapi_p->MemAlloc(kBufBytes));
  if (!buf) {
    Fail(31, __LINE__,
         hostif::Format("unable to alloc %d bytes", static_cast<int>(kBufBytes)).c_str());
    return;
  }
  int code = 0;
  // Arithmetic sequences, a different start and step on every pass.
  for (u32 pass = 0; pass < 1000 && !code; ++pass) {
    for (int half = 0; half < 2 && !code; ++half) {
      const u32 start = pass * 0x01010101u + static_cast<u32>(half) * 0x8000u;
      const u32 step = 2 * pass + 1;
      for (u32 i = 0; i < window / 4; ++i) store_be32(buf + 4 * i, start + i * step);
      code = BramWindowTest(m_bram_p[half], window, buf, 1 + half);
    }
  }
  // Bit patterns, shifted by one word on every pass.
  static constexpr u32 kPatterns[8] = {0x12345678u, 0x00000000u, 0xFFFFFFFFu, 0x55555555u,
                                       0xAAAAAAAAu, 0x55AA55AAu, 0x00FF00FFu, 0xFF00FF00u};
  for (u32 pass = 0; pass < 100 && !code; ++pass) {
    for (u32 i = 0; i < kBufBytes / 4; ++i) store_be32(buf + 4 * i, kPatterns[(i + pass) % 8]);
    for (int half = 0; half < 2 && !code; ++half)
      code = BramWindowTest(m_bram_p[half], std::min(window, kBufBytes), buf, 3 + half);
  }
  std::memset(buf, 0, kBufBytes);
  for (int half = 0; half < 2; ++half)
    hw::bus().write_words_be(m_bram_p[half].addr(), buf, std::min(window, kBufBytes) / 4);
  m_flashapi_p->MemFree(buf);
  if (code)
    Fail(32, __LINE__, hostif::Format("Reset to solve: BRAM failed - code %d", code).c_str());
}
