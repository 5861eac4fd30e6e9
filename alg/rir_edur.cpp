// RirEdur: creation, constructors, CtorInit, destructor and the small operations.
//
// The object lives in the LM_Phapi aligned buffer pool. The module creates it from the device
// definition before the host has handed over its interface, so a construction error found then
// can only be printed; the object keeps it and raises it toward the host at Initialize.
#include <cstdint>
#include <initializer_list>
#include <new>

#include "alg/rir_edur.h"
#include "hw/lm_phapi.h"

namespace {

constexpr const char* kObsoleteCtor = "Obsolete ctor used; please use Parameterset with Pins";
constexpr const char* kKelvoPinSE = "m_pinSE must be A9 on adapter Kelvo";
constexpr u32 kKelvoPinSEValue = 0xA9;

bool InDefaultPinList(u32 adapter) {
  for (u32 a : RirEdur::kDefaultPinAdapters)
    if (a == adapter) return true;
  return false;
}

void FreeMarkingArrays(RirEdur& r) {
  delete[] r.m_pMarkBadCount;
  delete[] r.m_pMarkBadList;
  r.m_pMarkBadCount = nullptr;
  r.m_pMarkBadList = nullptr;
}

// A construction error (552). With a registered host it is raised at once (the buffer goes back
// through the placement delete, the marking arrays are freed here); without one it is printed
// on the debug console and kept for Initialize.
void ConstructionError(RirEdur& r, u32 line, const char* text) {
  r.m_CtorError = 552;
  r.m_CtorErrorLine = line;
  r.m_CtorErrorText = text;
  if (FlashProgAPI* host = LM_Phapi::m_flashapi_p) {
    FreeMarkingArrays(r);
    host->ErrorRaise(552, line, kRirEdurFile, text);
  }
  LM_Phapi::ExceptionThrow(552, static_cast<u16>(line), kRirEdurFile, text);
}

// Takes the object's element from the pool and builds the object there; null when the pool
// refuses. The pool hands out 4-byte boundaries, so the element is taken large enough to start
// the object on its own alignment.
template <class... Args>
RirEdur* BuildInPool(Args... args) {
  constexpr u32 kAlign = alignof(RirEdur);
  void* mem = LM_Phapi::AlignedBufGet(static_cast<u32>(sizeof(RirEdur) + kAlign - 1));
  if (!mem) return nullptr;
  const auto at =
      (reinterpret_cast<std::uintptr_t>(mem) + kAlign - 1) & ~std::uintptr_t{kAlign - 1};
  return new (reinterpret_cast<void*>(at)) RirEdur(args...);
}

}  // namespace

int GetNum512bPages(int bytes) {
  if (bytes <= 0) return 0;
  return static_cast<int>((static_cast<long long>(bytes) + 511) / 512);
}

// ---- creation -----------------------------------------------------------------------------------

RirEdur* RirEdur::CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors,
                            RirEdurParams* params, bool use8BitMarking) {
  return BuildInPool(parms, pins, sectors, params, use8BitMarking);
}

RirEdur* RirEdur::CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors,
                            RirEdurParamsPins* params, u32 dieAreaStart, u32 dieImgStart,
                            u32 dieAreaEnd, u32 dieImgEnd, u32 wholeMaxSize,
                            bool use8BitMarking) {
  return BuildInPool(parms, pins, sectors, params, dieAreaStart, dieImgStart, dieAreaEnd,
                     dieImgEnd, wholeMaxSize, use8BitMarking);
}

RirEdur* RirEdur::CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors,
                            RirEdurParamsPins* params, NAND_OTP_Info* otp, u32 dieAreaStart,
                            u32 dieImgStart, u32 dieAreaEnd, u32 dieImgEnd, u32 wholeMaxSize,
                            bool use8BitMarking) {
  return BuildInPool(parms, pins, sectors, params, otp, dieAreaStart, dieImgStart, dieAreaEnd,
                     dieImgEnd, wholeMaxSize, use8BitMarking);
}

RirEdur* RirEdur::CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors,
                            RirEdurParamsPins* params, NAND_OTP_Info* otp, NandDieInfo* dies,
                            u32 dieAreaStart, u32 dieImgStart, u32 dieAreaEnd, u32 dieImgEnd,
                            u32 wholeMaxSize, bool use8BitMarking) {
  return BuildInPool(parms, pins, sectors, params, otp, dies, dieAreaStart, dieImgStart,
                     dieAreaEnd, dieImgEnd, wholeMaxSize, use8BitMarking);
}

RirEdur* RirEdur::CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORGROUPS* groups,
                            RirEdurParamsPins* params, NAND_OTP_Info* otp, NandDieInfo* dies,
                            DEVPARMS_64* parms64, AlgorithmTypes::ALGO_TYPE_E type,
                            u64 dieAreaStart, u64 dieImgStart, u64 dieAreaEnd, u64 dieImgEnd,
                            u64 wholeMaxSize, bool use8BitMarking) {
  return BuildInPool(parms, pins, groups, params, otp, dies, parms64, type, dieAreaStart,
                     dieImgStart, dieAreaEnd, dieImgEnd, wholeMaxSize, use8BitMarking);
}

void* RirEdur::operator new(std::size_t, void* buf) noexcept { return buf; }
void RirEdur::operator delete(void*, void*) noexcept { LM_Phapi::AlignedBufFree(nullptr); }
void RirEdur::operator delete(void*) noexcept { LM_Phapi::AlignedBufFree(nullptr); }

// ---- constructors -------------------------------------------------------------------------------

RirEdur::RirEdur(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, RirEdurParams* params,
                 bool use8BitMarking)
    : FlashAlg64(parms, pins, sectors, nullptr, nullptr) {
  m_algo_type = AlgorithmTypes::ALGO_TYPE_RIREDUR;
  CopyParams(params);
  m_pinCE = 8;
  m_bUse8BitBadBlockMarking = use8BitMarking;
  CtorInit();
  // The older parameter set has no pins: only the adapters of the built-in pin list know them.
  if (m_bDefaultPins) {
    m_pinCtl1 = 0xA6;
    m_pinCtl2 = 0xA7;
    m_pinCtl3 = 0xA5;
    m_pinCtl4 = 0xA4;
    m_pinSE = kKelvoPinSEValue;
  } else {
    ConstructionError(*this, __LINE__, kObsoleteCtor);
  }
}

RirEdur::RirEdur(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, RirEdurParamsPins* params,
                 u32 dieAreaStart, u32 dieImgStart, u32 dieAreaEnd, u32 dieImgEnd,
                 u32 wholeMaxSize, bool use8BitMarking)
    : RirEdur(parms, pins, sectors, params, nullptr, nullptr, dieAreaStart, dieImgStart,
              dieAreaEnd, dieImgEnd, wholeMaxSize, use8BitMarking) {}

RirEdur::RirEdur(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, RirEdurParamsPins* params,
                 NAND_OTP_Info* otp, u32 dieAreaStart, u32 dieImgStart, u32 dieAreaEnd,
                 u32 dieImgEnd, u32 wholeMaxSize, bool use8BitMarking)
    : RirEdur(parms, pins, sectors, params, otp, nullptr, dieAreaStart, dieImgStart, dieAreaEnd,
              dieImgEnd, wholeMaxSize, use8BitMarking) {}

// The 32-bit forms are the 64-bit form with device sectors in place of sector groups.
RirEdur::RirEdur(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, RirEdurParamsPins* params,
                 NAND_OTP_Info* otp, NandDieInfo* dies, u32 dieAreaStart, u32 dieImgStart,
                 u32 dieAreaEnd, u32 dieImgEnd, u32 wholeMaxSize, bool use8BitMarking)
    : RirEdur(parms, pins, static_cast<DEVSECTORGROUPS*>(nullptr), params, otp, dies, nullptr,
              AlgorithmTypes::ALGO_TYPE_RIREDUR, dieAreaStart, dieImgStart, dieAreaEnd,
              dieImgEnd, wholeMaxSize, use8BitMarking) {
  m_dev_sectors_p = sectors;
}

RirEdur::RirEdur(DEVPARMS* parms, DEVPINS* pins, DEVSECTORGROUPS* groups,
                 RirEdurParamsPins* params, NAND_OTP_Info* otp, NandDieInfo* dies,
                 DEVPARMS_64* parms64, AlgorithmTypes::ALGO_TYPE_E type, u64 dieAreaStart,
                 u64 dieImgStart, u64 dieAreaEnd, u64 dieImgEnd, u64 wholeMaxSize,
                 bool use8BitMarking)
    : FlashAlg64(parms, pins, nullptr, groups, parms64) {
  m_algo_type = type;
  CopyPins(params);
  m_DieAreaStart = dieAreaStart;
  m_DieImgStart = dieImgStart;
  m_DieAreaEnd = dieAreaEnd;
  m_DieImgEnd = dieImgEnd;
  m_WholeMaxSize = wholeMaxSize;
  m_pOtpInfo = otp;
  m_pDieInfo = dies;
  m_bUse8BitBadBlockMarking = use8BitMarking;
  CtorInit();
  CheckKelvoPins();
}

void RirEdur::CopyParams(const RirEdurParams* params) {
  m_bb_mgr_p = nullptr;
  m_nand_api_p = nullptr;
  m_DevBlocks = params->blocks;
  m_HostBlocks = params->image_blocks;
  m_PagesPerBlock = params->pages_per_block;
  m_BlkBadMax = params->max_bad_blocks;
  m_PageMainSize = params->main_size;
  m_PageSpareSize = params->spare_size;
  m_AleStyle = params->address_style;
  m_read_timeout = params->read_timeout;
  m_ResetTimeout = params->reset_timeout;
  m_DataWidth = m_dev_parms_p->data_width;
  m_VerifyDivisor = 1;
  m_bDefaultPins = false;
  m_bSchemeReady = false;
  m_bVerifyAfterProg = false;
  m_bProgramDone = false;
  m_PrimaryBadBlockInfo_p = nullptr;
  m_SecondaryBadBlockInfo_p = nullptr;
}

void RirEdur::CopyPins(const RirEdurParamsPins* params) {
  const RirEdurParams first{params->blocks,          params->image_blocks,
                            params->pages_per_block, params->max_bad_blocks,
                            params->main_size,       params->spare_size,
                            params->address_style,   params->read_timeout,
                            params->reset_timeout};
  CopyParams(&first);
  m_pinCtl1 = params->pinCtl1;
  m_pinCtl2 = params->pinCtl2;
  m_pinCtl3 = params->pinCtl3;
  m_pinCtl4 = params->pinCtl4;
  m_pinCE = params->pinCE;
  m_pinSE = params->pinSE;
  m_SchemeName = params->scheme_name;
  m_SectorOffset = params->sector_offset;
  m_ApiOption = params->api_option;
}

void RirEdur::CheckKelvoPins() {
  if (m_dev_parms_p->adapter == kKelvoAdapter && m_pinSE != kKelvoPinSEValue)
    ConstructionError(*this, __LINE__, kKelvoPinSE);
}

void RirEdur::ApplyOptionWordDefaults() {
  if (OptionWord1() & rir_opt::kW1MarkOffsetGiven) {
    m_BadBlkmarkOffset = OptionWord1() & rir_opt::kW1MarkOffsetMask;
    m_DefaultMarkMask = m_DataWidth == 8 ? 0xFF00 : 0;
  } else if (m_DataWidth == 8) {
    m_DefaultMarkMask = 0xFF00;
    m_BadBlkmarkOffset = 5;
  } else if (m_bUse8BitBadBlockMarking) {
    m_DefaultMarkMask = 0;
    m_BadBlkmarkOffset = 2;
  } else {
    m_DefaultMarkMask = 0;
    m_BadBlkmarkOffset = 0;
  }
  m_bResetBeforeProgram = (OptionWord3() & rir_opt::kW3ResetBeforeProgram) != 0;
  m_bResetBeforeRead = (OptionWord3() & rir_opt::kW3ResetBeforeRead) != 0;
}

void RirEdur::CtorInit() {
  fc_printf("RirEdur CtorInit\n");
  m_algo_type |= AlgorithmTypes::ALGO_TYPE_IN_ALIGNED_BUF;

  // Without a "Bad block handling type" setting the blocks are handled as bad: a full-device
  // erase leaves factory bad blocks alone unless the setting says 0.
  m_BBHandlingType = 1;
  m_bFill00InitialBB = false;
  m_pPageFreeStatus = nullptr;
  m_pBlockLastFreeSpaceBgnPage = nullptr;
  m_BBMarkStyle = 0;
  m_BBDetection = 0;
  m_pPreProgDone = nullptr;
  m_bNoSafetyIDCheck = false;

  ApplyOptionWordDefaults();
  if (InDefaultPinList(m_dev_parms_p->adapter)) m_bDefaultPins = true;

  m_PrimaryBadBlockInfo_p = nullptr;
  m_SecondaryBadBlockInfo_p = nullptr;
  m_HostPageErrorBitsAllowed = 0;
  m_PageErrorBitsAllowed = 0;
  m_ChipErrorBitsAllowed = 0x0FFFFFFF;
  m_pMarkBadCount = new int[kSockets]{};
  m_pMarkBadList = new u32* [kSockets] {};
  m_PageSize = m_PageMainSize + m_PageSpareSize;
  m_PageBytes = m_PageSize * (m_DataWidth / 8u);
  m_bReadRun = false;
  m_pInitialBadBlocks = nullptr;
  m_MarkPageCount = 0;
  m_uSdelayBusyPoll = 0;
  m_ExtraIDCount = 0;
}

// ---- destructor ---------------------------------------------------------------------------------

RirEdur::~RirEdur() {
  fc_printf("RirEdur dtor\n");
  if (m_nand_api_p) {
    m_nand_api_p->DeleteObj();
    m_nand_api_p = nullptr;
  }
  if (m_bb_mgr_p) {
    m_bb_mgr_p->DeleteObj();
    m_bb_mgr_p = nullptr;
  }
  if (FlashProgAPI* host = Host()) {
    for (void* p : {static_cast<void*>(m_PrimaryBadBlockInfo_p),
                    static_cast<void*>(m_SecondaryBadBlockInfo_p),
                    static_cast<void*>(m_pMarkPageBuf), static_cast<void*>(m_pPageFreeStatus),
                    static_cast<void*>(m_pBlockLastFreeSpaceBgnPage),
                    static_cast<void*>(m_pPreProgDone)})
      if (p) host->MemFree(p);
  }
  m_PrimaryBadBlockInfo_p = m_SecondaryBadBlockInfo_p = m_pMarkPageBuf = nullptr;
  m_pPageFreeStatus = m_pPreProgDone = nullptr;
  m_pBlockLastFreeSpaceBgnPage = nullptr;
  FreeMarkingArrays(*this);
  // The first scan's copy and the built-in die table are the object's own arrays too.
  delete[] m_pInitialBadBlocks;
  m_pInitialBadBlocks = nullptr;
  if (m_bOwnDieInfo) {
    delete[] m_pDieInfo;
    m_pDieInfo = nullptr;
    m_bOwnDieInfo = false;
  }
}

// ---- small operations ---------------------------------------------------------------------------

u32 RirEdur::AlgoTypeGet() { return m_algo_type & 0xFFFF; }

bool RirEdur::IsSupported(AlgorithmTypes::ALG_SUPPORT_QUERY_E query, void** out) {
  if (out) *out = nullptr;
  switch (query) {
    case AlgorithmTypes::ALG_SUPPORT_BASIC:
      return true;
    case AlgorithmTypes::ALG_SUPPORT_ZV:
      if (rir_edur_module::ZVDisabled()) return false;
      if (!m_nand_api_p) Fail(552, __LINE__, nullptr);
      return m_nand_api_p->IsZVSupported();
    default:
      return false;
  }
}

int RirEdur::Protect() {
  fc_printf("RirEdur::Protect()\n");
  SwitchToDie(0, nullptr);
  return 0;
}

int RirEdur::VerifySecProt() {
  SwitchToDie(0, nullptr);
  return 0;
}

int RirEdur::ReadSecProt() {
  SwitchToDie(0, nullptr);
  return 0;
}

u32 RirEdur::QueryExpOnChipECCState(int block) {
  u32 state = m_bb_mgr_p ? m_bb_mgr_p->QueryExpOnChipECCState(block) : 0;
  if (m_bHardwareECC) state |= 0x0F;
  return state;
}

void RirEdur::Fail(u32 error, u32 line, const char* text) const {
  if (FlashProgAPI* host = Host()) host->ErrorRaise(error, line, kRirEdurFile, text);
  ExcErrorMsg(error, line, kRirEdurFile, text);
}
