// RirEdur: initialisation. Reads the host's named settings, prepares the NAND bus object,
// builds the bad-block scheme, allocates the working buffers and decides which optional paths
// are in force. Also the module-wide state that outlives one object.
#include <cstring>
#include <string>

#include "alg/rir_edur.h"
#include "hostif/format.h"
#include "hw/lm_phapi.h"

using hostif::Format;

namespace {

constexpr int kMarkTableSize = 33;
constexpr u16 kMarkCodeEnd = 15;
constexpr u16 kMarkCodeBadWord = 2;

// The mark table of x16 small-page devices at load: the first spare word carries the mark.
void DefaultMarkTable(u16* t) {
  for (int i = 0; i < kMarkTableSize; ++i) t[i] = 0;
  t[0] = kMarkCodeBadWord;
  t[kMarkTableSize - 1] = kMarkCodeEnd;
}

struct MarkTable {
  MarkTable() { DefaultMarkTable(codes); }
  u16 codes[kMarkTableSize];
};

MarkTable& Table16() {
  static MarkTable table;
  return table;
}

// A named host setting; false (and `value` untouched) when the host has none.
bool Param(FlashProgAPI* host, const char* name, u32& value) {
  u32 v = 0;
  if (!host->ParamValueGet(name, &v)) return false;
  value = v;
  return true;
}

// Recodes a mark table entry for the compare mask "BB: mark mask" gives.
u16 RecodeForMask(u16 code, u32 mask) {
  const bool bad = code == 2 || code == 4 || code == 6;
  const bool good = code == 1 || code == 3 || code == 5;
  if (!bad && !good) return code;
  switch (mask) {
    case 0:
      return bad ? 2 : 1;
    case 0xFF00:
      return bad ? 4 : 3;
    case 0x00FF:
      return bad ? 6 : 5;
    default:
      return code;
  }
}

}  // namespace

u16* rir_edur_module::MarkTable16() { return Table16().codes; }

bool& rir_edur_module::ZVDisabled() {
  static bool disabled = false;
  return disabled;
}

void RirEdur::ResetModuleState() {
  DefaultMarkTable(rir_edur_module::MarkTable16());
  rir_edur_module::ZVDisabled() = false;
  rir_edur_module::ResetScanModuleState();
  rir_edur_module::ResetFreePageAnalysis();
  rir_edur_module::ResetCmdModuleState();
}

int RirEdur::Initialize() {
  FlashProgAPI* host = Host();
  if (!host) return 1;
  // A construction error found while no host was there reaches the host now.
  if (m_CtorError) Fail(m_CtorError, m_CtorErrorLine, m_CtorErrorText);

  // 1-2: build stamp, bad-block information arrays.
  fc_printf("*******RirEdur was built at %s_%s*******************\n", __DATE__, __TIME__);
  if (!m_PrimaryBadBlockInfo_p) {
    m_PrimaryBadBlockInfo_p = static_cast<u8*>(host->MemAlloc(m_DevBlocks));
    if (!m_PrimaryBadBlockInfo_p) Fail(553, __LINE__, "No enough memory m_PrimaryBadBlockInfo_p");
    std::memset(m_PrimaryBadBlockInfo_p, 0, m_DevBlocks);
  }
  if (!m_SecondaryBadBlockInfo_p) {
    m_SecondaryBadBlockInfo_p = static_cast<u8*>(host->MemAlloc(m_DevBlocks));
    if (!m_SecondaryBadBlockInfo_p)
      Fail(553, __LINE__, "No enough memory m_SecondaryBadBlockInfo_p");
    std::memset(m_SecondaryBadBlockInfo_p, 0, m_DevBlocks);
  }

  // 3: host values and the SFSPCFY overrides. What option words 1 and 3 decide is derived
  // again, so that an override of those words takes effect.
  FlashAlg::Initialize();
  ApplyOptionWordDefaults();

  // 4: the NAND bus object.
  if (!m_nand_api_p) {
    m_nand_api_p = NANDHardwareAPI::CreateObj();
    if (!m_nand_api_p) Fail(552, __LINE__, "NandAPI initialize failed");
  }
  if (m_nand_api_p->Initialize(host, m_bDefaultPins) != 0)
    Fail(552, __LINE__, "NandAPI initialize failed");

  // 5: mark settings.
  u32 v = 0;
  if (Param(host, "BB: max allowed", v) && v < m_DevBlocks) m_BlkBadMax = v;
  const bool table16 = m_DataWidth == 16 && m_PageMainSize < 1024;
  if (Param(host, "BB: mark position", v) && v < m_PageSpareSize) {
    m_BadBlkmarkOffset = v;
    if (table16 && v < kMarkTableSize - 1) {
      u16* t = rir_edur_module::MarkTable16();
      for (int i = 0; i < kMarkTableSize - 1; ++i) t[i] = 0;
      t[kMarkTableSize - 1] = kMarkCodeEnd;
      t[v] = kMarkCodeBadWord;
    }
  }
  m_BBMarkCompMask = m_DefaultMarkMask;
  // The mask is one bus word. 0xFFFF would leave no bit of the mark compared, and so would a
  // larger value cut to 16 bits: the scan would take every factory-bad block for good. Both are
  // ignored.
  if (Param(host, "BB: mark mask", v) && v < 0xFFFF && m_DataWidth > 8 &&
      !m_bUse8BitBadBlockMarking) {
    m_BBMarkCompMask = static_cast<u16>(v);
    if (table16) {
      u16* t = rir_edur_module::MarkTable16();
      for (int i = 0; i < kMarkTableSize; ++i) t[i] = RecodeForMask(t[i], v);
    }
  }
  fc_printf("m_BlkBadMax = #%d, m_BadBlkmarkOffset = #%d, m_BBMarkCompMask = 0x%X\n", m_BlkBadMax,
            m_BadBlkmarkOffset, m_BBMarkCompMask);

  // 6: delay before status polling after a program.
  const u32 delayCode = (OptionWord3() >> 8) & 0xF;
  m_uSdelayBusyPoll = delayCode ? 50 * ((1u << delayCode) - 1) : 0;
  fc_printf("m_uSdelayBusyPoll = #%d(uS)\n", m_uSdelayBusyPoll);

  // 7-8: the hardware sequencer and the pins.
  SetUpSequencerAndPins();

  // 9-10: the scheme.
  BadBlockMgr::GetAllBBSchemes();
  if (!m_bb_mgr_p) {
    BadBlockMgr::BB_SCHEME_PARAMS p{m_DevBlocks,
                                    m_HostBlocks,
                                    m_PagesPerBlock,
                                    m_BlkBadMax,
                                    m_PageMainSize,
                                    m_PageSpareSize,
                                    host,
                                    m_DataWidth,
                                    static_cast<u32>(m_DieAreaStart),
                                    static_cast<u32>(m_DieImgStart),
                                    static_cast<u32>(m_DieAreaEnd),
                                    static_cast<u32>(m_DieImgEnd),
                                    static_cast<u32>(m_WholeMaxSize)};
    m_bb_mgr_p = BadBlockMgr::Construct(&p, m_SchemeName);
    if (m_bb_mgr_p) {
      if (const u32 offset = m_bb_mgr_p->GetBadBlockMarkOffset())
        m_BadBlkmarkOffset = offset & 0xFF;
      m_bb_mgr_p->Initialize();
      m_bb_mgr_p->NewImageDataNotify();
      m_bSchemeReady = true;
    }
  }
  if (!m_bSchemeReady) Fail(553, __LINE__, "Initialization failed");

  // 11: the host's information item 19 (not used).
  host->EnvStringGet(19);

  // 12-13: image marks and bit-error allowances.
  if (Param(host, "Check BB Marker In DataFile", v) && v == 0) m_bCheckBBInImage = false;
  if (Param(host, "Error bits allowed in one page", v)) {
    m_HostPageErrorBitsAllowed = m_PageErrorBitsAllowed = v;
    host->LogWrite(Format("Error bits allowed in one page=#%d", v).c_str());
  }
  if (Param(host, "Error bits allowed per chip", v)) {
    if (v) m_ChipErrorBitsAllowed = v;
    host->LogWrite(Format("Error bits allowed per chip=#%d", v).c_str());
  }
  const u16 fpga = m_nand_api_p->FPGAVersionGet();
  if (m_HostPageErrorBitsAllowed > 14 && fpga >= 0xF000 &&
      fpga != NANDHardwareAPI::kFpgaAccelBitErr && fpga != NANDHardwareAPI::kFpgaZVBitErr)
    Fail(553, __LINE__, "Error bits allowed per page exceeds maximum of 14");
  if (m_HostPageErrorBitsAllowed > 254) {
    if (m_nand_api_p->ErrBitsAllowedPerSectorGet())
      host->LogWrite("We don't check SF <Error bits allowed in one page>");
    else
      Fail(553, __LINE__, "Error bits allowed per page exceeds maximum of 254");
  }

  // 14: OTP, handling type, special flag, fill of initial bad blocks.
  if (Param(host, "Force OTP Blank Check", v)) {
    m_bForceOtpBlankCheck = v != 0;
    if (m_bForceOtpBlankCheck) fc_printf("Force OTP Blank Check Enabled \n");
  }
  if (Param(host, "Bad block handling type", v)) {
    m_BBHandlingType = v;
    if (v == 0)
      fc_printf("Erase Bad Blocks will be allowed in EraseFullDevice as None BBM selected.\n");
  }
  if (Param(host, "Bad Block Flag Type", v)) {
    m_BBFlagType = v;
    if (v && !Param(host, "Special BB flag", m_SpecialBBFlag))
      Fail(552, __LINE__, "Cannot find Special BB mark");
  }
  if (Param(host, "Fill00 to Initial BB", v) && v) {
    if (host->ProgramJobCheck() != 1)
      Fail(553, __LINE__, "\"Fill00 to Initial BB\" can only be used in Program Job");
    m_bFill00InitialBB = true;
    fc_printf("For intial bad blocks, Fill main area of the pages which exist BB mark to 0x00\n");
  }

  // 15-16: per-socket data registers, ready bit.
  for (u32 s = 0; s < kSockets; ++s)
    m_pSocketDataReg[s] = hw::RegPtr<u16>(host->HwAddressGet(13 + s));
  m_ReadyBit = 0x40;
  if (OptionWord2() & rir_opt::kW2ReadyBitGiven) {
    m_ReadyBit = static_cast<u16>(1u << ((OptionWord2() >> 20) & 0x7));
    fc_printf("Ready Bit status is 0x%X\n", m_ReadyBit);
  }

  // 17: verify settings.
  const char* verifyAfter = "Verify After Programming";
  if (Param(host, verifyAfter, v)) {
    host->LogWrite(Format("%s=%d", verifyAfter, v).c_str());
    if (v > 1) Fail(553, __LINE__, Format("Unexpected setting for %s", verifyAfter).c_str());
    m_bVerifyAfterProg = v == 1;
  }
  const char* verifyLevel = "Verify Level";
  if (Param(host, verifyLevel, v)) {
    host->LogWrite(Format("%s=%d", verifyLevel, v).c_str());
    switch (v) {
      case 100:
        m_VerifyDivisor = 1;
        break;
      case 50:
        m_VerifyDivisor = 2;
        break;
      case 25:
        m_VerifyDivisor = 4;
        break;
      case 10:
        m_VerifyDivisor = 10;
        break;
      default:
        Fail(553, __LINE__, Format("Unexpected setting for %s", verifyLevel).c_str());
    }
  }

  // 18: the page written into a block that is marked bad.
  if (!m_pMarkPageBuf) {
    m_pMarkPageBuf = static_cast<u8*>(host->MemAlloc(m_PageBytes));
    if (!m_pMarkPageBuf) Fail(553, __LINE__, "No enough memory m_pMarkPageBuf");
  }
  std::memset(m_pMarkPageBuf, 0xFF, m_PageBytes);

  // 19: free-page skipping.
  if (Param(host, "Skip Free Pages", v)) m_bSkipFreePages = v != 0;
  if (Param(host, "Skip Last Free Space", v)) m_bSkipLastFreeSpace = v != 0;
  if (m_bSkipFreePages)
    fc_printf("Within a block, Free Pages which is filled with all 0xFF will skip programming\n");
  if (m_bSkipLastFreeSpace)
    fc_printf(
        "Within a block, The last Free spaces which all pages are filled with all 0xFF will skip "
        "programming\n");
  if (m_bSkipFreePages || m_bSkipLastFreeSpace) {
    const u64 bits = u64{m_HostBlocks} * m_PagesPerBlock;
    const u64 bitmapBytes = (bits + 7) / 8;
    const u64 lastFreeBytes = u64{m_HostBlocks} * 2;
    if (!m_pPageFreeStatus) {
      m_pPageFreeStatus = bitmapBytes <= 0xFFFFFFFFu
                              ? static_cast<u8*>(host->MemAlloc(static_cast<u32>(bitmapBytes)))
                              : nullptr;
      if (!m_pPageFreeStatus) Fail(553, __LINE__, "No enough space for m_pPageFreeStatus");
    }
    if (!m_pBlockLastFreeSpaceBgnPage) {
      m_pBlockLastFreeSpaceBgnPage =
          static_cast<u16*>(host->MemAlloc(static_cast<u32>(lastFreeBytes)));
      if (!m_pBlockLastFreeSpaceBgnPage)
        Fail(553, __LINE__, "No enough space for m_pBlockLastFreeSpaceBgnPage");
    }
    m_FreePageBits = static_cast<u32>(bits);
    std::memset(m_pPageFreeStatus, 0, static_cast<std::size_t>(bitmapBytes));
    std::memset(m_pBlockLastFreeSpaceBgnPage, 0xFF, static_cast<std::size_t>(lastFreeBytes));
  }

  // 20: the scheme's bad-block mark style.
  if (Param(host, "bad block detection", v)) m_BBDetection = v;
  if (m_BBDetection) {
    m_BBMarkStyle = m_bb_mgr_p->BB_QueryStyle();
    host->LogWrite(
        "WARNNING! Use BBM specified BB mark style, this should normally only be for "
        "RE-PROGRAMMING!\n");
    host->LogWrite("Please NOT insert programmed chips and blank chips together!\n");
    switch (m_BBMarkStyle) {
      case BadBlockMgr::BBMARK_DEFAULT:
        host->LogWrite("BBM Use BBMARK_DEFAULT BB mark style\n");
        if (OptionWord4() & rir_opt::kW4ZeroMarkIsBad)
          host->LogWrite("value 0x00 of BB mark means bad block, otherwise good block\n");
        break;
      case BadBlockMgr::BBMARK_PAGECHECK:
        host->LogWrite("BBM Use BBMARK_PAGECHECK BB mark style\n");
        break;
      case BadBlockMgr::BBMARK_TABLE:
        host->LogWrite("BBM Use BBMARK_TABLE BB mark style\n");
        break;
      default:
        Fail(553, __LINE__, "Error: Unknown BB MARK STYLE");
    }
  }

  // 21: the die table; a device without one is a single die.
  if (!m_pDieInfo) {
    if (Dies() > 1) Fail(553, __LINE__, "Error: No die info while die numbers > 1");
    m_pDieInfo = new NandDieInfo[1]{};
    m_pDieInfo[0].word[0] = m_dev_parms_p->device_id;
    m_pDieInfo[0].word[1] = m_pinCE;
    m_pDieInfo[0].word[2] = 0;
    m_pDieInfo[0].word[3] = m_DevBlocks - 1;
    m_bOwnDieInfo = true;
  }

  // 22: what is in force.
  fc_printf("bad block detection is #%d\n", m_BBDetection);
  fc_printf("RirEdur::Initialize DieNumber = #%d\n", Dies());
  if (OptionWord4() & rir_opt::kW4DieRelative)
    fc_printf("SUBTRACT_STARTBLK for die block translate = true\n");
  if (OptionWord4() & rir_opt::kW4StandardPath) fc_printf("Force Veltra to use std mode\n");
  if (m_PageBytes % 4) fc_printf("Warnning, pagesize = #%dB not 4bytes aligned!\n", m_PageBytes);
  if (m_bb_mgr_p->BBMDisturbBlankCheck())
    fc_printf(
        "BBMDisturbBlankCheck return true, Please note it might not work properly while "
        "multi-die supportted!\n");

  // 23: pre-programmed blocks.
  const u32 preProg = m_bb_mgr_p->GetNumBlocksPreProg();
  if (static_cast<int>(preProg) > 0) {
    if (m_pPreProgDone) host->MemFree(m_pPreProgDone);
    m_pPreProgDone = static_cast<u8*>(host->MemAlloc(preProg + 5));
    if (!m_pPreProgDone) Fail(553, __LINE__, "No enough memory m_pPreProgDone");
    std::memset(m_pPreProgDone, 0, preProg + 5);
    m_PreProgCount = preProg;
    fc_printf("#%d blocks needs to be pre-programmed!\n", preProg);
  }

  // 24: how failure addresses read.
  host->LogWrite("While an addressed error report, The address is formatted as:\n");
  host->LogWrite("BITS[31~12] == block index, BITS[11 ~ 0] == page index with in the block\n");

  // 25: safety identification, hardware ECC.
  if (Param(host, "forcely close safety ID check", v) && v) {
    m_bNoSafetyIDCheck = true;
    host->LogWrite(
        "safety ID check(what is designed to make sure the chip is properly working while "
        "detect BB) had been forcely closed, NOT recommend!\n");
  }
  if (Param(host, "Hardware ECC", v)) m_bHardwareECC = v == 1;

  // 26: the mass-storage path.
  auto disableZV = [host](const char* why) {
    host->LogWrite(why);
    rir_edur_module::ZVDisabled() = true;
  };
  if (m_bSkipFreePages || m_bSkipLastFreeSpace)
    disableZV("Disable ZV as Skip Free Pages enabled.\n");
  const u32 progBlocks = m_bb_mgr_p->NumBlocksProgGet();
  for (u32 i = 0; i < progBlocks; ++i) {
    if (host->BlockSelected(1, static_cast<u32>(i + m_SectorOffset)) &&
        QueryExpOnChipECCState(static_cast<int>(i))) {
      disableZV("Disable ZV as On-Chip ECC enabled.\n");
      break;
    }
  }
  if (Dies() > 1) disableZV("Disable ZV as Multi-Dies not supported yet\n");
  if (Param(host, "Disable Zel-Vane", v) && v)
    disableZV("Disable ZV as special feature disabled it\n");
  if (IsSupported(AlgorithmTypes::ALG_SUPPORT_ZV, nullptr)) {
    host->LogWrite("WARNNING: Zel-Vane can't fully support checking BB mark within data file\n");
    host->LogWrite("Zel-Vane can be disabled via speical feature [Disable Zel-Vane]\n");
  }

  // 27: extra identification bytes.
  if (Param(host, "extra ID: check extra IDs", v)) {
    m_ExtraIDCount = (v >= 1 && v <= 10) ? v : 0;
    std::string line = Format("check #%d extra IDs: ", m_ExtraIDCount);
    for (u32 i = 1; i <= m_ExtraIDCount; ++i) {
      m_ExtraID[i - 1] = 0xFFFF;
      u32 id = 0;
      if (Param(host, Format("extra ID: %dth ID value", i).c_str(), id))
        m_ExtraID[i - 1] = static_cast<u16>(id);
      line += Format("_0x%X", m_ExtraID[i - 1]);
    }
    if (m_ExtraIDCount > 0) host->LogWrite(line.c_str());
  }
  return 0;
}
