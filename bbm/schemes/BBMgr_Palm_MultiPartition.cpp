/*
 * Splits the device into boot code, tokens and OS image partitions and keeps the bad blocks of one
 * from shifting the blocks of another. Initialize reads the four limits and checks them before
 * anything is selected, because the later range arithmetic is unsigned and relies on those checks.
 * BadBlocksReadNotify compares each socket's bad blocks with the limits. BlockNumTranslate works
 * without a stored map: it searches the bad-block lists anew on each call, so its result follows
 * whatever lists are current.
 */
#include "bbm/schemes/BBMgr_Palm_MultiPartition.h"

#include <algorithm>

#include "bbm/kit/bad_list.h"
#include "bbm/kit/block_select.h"
#include "bbm/kit/socket_fail.h"
#include "bbm/kit/top_blocks.h"
#include "hostif/format.h"

using bbm::kit::BadList;

BBMgr_PalmMP::BBMgr_PalmMP(BBM_CTOR_PARAMS)
    : BadBlockMgr(BBM_CTOR_ARGS),
      m_dwBootCodeMaxBB(0),
      m_dwTokensMaxBB(0),
      m_dwTokensPhyStartBlock(0),
      m_dwOSImagePhyStartBlock(0) {
  LM_Phapi::fc_printf("BBMgr_PalmMP: contruct\n");
}

BBM_SCHEME_DTOR(BBMgr_PalmMP)

u32 BBMgr_PalmMP::Initialize() {
  BadBlockMgr::Initialize();
  struct Param {
    const char* name;
    u32* value;
    const char* missing;
  };
  // All four parameters are required; the first one the host does not supply ends the setup with
  // its own message.
  const Param params[] = {
      {"PMP: BootCode Parition MaxBB", &m_dwBootCodeMaxBB,
       "Missed Special Feature 'PMP: BootCode Parition MaxBB'"},
      {"PMP: Tokens Parition MaxBB", &m_dwTokensMaxBB,
       "Missed Special Feature 'PMP: Tokens Parition MaxBB'"},
      {"PMP: Tokens Parition Physical Block starts", &m_dwTokensPhyStartBlock,
       "Missed PMP: Tokens Parition Physical Block starts'"},
      {"PMP: OS Image Parition Physical Block starts", &m_dwOSImagePhyStartBlock,
       "Missed PMP: OS Image Parition Physical Block starts'"},
  };
  for (const Param& p : params)
    if (!m_api_p->ParamValueGet(p.name, p.value)) Raise(553, __LINE__, kSchemeFile, p.missing);

  // Keeps m_dwTokensPhyStartBlock - m_dwBootCodeMaxBB from wrapping here, in InReserve and in
  // RefusePastProgrammed. Equal values pass and leave the boot partition nothing but reserve,
  // whereas the tokens partition must keep at least one data block.
  if (m_dwBootCodeMaxBB > m_dwTokensPhyStartBlock)
    Raise(553, __LINE__, kSchemeFile, "ERROR: m_dwBootCodeMaxBB>m_dwTokensPhyStartBlock");
  // An OS partition starting before the tokens partition gives the tokens partition a negative
  // size, which the unsigned test would take for a huge one.
  if (m_dwOSImagePhyStartBlock < m_dwTokensPhyStartBlock ||
      m_dwTokensMaxBB >= m_dwOSImagePhyStartBlock - m_dwTokensPhyStartBlock)
    Raise(553, __LINE__, kSchemeFile,
          "ERROR: m_dwTokensMaxBB>=m_dwOSImagePhyStartBlock-m_dwTokensPhyStartBlock");
  // The partitions lie on the device: a start beyond it would deselect blocks it does not have.
  if (m_dwOSImagePhyStartBlock > m_dev_blocks)
    Raise(553, __LINE__, kSchemeFile,
          "'PMP: OS Image Parition Physical Block starts' exceeds device size.");

  // Runs after the range checks, whose differences it uses, and before the selection is touched,
  // so a refused image leaves the selection as it was.
  RefusePastProgrammed();

  // With tokens starting at block 100 and a boot reserve of 10, blocks 90 to 99 are deselected.
  // The tokens reserve below the OS start is treated the same way.
  bbm::kit::SelectAscending(m_api_p, 1, m_dwTokensPhyStartBlock - m_dwBootCodeMaxBB,
                            m_dwTokensPhyStartBlock, 0);
  bbm::kit::SelectAscending(m_api_p, 1, m_dwOSImagePhyStartBlock - m_dwTokensMaxBB,
                            m_dwOSImagePhyStartBlock, 0);
  m_api_p->BlockSelectDone();

  LM_Phapi::fc_printf("BBMgr_PalmMP::Initialize ()\n");
  LM_Phapi::fc_printf("BCPMAXBB=#%d, TPMAXBB=#%d,TPBS=#%d,OPBS=#%d\n",
                      static_cast<int>(m_dwBootCodeMaxBB), static_cast<int>(m_dwTokensMaxBB),
                      static_cast<int>(m_dwTokensPhyStartBlock),
                      static_cast<int>(m_dwOSImagePhyStartBlock));
  return 0;
}

// Cuts each partition's data range down to the image blocks at or above the programmed count and
// looks for data there. With 1024 device and image blocks, 40 bad blocks allowed, reserves of 10
// each and the OS image at 1020, 1024 - 40 + 20 = 1004 blocks are programmed and the tokens data
// ends at 1009, so blocks 1004 to 1009 are examined.
void BBMgr_PalmMP::RefusePastProgrammed() {
  // The algorithm programs the image blocks below NumBlocksProgGet(); the OS image partition's
  // blocks above them are its reserve for bad blocks. Boot-code or tokens data there (in a
  // partition's blocks before its reserve) would be lost on every socket. The area past the
  // image file reads as erased.
  const u32 prog = NumBlocksProgGet();
  struct Area {
    u32 first, end, reserve;  // the partition's data: first .. end - 1, then the reserve
    const char* parameter;    // the parameter that ends the partition
    const char* what;
  };
  const Area areas[] = {
      {0, m_dwTokensPhyStartBlock - m_dwBootCodeMaxBB, m_dwBootCodeMaxBB,
       "PMP: Tokens Parition Physical Block starts", "boot-code"},
      {m_dwTokensPhyStartBlock, m_dwOSImagePhyStartBlock - m_dwTokensMaxBB, m_dwTokensMaxBB,
       "PMP: OS Image Parition Physical Block starts", "tokens"},
  };
  for (const Area& a : areas) {
    const u32 end = std::min(a.end, m_img_blocks);
    const u32 first = std::max(prog, a.first);
    // Nothing of this partition lies past the programmed blocks, or the image file ends before
    // them.
    if (first >= end) continue;
    const u32 b = bbm::kit::FirstImageBlockWithData(*this, first, end, kSchemeFile);
    if (b >= end) continue;
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("%s = %u (%s reserve %u): image block %u holds %s data past the %u "
                         "blocks programmed (the device's last %u are kept for bad blocks)",
                         a.parameter, a.end + a.reserve, a.what, a.reserve, b, a.what, prog,
                         m_dev_blocks - prog)
              .c_str());
  }
}

// Both ranges are half-open, so a reserve of size 0 matches no block. The subtractions cannot wrap
// once Initialize has accepted the parameters.
bool BBMgr_PalmMP::InReserve(u32 logical) const {
  return (logical >= m_dwTokensPhyStartBlock - m_dwBootCodeMaxBB &&
          logical < m_dwTokensPhyStartBlock) ||
         (logical >= m_dwOSImagePhyStartBlock - m_dwTokensMaxBB &&
          logical < m_dwOSImagePhyStartBlock);
}

void BBMgr_PalmMP::BlockNumTranslate(u32 logical, u32* phys) {
  if (InReserve(logical)) {
    // The highest block that no socket lists as bad.
    s64 z = s64{m_dev_blocks} - 1;
    auto listed = [&](s64 b) {
      for (u32 s = 0; s < kMaxSockets; ++s)
        if (BadList::Of(*this, s).Contains(static_cast<u32>(b))) return true;
      return false;
    };
    while (z >= 0 && listed(z)) --z;
    if (z < 0 || NumBlocksProgGet() > z)
      Raise(553, __LINE__, kSchemeFile,
            "Too many BadBlocks ERROR: Please use another chip to load!");
    for (u32 s = 0; s < kMaxSockets; ++s) phys[s] = static_cast<u32>(z);
    return;
  }
  // Bad blocks are counted from the first block of the partition. With tokens at block 100 and
  // block 101 bad, logical 100 stays and 101 goes to 102, while a bad block 50 in the boot
  // partition has no effect on them.
  const u32 lower = logical < m_dwTokensPhyStartBlock    ? 0
                    : logical < m_dwOSImagePhyStartBlock ? m_dwTokensPhyStartBlock
                                                         : m_dwOSImagePhyStartBlock;
  if (bbm::kit::SkipTranslate(*this, logical, phys, lower)) Raise(40, __LINE__, kSchemeFile);
}

u32 BBMgr_PalmMP::NumBlocksProgGet() {
  // Image numbers include the two reserves, which already set room aside for bad blocks, so their
  // sizes are added back after the device-wide allowance is taken off.
  return std::min(m_img_blocks, m_dev_blocks - m_blk_bad_max + m_dwTokensMaxBB + m_dwBootCodeMaxBB);
}

u32 BBMgr_PalmMP::NumBlocksReadGet() { return NumBlocksProgGet(); }

// A stop from the base check returns at once, without the partition checks. Otherwise each socket
// logs at most one message: the device total is tested first, then boot code, then tokens. The OS
// partition has no limit of its own and is covered by the total.
bool BBMgr_PalmMP::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return true;
  bool stop = false;
  for (u32 d = 0; d < kMaxSockets; ++d) {
    const int s = static_cast<int>(SocketNumChange(d + 1));
    std::string text;
    if (m_bb_count[d] > m_blk_bad_max) {
      text = hostif::Format("Found too many bad blocks: %d, on DUT%d, max allowed is %d \n",
                            static_cast<int>(m_bb_count[d]), s, static_cast<int>(m_blk_bad_max));
    } else {
      const BadList list = BadList::Of(*this, d);
      // A tokens start of 0 means an empty boot partition. Without the test, 0 - 1 would wrap to
      // 0xFFFFFFFF and the count would take in the whole device.
      const u32 boot =
          m_dwTokensPhyStartBlock ? list.CountInRange(0, m_dwTokensPhyStartBlock - 1) : 0;
      const u32 tokens =
          m_dwOSImagePhyStartBlock > m_dwTokensPhyStartBlock
              ? list.CountInRange(m_dwTokensPhyStartBlock, m_dwOSImagePhyStartBlock - 1)
              : 0;
      if (boot > m_dwBootCodeMaxBB)
        text = hostif::Format("There are too many bad blocks#%d in bootcode partition on DUT%d \n",
                              static_cast<int>(boot), s);
      else if (tokens > m_dwTokensMaxBB)
        text = hostif::Format("There are too many bad blocks#%d in tokens partition on DUT%d \n",
                              static_cast<int>(tokens), s);
    }
    if (text.empty()) continue;
    m_api_p->LogWrite(text.c_str());
    // The loop goes on after a stop answer, so the other sockets are reported as well.
    if (bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, d, 0, 1)) stop = true;
  }
  return stop;
}

BBM_SCHEME(BBMgr_PalmMP, "Palm MultiPartition", 93, "BBMgr_Palm_MultiPartition");
