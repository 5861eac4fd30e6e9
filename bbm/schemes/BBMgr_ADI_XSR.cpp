/*
 * Lays out a whole-device image with a skipped boot area, a user area with replacements, and
 * control blocks at the start of the RBA. Initialize reads the partitions and host parameters,
 * checks that the areas fit together, and only then marks the object ready and selects blocks. The
 * bad-block notification requires that ready state, checks the boot area of each socket and then
 * generates the control data. Translation uses the same area borders that Initialize has checked.
 */
#include "bbm/schemes/BBMgr_ADI_XSR.h"

#include <algorithm>

#include "bbm/ecc/position_parity.h"
#include "bbm/kit/socket_fail.h"

BBM_SCHEME_DTOR(BBMgr_ADI_XSR)

void BBMgr_ADI_XSR::SwapEndianBuff(u8* buf, u32 length, u32 width) {
  // Bytes left over after the last full pair or group stay as they are, and any other width leaves
  // the buffer unchanged.
  if (width == 2) {
    for (u32 i = 0; i + 1 < length; i += 2) std::swap(buf[i], buf[i + 1]);
  } else if (width == 4) {
    for (u32 i = 0; i + 3 < length; i += 4) std::reverse(buf + i, buf + i + 4);
  }
}

void BBMgr_ADI_XSR::GetECC(const u8* data, u8* code) const {
  XsrEcc512(data, code, m_dev_word_size);
}

void BBMgr_ADI_XSR::LargePageCode(const BadBlockMgr& m, const u8* page, u8 kind, u8* g) {
  (void)kind;
  // The function is static and gets only the base type, so the cast requires m to be a
  // BBMgr_ADI_XSR. GetECC fills g[0] to g[2]; the fourth byte is padding.
  static_cast<const BBMgr_ADI_XSR&>(m).GetECC(page, g);
  g[3] = 0xFF;
}

void BBMgr_ADI_XSR::InitializePartInfo() {
  m_partition_num = static_cast<u8>(ReadPartitions());
  LM_Phapi::fc_printf("m_partition_num = %d\n", static_cast<int>(m_partition_num));
}

u32 BBMgr_ADI_XSR::Initialize() {
  LM_Phapi::fc_printf("BBMgr_ADI_XSR::Initialize\n");
  InitializePartInfo();
  u32 unlocked = 0;
  BeginInitialize(&unlocked);
  AllocPageImages();
  u32 amount = 0;
  SFValueGetPrivate(m_spec_func_RBA_start, &m_usRBAStartNo, __LINE__, kSchemeFile);
  SFValueGetPrivate(m_spec_func_RBA_size, &amount, __LINE__, kSchemeFile);
  m_usRBABlkAmount = amount;
  SFValueGetPrivate("BootCode SizeBlock", &m_dwBootLoaderBlks, __LINE__, kSchemeFile);
  m_api_p->LogWrite(hostif::Format("m_usRBAStartNo=%d, m_usRBABlkAmount=%d m_dwBootLoaderBlks = %d",
                                   static_cast<int>(m_usRBAStartNo),
                                   static_cast<int>(m_usRBABlkAmount),
                                   static_cast<int>(m_dwBootLoaderBlks))
                        .c_str());
  SetUnlocked(unlocked);
  // An RBA larger than the image would wrap this difference; the size checks below refuse that
  // case.
  m_UBAImageBlks = m_img_blocks - m_usRBABlkAmount;

  const auto fail = [&](const std::string& text) {
    Raise(553, __LINE__, kSchemeFile, text.c_str());
  };
  // The replacement reserve is the RBA less its six control blocks.
  if (m_blk_bad_max + 6 != m_usRBABlkAmount) fail("RBA block number does not match");
  if (m_dev_blocks < m_img_blocks) fail("Image blks exceed device blks");
  // The sum is taken in 64 bits so that large parameter values cannot wrap and pass. This also
  // makes the 32-bit sum in the later comparison exact.
  if (m_dev_blocks < u64{m_usRBAStartNo} + m_usRBABlkAmount) fail("RBA area exceeds device size.");
  if (m_UnlockedAreaStartBlk < kBootBlocks) fail("Start of second partition is below UBA start");
  if (m_UnlockedAreaStartBlk >= m_usRBAStartNo)
    fail("Start of second partition overlaps with RBA area");
  // At most 7 loader blocks leave at least one of the eight boot blocks as padding for skipping.
  if (m_dwBootLoaderBlks > 7) fail("bootloader block size overlaps with XSR area");
  // The page data and the counts find the control blocks at m_img_blocks - RBA blocks, the
  // translation at the RBA start: both must name the same blocks.
  if (m_usRBABlkAmount < 6)
    fail(hostif::Format("%s = %u leaves no room for the 6 control blocks", m_spec_func_RBA_size,
                        m_usRBABlkAmount));
  if (m_img_blocks != m_dev_blocks || m_usRBAStartNo + m_usRBABlkAmount != m_dev_blocks)
    fail(
        hostif::Format("The control blocks need an image of the whole device (%u blocks, image "
                       "%u) and the RBA at its end (RBA %u + %u)",
                       m_dev_blocks, m_img_blocks, m_usRBAStartNo, m_usRBABlkAmount));
  bbm::kit::CheckGbbmPiaPage(*this, kSchemeFile);
  // Set after the checks, since BadBlocksReadNotify relies on it before generating control data.
  m_ready = true;

  // With 2 loader blocks, blocks 2 to 7 are passed with 0 here. In the RBA the six control blocks
  // get 1 and the replacement reserve behind them gets 0.
  for (u32 b = m_dwBootLoaderBlks; b < kBootBlocks; ++b) m_api_p->BlockSelect(1, b, 0);
  for (u32 b = m_usRBAStartNo; b < m_usRBAStartNo + 6; ++b) m_api_p->BlockSelect(1, b, 1);
  for (u32 b = m_usRBAStartNo + 6; b < m_dev_blocks; ++b) m_api_p->BlockSelect(1, b, 0);
  m_api_p->BlockSelectDone();
  return 0;
}

// Fills one entry per socket, so phys must hold MAX_SOCKET_NUM values. The position of the logical
// block picks one of three rules: skip in the boot area, control block in the RBA, replacement in
// between.
void BBMgr_ADI_XSR::BlockNumTranslate(u32 logical, u32* phys) {
  if (logical > NumBlocksProgGet()) bbm::kit::RaiseFor(*this, 40, __LINE__, kSchemeFile);
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, s);
    if (logical < kBootBlocks) {
      // Skipping from block 0, which itself is never skipped.
      u64 p = logical, lo = 0;
      // Each round counts the bad blocks in the newly covered range and moves p on by that number,
      // until a range holds none. Logical block 2 with bad blocks 1 and 3 goes from 2 to 3, then
      // to 4.
      for (;;) {
        u32 n = 0;
        for (const BadBlkTable& e : list)
          n += e.blockNum != 0 && e.blockNum >= lo && e.blockNum <= p;
        if (n == 0) break;
        // Must come before p moves: the next round then starts just past the counted range, and no
        // bad block is counted twice.
        lo = p + 1;
        p += n;
      }
      phys[s] = static_cast<u32>(p);
    } else if (logical >= m_usRBAStartNo) {
      const u32 d = logical - m_usRBAStartNo;
      // Only the six control blocks have a translation in the RBA; the reserve behind them is
      // reached through replacements.
      if (d > 5) bbm::kit::RaiseFor(*this, 40, __LINE__, kSchemeFile);
      phys[s] = ControlBlock(d, s);
    } else {
      const BadBlkTable* e = list.Find(logical);
      phys[s] = e ? e->replBlock : logical;
      // Catches a list entry whose replacement number lies outside the device before the caller
      // can use it.
      if (phys[s] >= m_dev_blocks)
        Raise(553, __LINE__, kSchemeFile, "effective block number exceeds device size");
    }
  }
}

bool BBMgr_ADI_XSR::BadBlocksReadNotify() {
  LM_Phapi::fc_printf("BBMgr_ADI_XSR::Initialize\n");
  bool r = BadBlockMgr::BadBlocksReadNotify();
  if (r) return r;
  RequireReady();
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    const u32 low = bbm::kit::BadList::Of(*this, s).CountInRange(0, kBootBlocks - 1);
    // Each bad block uses up one padding block: a loader of 6 blocks tolerates 2 bad blocks among
    // the eight.
    if (low <= kBootBlocks - m_dwBootLoaderBlks) continue;
    m_api_p->LogWrite(hostif::Format("There are too many bad blocks in BootLoader Area on the "
                                     "device need:%d blocks of padding on DUT%d \n",
                                     2, static_cast<int>(SocketNumChange(s + 1)))
                          .c_str());
    // The loop goes on after a stop answer, so every overfull socket is reported.
    if (bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1)) r = true;
  }
  // Control data is generated only if no socket check asked to stop; its result then becomes the
  // answer.
  return r ? r : PCBBufferGenerate();
}

BBM_SCHEME(BBMgr_ADI_XSR, "XSR with ADI solution", 172, "BBMgr_ADI_XSR");
