// RirEdur: the standard NAND programming algorithm.
//
// The one object the host drives through the algorithm operations: power, identify, erase,
// blank check, program, verify, read and OTP, on up to four sockets at once. It talks to the
// devices through the NAND bus object (NANDHardwareAPI) and LM_Phapi, and lays the image into
// each device through one bad-block scheme (BadBlockMgr).
//
// Sockets (DUTs) are 0 to 3 inside the algorithm; bit i of a socket mask is socket i. Device
// addresses in reports are (block << 12) | page. Every "long" of the device records is a 32-bit
// word (u32).
//
// The implementation is split by concern:
//   rir_edur.cpp          creation, constructors, CtorInit, destructor, small operations
//   rir_edur_init.cpp     Initialize
//   rir_edur_cmd.cpp      command sequences, addressing, dies, sockets
//   rir_edur_power.cpp    power-up, power-down, identification
//   rir_edur_scan.cpp     bad-block scan, image mark check, bad-block marking
//   rir_edur_erase.cpp    erase
//   rir_edur_program.cpp  program, free-page analysis, pre-program blocks
//   rir_edur_verify.cpp   verify and the bit-error allowances
//   rir_edur_read.cpp     blank check and read
//   rir_edur_otp.cpp      OTP pages
//   rir_edur_zv.cpp       the mass-storage streaming path
#pragma once

#include <cstddef>

#include "alg/travok_algorithm.h"
#include "bbm/BadBlockMgr.h"
#include "hostif/device_records.h"
#include "hostif/image_page_info.h"
#include "hw/nand_hw_api.h"

// Source file name that RirEdur's errors and logged failures carry.
inline constexpr const char* kRirEdurFile = "..\\RirEdur";

// Bits of the four option words of DEVPARMS (reserved1 .. reserved4) that the algorithm reads.
namespace rir_opt {
// Option word 1.
constexpr u32 kW1MarkOffsetGiven = 0x8000;  // bits 0-14 hold the bad-block mark offset
constexpr u32 kW1MarkOffsetMask = 0x7FFF;
// Option word 2.
constexpr u32 kW2LargePage = 0x11;                // either bit: 0x00 / address / 0x30 reads
constexpr u32 kW2RepeatReadConfirm = 0x10;        // 0x00 0x30 again after a read became ready
constexpr u32 kW2DirectAddress = 0x100;           // address cycles straight to the registers
constexpr u32 kW2StatusEachPage = 0x1000;         // wait for each page program
constexpr u32 kW2PulseAfterCommand = 0x10000;     // chip-enable pulse after a first command
constexpr u32 kW2PulseBeforeMarkQuery = 0x20000;  // chip-enable pulse before a page-check block
constexpr u32 kW2ReadyBitGiven = 1u << 23;        // bits 20-22 give the ready bit's position
constexpr u32 kW2IdMaskManufacturer = 0x1000000;  // the manufacturer byte compared with 0xFF00
// Option word 3.
constexpr u32 kW3ResetBeforeProgram = 0x1;
constexpr u32 kW3ResetAfterId = 0x2;
constexpr u32 kW3ResetBeforeRead = 0x4;
constexpr u32 kW3OneResetAfterErase = 0x8;
constexpr u32 kW3ResetAfterVerifyBlock = 0x10;
constexpr u32 kW3DataBeforeSocketChange = 0x20;
constexpr u32 kW3ResetBeforeMarkPage = 0x40;
// Option word 4.
constexpr u32 kW4SchemeErase = 0x1;   // erase through the scheme's blocks
constexpr u32 kW4RepeatStatus = 0x2;  // 0x70 again before every status poll
constexpr u32 kW4StandardPath = 0x4;  // never the hardware sequencer
constexpr u32 kW4MarkLastPage = 0x10;
constexpr u32 kW4MarkSecondToLastPage = 0x20;
constexpr u32 kW4MarkFirstPage = 0x40;
constexpr u32 kW4ZeroMarkIsBad = 0x80;  // only a 0x00 mark means bad
constexpr u32 kW4DieRelative = 0x1000;  // die-relative block numbers
constexpr u32 kW4MarkSecondPage = 0x2000;
constexpr u32 kW4VerifyMaskIrq = 0x40000000;  // large-page verify address phase unmasked
constexpr u32 kW4VihFirst = 0x80000000u;      // Vih before Vcc at power-up
}  // namespace rir_opt

// The number of 512-byte units in `bytes`, rounded up.
int GetNum512bPages(int bytes);

class RirEdur : public FlashAlg64 {
 public:
  static constexpr int kSockets = 4;
  static constexpr u32 kAllSockets = 0xFF;

  // Adapter numbers: configuration data of the programmer's socket adapters.
  static constexpr u32 kKelvoAdapter = 54;  // m_pinSE must be 0xA9 on it
  static constexpr u32 kNoPin179Adapters[2] = {71, 72};
  static constexpr u32 kDefaultPinAdapters[26] = {30, 31, 32, 33, 34, 35, 36, 37, 38,
                                                  39, 40, 41, 42, 43, 44, 45, 46, 47,
                                                  48, 49, 50, 51, 52, 53, 55, 56};

  // NAND command bytes.
  static constexpr u8 CMD_READ = 0x00;  // "READ_MAIN_ARRAY"
  static constexpr u8 CMD_READ_CONFIRM = 0x30;
  static constexpr u8 CMD_READ_SPARE = 0x50;
  static constexpr u8 CMD_ERASE = 0x60;
  static constexpr u8 CMD_ERASE_CONFIRM = 0xD0;
  static constexpr u8 CMD_STATUS = 0x70;
  static constexpr u8 CMD_PROGRAM = 0x80;
  static constexpr u8 CMD_PROGRAM_CONFIRM = 0x10;
  static constexpr u8 CMD_READ_ID = 0x90;
  static constexpr u8 CMD_RESET = 0xFF;

  // ---- creation (rir_edur.cpp) ----------------------------------------------------------------
  // Each takes sizeof(RirEdur) from the LM_Phapi aligned pool and builds the object there; a
  // refused buffer gives null. The five numbers are the die-split numbers in the order die area
  // start, die image start, die area end, die image end, whole maximum size; the trailing bool
  // is m_bUse8BitBadBlockMarking.
  static RirEdur* CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors,
                            RirEdurParams* params, bool use8BitMarking);
  static RirEdur* CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors,
                            RirEdurParamsPins* params, u32 dieAreaStart, u32 dieImgStart,
                            u32 dieAreaEnd, u32 dieImgEnd, u32 wholeMaxSize, bool use8BitMarking);
  static RirEdur* CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors,
                            RirEdurParamsPins* params, NAND_OTP_Info* otp, u32 dieAreaStart,
                            u32 dieImgStart, u32 dieAreaEnd, u32 dieImgEnd, u32 wholeMaxSize,
                            bool use8BitMarking);
  static RirEdur* CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors,
                            RirEdurParamsPins* params, NAND_OTP_Info* otp, NandDieInfo* dies,
                            u32 dieAreaStart, u32 dieImgStart, u32 dieAreaEnd, u32 dieImgEnd,
                            u32 wholeMaxSize, bool use8BitMarking);
  static RirEdur* CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORGROUPS* groups,
                            RirEdurParamsPins* params, NAND_OTP_Info* otp, NandDieInfo* dies,
                            DEVPARMS_64* parms64, AlgorithmTypes::ALGO_TYPE_E type,
                            u64 dieAreaStart, u64 dieImgStart, u64 dieAreaEnd, u64 dieImgEnd,
                            u64 wholeMaxSize, bool use8BitMarking);

  RirEdur(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, RirEdurParams* params,
          bool use8BitMarking);
  RirEdur(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, RirEdurParamsPins* params,
          u32 dieAreaStart, u32 dieImgStart, u32 dieAreaEnd, u32 dieImgEnd, u32 wholeMaxSize,
          bool use8BitMarking);
  RirEdur(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, RirEdurParamsPins* params,
          NAND_OTP_Info* otp, u32 dieAreaStart, u32 dieImgStart, u32 dieAreaEnd, u32 dieImgEnd,
          u32 wholeMaxSize, bool use8BitMarking);
  RirEdur(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, RirEdurParamsPins* params,
          NAND_OTP_Info* otp, NandDieInfo* dies, u32 dieAreaStart, u32 dieImgStart, u32 dieAreaEnd,
          u32 dieImgEnd, u32 wholeMaxSize, bool use8BitMarking);
  RirEdur(DEVPARMS* parms, DEVPINS* pins, DEVSECTORGROUPS* groups, RirEdurParamsPins* params,
          NAND_OTP_Info* otp, NandDieInfo* dies, DEVPARMS_64* parms64,
          AlgorithmTypes::ALGO_TYPE_E type, u64 dieAreaStart, u64 dieImgStart, u64 dieAreaEnd,
          u64 dieImgEnd, u64 wholeMaxSize, bool use8BitMarking);
  RirEdur(const RirEdur&) = delete;
  RirEdur& operator=(const RirEdur&) = delete;

  // Placement forms: the object is built in the buffer it is given; when a constructor raises,
  // the matching delete gives the aligned buffer back.
  static void* operator new(std::size_t size, void* buf) noexcept;
  static void operator delete(void* p, void* buf) noexcept;
  static void operator delete(void* p) noexcept;

  // ---- host operations through the TravokAlgorithm / FlashAlg view ----------------------------
  int Initialize() override;  // rir_edur_init.cpp
  u32 AlgoTypeGet() override;
  int PowerUp() override;     // rir_edur_power.cpp
  int PowerDown() override;   // rir_edur_power.cpp
  int IDCheck() override;     // rir_edur_power.cpp
  int BlankCheck() override;  // rir_edur_read.cpp
  int Erase() override;       // rir_edur_erase.cpp
  int Protect() override;

  // ---- virtual operations, in slot order of the primary table ---------------------------------
  ~RirEdur() override;
  int Program(ImagePageInfo& info) override;  // rir_edur_program.cpp
  int Verify(ImagePageInfo& info) override;   // rir_edur_verify.cpp
  int VerifySecProt() override;
  int Read(ImagePageInfo& info) override;  // rir_edur_read.cpp
  bool IsSupported(AlgorithmTypes::ALG_SUPPORT_QUERY_E query, void** out) override;
  int ReadSecProt() override;
  virtual bool IDCheckNoDieSwitch(const char* prefix);                   // rir_edur_power.cpp
  virtual int SetUpPrePowerUp();                                         // rir_edur_power.cpp
  virtual int SetUpPostPowerUp();                                        // rir_edur_power.cpp
  virtual int ProgStatusCheck();                                         // rir_edur_program.cpp
  virtual int GetProgResult(u32 block, u32* dieBlocks, u32 page);        // rir_edur_program.cpp
  virtual int EraseBlock(u32 block, u32* dieBlocks, u32* schemeBlocks);  // rir_edur_erase.cpp
  virtual int ProgramBlock_Std(ImagePageInfo& info, u32 block, u32* dieBlocks);
  virtual int ProgramBlock_SM(ImagePageInfo& info, u32 block, u32* dieBlocks);
  virtual int VerifyBlock_Std(ImagePageInfo& info, u32 block, u32* dieBlocks);
  virtual int VerifyBlock_SM(ImagePageInfo& info, u32 block, u32* dieBlocks);
  virtual int PreProgVeriBlocks();              // rir_edur_program.cpp
  virtual void PreProgVeriBlocksFlagRestore();  // rir_edur_program.cpp
  virtual int BlankCheckOTP();                  // rir_edur_otp.cpp
  virtual int ProgramOTP(ImagePageInfo& info);  // rir_edur_otp.cpp
  virtual int VerifyOTP(ImagePageInfo& info);   // rir_edur_otp.cpp
  virtual int ReadOTP(ImagePageInfo& info);     // rir_edur_otp.cpp
  // rir_edur_cmd.cpp
  virtual int BlockNumTranslate(u32 block, u32* schemeBlocks, u32* dieBlocks, u32* dieIndex);
  virtual u8 MisCompare(AlgorithmTypes::DEV_OP_E op, u8 sockets, u32 address, u16 expected);
  virtual bool CheckDieExist(u32 die, u32* dieIndex);
  virtual bool SwitchToDie(u32 die, u32* dieIndex);
  // rir_edur_scan.cpp
  virtual int GetBBMarkPages(int block);
  virtual int GetRealBBMarkPage(int block, int j);
  using FlashAlg64::EraseBlock;  // the host's EraseBlock(int) keeps its default

  // ---- small operations (rir_edur.cpp) --------------------------------------------------------
  u32 QueryExpOnChipECCState(int block);
  // The mark position and mask and the reset-before flags that option words 1 and 3 give;
  // run again after the host's SFSPCFY overrides of those words.
  void ApplyOptionWordDefaults();

  // ---- command sequences, addressing, sockets and dies (rir_edur_cmd.cpp) ---------------------
  static u32 DeviceAddrCompute(u32 block, u32 page) { return (block << 12) | page; }
  int BusyWait(int polls, AlgorithmTypes::DEV_OP_E op, int address, bool report);
  // Sends 0x70 and polls every enabled socket's status up to `polls` times against `expected`
  // in the bits `mask` leaves open (0x70 again before each further poll with option word 4
  // bit 1). Returns the sockets that still differ: 0 once all match, and at once when `polls`
  // is 0 or less.
  u16 PollStatus(u16 expected, u16 mask, s32 polls);
  // After a page program every socket must read ready, not write-protected and not failed.
  u16 ProgramStatusExpected() const { return static_cast<u16>(m_ReadyBit | 0x80); }
  // PollStatus for a page program, up to the program timeout.
  u16 PollProgramStatus();
  int BlkAddSet(u8 command, bool wait, u32 block, u32* socketBlocks, u32 page, u32 polls,
                bool rowOnly);
  int BlkAddSet(u8 command, bool wait, u32 block, u32 page, u32 polls, bool rowOnly);
  void GenerateDevAddr(const u32* socketBlocks, u32 page, u32* record);
  int ResetDie();
  int ResetDevice();
  bool SetDutsState(u32 socketsOn);
  void DisableAllDutsExcept(int keep, bool* switched);
  void EnableDutsExcept(int skip, bool* switched);
  void GetDutsValue(u16* values);
  static u32 GetSocketEnumFromWord(u16 w) { return w <= 4 ? w : 0; }
  // The sockets of a failure mask that the host is told of: bits 0-3 of the sockets in use.
  // Engine results carry socket time-outs in bits 4-7 and answer 0xFF when the engine itself
  // timed out, whichever sockets are switched on.
  static u8 ReportableSockets(u16 sockets);
  void _FLUSH_CACHE(u32 address, u32 length);
  // Bus helpers: a command cycle (CLE, the byte, CLE off); chip enable driven low (true) or
  // high (false); a chip-enable pulse (high, then low); a wait of n loop iterations.
  void SendCommand(u8 cmd);
  void ChipEnable(bool low);
  void PulseChipEnable();
  static void LoopWait(u32 iterations);
  // The address cycles of one page access for the four sockets: `column` in bus words, each
  // socket's row from its block; rowOnly leaves the column cycles out.
  void SendAddress(const u32* socketBlocks, u32 page, u32 column, bool rowOnly);
  // The read set-up of a page on every socket: large page 0x00, address, 0x30, wait ready,
  // 0x00 back to data output (0x00 0x30 again with option word 2 bit 4), 10 loop iterations;
  // small page 0x00 with the address and a wait. 0 done, else the step that failed: 1 the
  // address phase, 2 the wait for ready, 3 the small-page address phase.
  int PageReadSetup(u32 block, u32* dieBlocks, u32 page, bool maskIrq = false);

  // ---- power-up, power-down, identification (rir_edur_power.cpp) -----------------------------
  void InitAPIParams(NAND_API_PARMS* p);
  // With the hardware sequencer installed, its NAND parameters and defaults; then the pins.
  void SetUpSequencerAndPins();
  bool IDCheckLoop(int count);

  // ---- bad-block scan, image mark check, marking (rir_edur_scan.cpp) --------------------------
  int BadBlockMemUpdate(u8* info);
  u16 SpecialBBmarkCompare(const u16* codes);
  void CheckImageBadBlkmark(u32 words, u8** data, BadBlockMgr::DATA_MODE_E mode, u32 block,
                            u32 page, const u16* codes);
  bool IsBlockBad(u32 socket, u32 block);
  void AddNewBadBlocksToTable(u8* info);
  u32 CheckDutlife(BadBlockMgr::DATA_MODE_E mode, u8* const* data);
  void WriteNewBadBlocks();
  void FillBadBlock();
  void MarkBadBlock();
  void SetBadBlockMarks();
  // The spare-word code list the image mark check and the scan use for this device: the
  // scheme's special list, the module's 16-bit list on a x16 device with fewer than 1024 main
  // words, or null.
  const u16* MarkCodeList();

  // ---- erase (rir_edur_erase.cpp) ------------------------------------------------------------
  int EraseFullDevice();
  int EraseUsingBBM();

  // ---- program (rir_edur_program.cpp) ---------------------------------------------------------
  int Program_Std(ImagePageInfo& info);
  int Program_SM(ImagePageInfo& info);
  int PageProgramDut(int socket, u32 block, u32* dieBlocks, int page, u8* data, u32 words);
  void PageProgramGang(u8* data, u32 words);
  void PageProgramSet(u8** data, u32 words);
  int CheckBlockFreePages(ImagePageInfo& info, u32 block);
  bool SkipPageAsFree(u32 block, u32 page);
  int CheckPageFree(u8* data, u32 block, u32 page, u16 words);
  // The per-socket data write of one page (mode 1): each socket's own word through the four
  // per-socket registers, strobed in per-socket mode.
  void WritePerSocketData(u8* const* data, u32 words);
  // Standard path when option word 4 bit 2 is set or no sequencer is installed.
  bool UseStandardPath();

  // ---- verify (rir_edur_verify.cpp) ------------------------------------------------------------
  int Verify_Std(ImagePageInfo& info);
  int Verify_SM(ImagePageInfo& info);
  int PageVerifyGang(u32 block, u32 page, u8* data, u32 words);
  int PageVerifySet(u32 block, u32 page, u8** data, u32 words);
  u16 ProcessVerifyBitFail(u32 block, u32 page, u16 sockets, int* counts);
  // The per-page allowance of the block: the host's setting when below the scheme's value.
  void SetPageAllowance(u32 block);
  // End of a verify or streaming range: NumBlocksReadGet when the job code is 13, else
  // NumBlocksProgGet.
  u32 VerifyRangeEnd(const ImagePageInfo& info);

  // ---- blank check and read (rir_edur_read.cpp) ------------------------------------------------
  int BlankCheck_Std();
  int BlankCheck_SM();

  // ---- mass-storage streaming path (rir_edur_zv.cpp) ------------------------------------------
  int PV_ZV(ImagePageInfo& info, AlgorithmTypes::DEV_OP_E op);
  int ZV_Seek(u64 position, int& fill, int& required, int& reserved, u32& bufferAddress);
  void CreatePseudoImagePageInfo(ImagePageInfo& info, int block, int page);
  void DestroyPseudoImagePageInfo(ImagePageInfo& info);

  // ---- option words and records -----------------------------------------------------------------
  u32 OptionWord1() const { return m_dev_parms_p->reserved1; }
  u32 OptionWord2() const { return m_dev_parms_p->reserved2; }
  u32 OptionWord3() const { return m_dev_parms_p->reserved3; }
  u32 OptionWord4() const { return m_dev_parms_p->reserved4; }
  u32 Dies() const { return ((OptionWord4() >> 8) & 0xF) + 1; }
  bool LargePage() const { return (OptionWord2() & rir_opt::kW2LargePage) != 0; }
  u32 DieFirstBlock(u32 die) const { return m_pDieInfo[die].word[2]; }
  u32 DieLastBlock(u32 die) const { return m_pDieInfo[die].word[3]; }
  FlashProgAPI* Host() const { return m_flash_api_p; }
  // Raises a host error with this unit's file name (does not return).
  [[noreturn]] void Fail(u32 error, u32 line, const char* text) const;

  // Returns the module-wide state of this algorithm (mark pages, the 16-bit mark table, the
  // mass-storage switch, the free-page counter, cached register addresses) to its state at load.
  static void ResetModuleState();

  // ---- data members, in declaration order ------------------------------------------------------
  BadBlockMgr* m_bb_mgr_p = nullptr;
  NANDHardwareAPI* m_nand_api_p = nullptr;
  u32 m_AleStyle = 0;
  u32 m_DevBlocks = 0;
  u32 m_HostBlocks = 0;
  u32 m_BlkBadMax = 0;
  u64 m_DieAreaStart = 0;
  u64 m_DieImgStart = 0;
  u64 m_WholeMaxSize = 0;
  u64 m_DieAreaEnd = 0;
  u64 m_DieImgEnd = 0;
  u64 m_SectorOffset = 0;
  u64 m_SbStreamPos = ~u64{0};
  NAND_OTP_Info* m_pOtpInfo = nullptr;
  u32 m_PagesPerBlock = 0;
  u32 m_PageMainSize = 0;
  u32 m_PageSpareSize = 0;
  u32 m_PageSize = 0;   // main + spare bus words
  u32 m_PageBytes = 0;  // m_PageSize * m_DataWidth / 8
  u32 m_read_timeout = 0;
  u32 m_ResetTimeout = 0;
  u8 m_ApiOption = 0;
  u32 m_PageErrorBitsAllowed = 0;
  u32 m_HostPageErrorBitsAllowed = 0;
  u32 m_pdwErrorBitsAllowLeftInBlock[kSockets] = {};
  u32 m_ChipErrorBitsAllowed = 0x0FFFFFFF;
  u32 m_pErrorBitsAllowLeftPerChip[kSockets] = {};
  u32 m_BitErrorCount[4][kSockets] = {};  // [n - 1][socket]: pages with n bit errors
  PIN_NAME_E m_pinCE = 0;
  PIN_NAME_E m_pinCtl1 = 0;
  PIN_NAME_E m_pinCtl2 = 0;
  PIN_NAME_E m_pinCtl3 = 0;
  PIN_NAME_E m_pinCtl4 = 0;
  PIN_NAME_E m_pinSE = 0;
  const char* m_SchemeName = nullptr;
  u16 m_DefaultMarkMask = 0;
  u16 m_ReadyBit = 0x40;
  u8 m_DataWidth = 8;
  u32 m_BadBlkmarkOffset = 0;
  u16 m_BBMarkCompMask = 0;
  u8 m_VerifyDivisor = 1;
  bool m_bUse8BitBadBlockMarking = false;
  bool m_bDefaultPins = false;
  bool m_bCheckBBInImage = true;
  bool m_bSchemeReady = false;
  bool m_bVerifyAfterProg = false;
  bool m_bResetBeforeProgram = false;
  bool m_bResetBeforeRead = false;
  bool m_bForceOtpBlankCheck = false;
  bool m_bReadRun = false;
  bool m_bProgramDone = false;
  u8* m_PrimaryBadBlockInfo_p = nullptr;    // host memory, one byte per block
  u8* m_SecondaryBadBlockInfo_p = nullptr;  // host memory, one byte per block
  hw::RegPtr<u16> m_pSocketDataReg[kSockets];
  int m_MarkBadResult = 2;
  int* m_pMarkBadCount = nullptr;  // four counts
  u32** m_pMarkBadList = nullptr;  // four lists
  u8* m_pMarkPageBuf = nullptr;    // host memory of m_PageBytes
  int m_MarkPageCount = 0;
  u8* m_pInitialBadBlocks = nullptr;
  u32 m_DisabledSockets = 0;
  // Sockets that sit out the image block in hand: the scheme gave them no block of the device
  // for it (0xFFFFFFFF or a block beyond the device). SetDutsState keeps them switched off.
  u32 m_UnplacedSockets = 0;
  NandDieInfo* m_pDieInfo = nullptr;
  u8 m_FirstCall = 0xFF;  // bit 0: Program not yet run; bit 1: Verify not yet run
  u32 m_BBHandlingType = 1;
  bool m_bFill00InitialBB = false;
  u8* m_pPageFreeStatus = nullptr;              // host memory, one bit per image page
  u16* m_pBlockLastFreeSpaceBgnPage = nullptr;  // host memory, one entry per host block
  bool m_bSkipFreePages = false;
  bool m_bSkipLastFreeSpace = false;
  u32 m_uSdelayBusyPoll = 0;
  int m_BBMarkStyle = 0;
  u32 m_BBDetection = 0;
  u8* m_pPreProgDone = nullptr;  // host memory, one flag per pre-program block
  bool m_bHardwareECC = false;
  bool m_bNoSafetyIDCheck = false;
  u32 m_ExtraIDCount = 0;
  u16 m_ExtraID[10] = {};
  u32 m_BBFlagType = 0;
  u32 m_SpecialBBFlag = 0;

  // Internal state.
  bool m_bOwnDieInfo = false;  // m_pDieInfo is the built-in one-die table
  u32 m_PreProgCount = 0;      // entries of m_pPreProgDone
  u32 m_FreePageBits = 0;      // bits of m_pPageFreeStatus
  u16 m_CompareMask = 0;       // the compare mask last set
  // A construction error found before a host was registered; raised at Initialize.
  u32 m_CtorError = 0;
  u32 m_CtorErrorLine = 0;
  const char* m_CtorErrorText = nullptr;

 private:
  void CtorInit();
  void CopyParams(const RirEdurParams* params);
  void CopyPins(const RirEdurParamsPins* params);
  void CheckKelvoPins();
};

// Module-wide state shared by every RirEdur object (rir_edur_init.cpp, rir_edur_scan.cpp,
// rir_edur_program.cpp): it lives as long as the module and is reset by
// RirEdur::ResetModuleState.
namespace rir_edur_module {
// The 33-entry mark code table of x16 small-page devices.
u16* MarkTable16();
// Disables the mass-storage path for the rest of the module's life once set.
bool& ZVDisabled();
// Forgets the cached mark pages (rir_edur_scan.cpp); RirEdur::ResetModuleState calls it.
void ResetScanModuleState();
// Forgets the free-page analysis counter (rir_edur_program.cpp); RirEdur::ResetModuleState
// calls it.
void ResetFreePageAnalysis();
// Forgets the per-socket data register addresses GetDutsValue keeps (rir_edur_cmd.cpp);
// RirEdur::ResetModuleState calls it.
void ResetCmdModuleState();
}  // namespace rir_edur_module
