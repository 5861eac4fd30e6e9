// RirEdur: the mass-storage streaming path.
//
// On the ZV FPGA the mass-storage unit streams the image itself into the FPGA's block RAM, and
// the speed-up engine programs or compares each page straight from there. The algorithm keeps
// the stream just ahead of the pages it starts (loads of 512-byte units, as far as the started
// pages need), checks that the scheme hands out the image pages in stream order, and still
// drives bad-block translation, dies, socket failures and bit-error allowances.
//
// Stream accounting of one call: the fill level is where the loaded stream ends, the required
// level where the pages asked for so far end, and the buffer address where the next page starts;
// all three start at the block-RAM address the unit loads to after the seek and run on together,
// so that each page's bytes land where the engine takes them. Block-RAM addresses run modulo the
// block-RAM size, as the unit's load address, the engine and the block-RAM copy all do.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

#include "alg/rir_edur.h"
#include "alg/rir_edur_page_io.h"
#include "hw/lm_phapi.h"

namespace {

using DEV_OP_E = AlgorithmTypes::DEV_OP_E;

constexpr u32 kUnit = 512;       // stream load unit
constexpr u32 kBankSize = 8192;  // one stream buffer bank
constexpr u8 kSentinel = 0xDE;   // fill of a pseudo page

constexpr int kZvStopped = 1;
constexpr int kZvAddressFailed = 2;
constexpr int kZvProgramFailed = 6;

struct ZvOpInfo {
  const char* name;  // in traces
  int failure;       // result of a failure
};

const ZvOpInfo* OpInfo(DEV_OP_E op) {
  static constexpr ZvOpInfo kBlank{"Blank  ", 11};
  static constexpr ZvOpInfo kProgram{"Program", 6};
  static constexpr ZvOpInfo kVerify{"Verify ", 11};
  switch (op) {
    case AlgorithmTypes::DEV_OP_BLANK_CHECK:
      return &kBlank;
    case AlgorithmTypes::DEV_OP_PROGRAM:
      return &kProgram;
    case AlgorithmTypes::DEV_OP_VERIFY:
      return &kVerify;
    default:
      return nullptr;
  }
}

// Image byte offset of page `page` of image block `block`.
u64 PageOffset(const RirEdur& r, u32 block, u32 page) {
  return u64{r.m_PageBytes} * (u64{block} * r.m_PagesPerBlock + page);
}

// Where image offset `offset` lies in the window, or null when `bytes` from there are not all
// inside it.
u8* WindowAt(const ImagePageInfo& info, u64 offset, u64 bytes) {
  if (!info.data || !info.dataEnd || info.dataEnd < info.data) return nullptr;
  const u64 size = static_cast<u64>(info.dataEnd - info.data) + 1;
  const u64 base = info.ImageOffset();
  if (offset < base || offset - base > size || bytes > size - (offset - base)) return nullptr;
  return info.data + (offset - base);
}

// True unless the pseudo page still starts with more than 7 or ends with more than 8 sentinel
// bytes: a scheme that fills the page overwrites them.
bool PseudoPageFilled(const RirEdur& r, const ImagePageInfo& info) {
  const u8* buf = info.data;
  const u32 n = r.m_PageBytes;
  u32 lead = 0;
  while (lead < n && buf[lead] == kSentinel) ++lead;
  u32 trail = 0;
  while (trail < n && buf[n - 1 - trail] == kSentinel) ++trail;
  return lead <= 7 && trail <= 8;
}

// A pseudo page description that gives its host buffer back when it goes out of scope, also
// when an error is raised while it is alive.
class PseudoPage {
 public:
  PseudoPage(RirEdur& r, u32 block, u32 page) : r_(r) {
    r_.CreatePseudoImagePageInfo(info_, static_cast<int>(block), static_cast<int>(page));
  }
  ~PseudoPage() {
    if (info_.data) r_.Host()->MemFree(info_.data);
  }
  PseudoPage(const PseudoPage&) = delete;
  PseudoPage& operator=(const PseudoPage&) = delete;
  ImagePageInfo& info() { return info_; }

 private:
  RirEdur& r_;
  ImagePageInfo info_;
};

// The stream and engine state of one PV_ZV call.
class ZvRun {
 public:
  ZvRun(RirEdur& r, ImagePageInfo& info, DEV_OP_E op, const ZvOpInfo& opInfo)
      : r_(r), bus_(*r.m_nand_api_p), info_(info), op_(op), opInfo_(opInfo) {}

  int Run() {
    const u32 first = info_.firstBlock;
    const u64 asked = u64{first} + info_.blockCount;
    const u32 end = static_cast<u32>(std::min<u64>(asked, r_.VerifyRangeEnd(info_)));
    fc_printf("RirEdur::PV_ZV runs blk %d to %d (paging end block is %d)\n", first, end - 1,
              static_cast<u32>(asked - 1));
    // Page n + 1 is loaded while page n is in the engine: two pages and a load unit must fit in
    // the block RAM without the load reaching the page in use.
    if (2 * u64{r_.m_PageBytes} + kUnit > NANDHardwareAPI::kZVBramSize)
      r_.Fail(552, __LINE__, "ZV does not support this page size\n");

    position_ = info_.streamPos != ~u64{0} ? info_.streamPos : info_.ImageOffset();
    reseek_ = position_ != r_.m_SbStreamPos;
    int fill = 0, required = 0, reserved = 0;
    u32 bufferAddress = 0;
    r_.ZV_Seek(position_, fill, required, reserved, bufferAddress);
    fill_ = static_cast<u64>(fill);
    required_ = static_cast<u64>(required);
    buffer_ = bufferAddress;

    const bool resetFailed = r_.ResetDevice() != 0;
    r_.ChipEnable(true);
    const bool stop = r_.Host()->AbortCheck() != 0;
    if (first < end) fc_printf("RirEdur::%s_ZV() blk %d to %d\n", opInfo_.name, first, end - 1);
    bus_.SM_Clear();
    const rir_edur_pages::SwitchMaskOnError switchMask(r_);
    int result = resetFailed || stop ? kZvProgramFailed : 0;

    // The next page whose stream bytes have not been used yet.
    cursorBlock_ = first;
    cursorPage_ = 0;
    for (u32 b = first; b < end && result == 0; ++b) {
      if (r_.Host()->AbortCheck()) {
        result = kZvStopped;
        break;
      }
      if (!r_.Host()->BlockSelected(1, b)) {
        // The block's bytes still pass through the stream, so the blocks after it get theirs.
        PassBlock(b, false);
        continue;
      }
      result = StreamBlock(b);
    }

    if (reseek_ && cursorBlock_ < asked) {
      fc_printf("RirEdur::%s_ZV() blk %d to %d - Calc CRC\n", opInfo_.name, cursorBlock_,
                static_cast<u32>(asked - 1));
      while (cursorBlock_ < asked) PassBlock(cursorBlock_, true);
    }

    bus_.SD_MassStorageWaitDone();
    bus_.ZV_MassStorageSetAddrWrapMode(0);
    bus_.SD_MassStorageSetNumPages(16);
    bus_.SM_ResetSwitchMask();
    r_.m_SbStreamPos = position_;
    if (units_) {
      u64 next = position_ + u64{kUnit} * units_;
      r_.Host()->SpeedUpControl(2, &next, nullptr);
    }

    if (result == 0) result = r_.ProgStatusCheck();
    if (r_.ResetDevice()) result = kZvProgramFailed;
    return result;
  }

 private:
  // The pages of block b on every die a socket uses.
  int StreamBlock(u32 b) {
    spare_ = 0;
    if (op_ == AlgorithmTypes::DEV_OP_VERIFY) {
      r_.SetPageAllowance(b);
      const u32 left = r_.m_bb_mgr_p->TotallyErrorBitsAllowedInBlock(static_cast<int>(b));
      for (u32& a : r_.m_pdwErrorBitsAllowLeftInBlock) a = left;
      if (r_.m_bb_mgr_p->QueryExpOnChipECCState(static_cast<int>(b))) spare_ = r_.m_PageSpareSize;
    }
    u32 schemeBlocks[RirEdur::kSockets] = {b, b, b, b};
    u32 dieBlocks[RirEdur::kSockets] = {};
    u32 dieIndex[RirEdur::kSockets] = {};
    r_.BlockNumTranslate(b, schemeBlocks, dieBlocks, dieIndex);
    const rir_edur_pages::UnplacedSockets unplaced(r_, b, schemeBlocks);
    if (unplaced.AllOut()) {
      // The block's bytes still pass through the stream, as those of a deselected block.
      PassBlock(b, false);
      return 0;
    }
    for (u32 die = 0; die < r_.Dies(); ++die) {
      if (!r_.CheckDieExist(die, dieIndex) || !r_.SwitchToDie(die, dieIndex)) continue;
      if (const int result = StreamDie(b, dieBlocks)) return result;
    }
    return 0;
  }

  int StreamDie(u32 b, u32* dieBlocks) {
    const u32 pages = r_.m_PagesPerBlock;
    bus_.SM_SetSwitchMask(2, 0);
    bus_.CompareMaskSet(r_.m_DefaultMarkMask);
    Require(b, 0, "assert failed: nNumPages_MS > 0");

    int result = 0;
    bool pending = false;  // the previous page is in the engine, its result not yet collected
    u32 p = 0;
    for (; p < pages && result == 0; ++p) {
      const u32 words = r_.m_bb_mgr_p->NumWordsProgPerPageGet(b, p);
      if (words != r_.m_PageSize) r_.Fail(553, __LINE__, "ZV des not support  partial page yet\n");
      BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::common;
      u8* data[RirEdur::kSockets] = {};
      r_.m_bb_mgr_p->PageDataGet(b, p, mode, data, info_);
      std::optional<PseudoPage> pseudo;
      if (mode == BadBlockMgr::common && !data[0]) {
        // No data for the page: nothing goes to the devices, and its stream bytes are passed
        // over so that the pages after it get theirs. The page in the engine is collected
        // first: its bank's address set is the next page's.
        if (pending) {
          pending = false;
          result = Collect(b, p - 1, "Prog/Verify fail @ blk %d, page %d\n");
          if (result) break;
        }
        Advance();
        if (p + 1 < pages) Require(b, p + 1, "assert failed: nNumPages_MS > 0");
        continue;
      }
      if (mode == BadBlockMgr::common) {
        CheckStreamOrder(b, p, data[0]);
      } else if (mode == BadBlockMgr::per_socket) {
        pseudo.emplace(r_, b, p);
        r_.m_bb_mgr_p->PageDataGet(b, p, mode, data, pseudo->info());
        // A page the scheme did not fill is refused before anything is programmed from it.
        if (!PseudoPageFilled(r_, pseudo->info())) r_.DestroyPseudoImagePageInfo(pseudo->info());
      } else {
        r_.Fail(553, __LINE__, "ZV: unknown data mode");
      }

      u32 record[5] = {};
      r_.GenerateDevAddr(dieBlocks, p, record);
      bus_.SM_SetNandAddr(record, bank_);

      if (pending) {
        pending = false;
        result = Collect(b, p - 1, "Prog/Verify fail @ blk %d, page %d\n");
        if (result) break;  // the host stopped the operation: page p is not started
      }

      bus_.SD_MassStorageWaitDone();
      if (!pseudo) {
        bus_.ZV_StartOp(op_, words - spare_, buffer_, true, reseek_, bank_);
        pending = true;
      } else {
        // A socket the scheme gives no data for sits the page out.
        if (const u32 sockets = r_.CheckDutlife(mode, data)) {
          const rir_edur_pages::PageSocketSet set(r_, sockets);
          result = PerSocketPage(b, p, dieBlocks, data, words);
        }
        r_.DestroyPseudoImagePageInfo(pseudo->info());
      }

      Advance();
      if (p + 1 < pages) Require(b, p + 1, "assert failed: nNumPages_MS > 0");
    }
    const u32 last = p - 1;
    if (pending) {
      const int r = Collect(b, last, "Final Prog/Verify fail @ blk %d, page %d\n");
      if (result == 0) result = r;
    }
    if (p == pages && result == 0) CheckLevels();
    bus_.SM_ResetSwitchMask();
    return result;
  }

  // A per-socket page: the sockets' own data through the bus, past the engine.
  int PerSocketPage(u32 b, u32 p, u32* dieBlocks, u8** data, u32 words) {
    int result = 0;
    bus_.SM_ResetSwitchMask();
    const u32 address = RirEdur::DeviceAddrCompute(b, p);
    if (op_ == AlgorithmTypes::DEV_OP_PROGRAM) {
      const u32 polls = r_.m_dev_parms_p->program_timeout.get();
      if (r_.BlkAddSet(RirEdur::CMD_PROGRAM, false, b, dieBlocks, p, polls, false)) {
        result = kZvAddressFailed;
      } else {
        r_.WritePerSocketData(data, words);
        r_.SendCommand(RirEdur::CMD_PROGRAM_CONFIRM);
        RirEdur::LoopWait(10);
        if (r_.BusyWait(static_cast<int>(polls), AlgorithmTypes::DEV_OP_PROGRAM,
                        static_cast<int>(address), true))
          result = opInfo_.failure;
      }
    } else if (op_ == AlgorithmTypes::DEV_OP_VERIFY) {
      if (r_.PageReadSetup(b, dieBlocks, p))
        result = kZvAddressFailed;
      else if (r_.PageVerifySet(b, p, data, words - spare_))
        result = opInfo_.failure;
    }
    bus_.SM_SetSwitchMask(2, 0);
    return result;
  }

  // A mode 0 page must be the window's bytes at the page's image offset: the stream carries
  // the image in that order.
  void CheckStreamOrder(u32 b, u32 p, const u8* page) {
    const u8* expected = WindowAt(info_, PageOffset(r_, b, p), r_.m_PageBytes);
    if (page && page == expected) return;
    fc_printf("This special BBM might can't run with ZV\n");
    r_.Fail(553, __LINE__, "buf_p != data_pp[0]");
  }

  // The engine's result of page p of block b; failing sockets go to the host.
  int Collect(u32 b, u32 p, const char* text) {
    u16 sockets = bus_.SM_VerData_GetResult();
    if (sockets && op_ == AlgorithmTypes::DEV_OP_VERIFY)
      sockets = r_.ProcessVerifyBitFail(b, p, sockets, nullptr);
    if (!sockets) return 0;
    fc_printf(text, b, p);
    sockets = RirEdur::ReportableSockets(sockets);
    if (!sockets) return 0;
    const u32 address = RirEdur::DeviceAddrCompute(b, p);
    theLM_Phapi.SocketFailStatusSet(op_, static_cast<u8>(sockets), address);
    if (!r_.Host()->SocketFail(op_, sockets, address, 0)) return opInfo_.failure;
    return 0;
  }

  // Asks for the stream bytes of page p of block b, loading what the buffer lacks.
  void Require(u32 b, u32 p, const char* assertText) {
    cursorBlock_ = b;
    cursorPage_ = p;
    requested_ = true;
    required_ += r_.m_PageBytes;
    if (required_ <= fill_) return;
    const u64 n = (required_ - fill_ + kUnit - 1) / kUnit;
    if (n == 0) r_.Fail(32, __LINE__, assertText);
    bus_.SD_MassStorageWaitDone();
    bus_.SD_MassStorageLoad(static_cast<int>(n));
    fill_ += kUnit * n;
    units_ += static_cast<u32>(n);
  }

  // The page at the cursor has been used: on to the next one.
  void Advance() {
    buffer_ = (buffer_ + r_.m_PageBytes) % NANDHardwareAPI::kZVBramSize;
    bank_ = !bank_;
    requested_ = false;
    if (++cursorPage_ == r_.m_PagesPerBlock) {
      cursorPage_ = 0;
      ++cursorBlock_;
    }
  }

  void CheckLevels() {
    if (fill_ != required_)
      r_.Fail(32, __LINE__, "assert failed: nFillLevel_MassStorage == nRequiredFillLevel_MS");
  }

  // The rest of block b's pages through the stream from the cursor on, without device access;
  // with `copy` each page goes into the window, so that the host sees the whole image.
  void PassBlock(u32 b, bool copy) {
    if (cursorBlock_ != b) {
      cursorBlock_ = b;
      cursorPage_ = 0;
      requested_ = false;
    }
    while (cursorBlock_ == b) {
      if (!requested_)
        Require(b, cursorPage_,
                copy ? "assert failed: nNumPages_MS>0" : "assert failed: nNumPages_MS > 0");
      if (copy) {
        u8* dst = WindowAt(info_, PageOffset(r_, b, cursorPage_), r_.m_PageBytes);
        if (!dst) r_.Fail(40, __LINE__, nullptr);
        bus_.SD_MassStorageWaitDone();
        bus_.ZV_CopyBRAMBuffer(dst, r_.m_PageBytes, buffer_, true);
      }
      Advance();
    }
    CheckLevels();
  }

  RirEdur& r_;
  NANDHardwareAPI& bus_;
  ImagePageInfo& info_;
  DEV_OP_E op_;
  const ZvOpInfo& opInfo_;
  u64 position_ = 0;
  bool reseek_ = false;
  u64 fill_ = 0;
  u64 required_ = 0;
  u32 buffer_ = 0;
  bool bank_ = false;
  u32 units_ = 0;
  u32 spare_ = 0;
  u32 cursorBlock_ = 0;
  u32 cursorPage_ = 0;
  bool requested_ = false;  // the cursor page's bytes are already asked for
};

}  // namespace

int RirEdur::PV_ZV(ImagePageInfo& info, AlgorithmTypes::DEV_OP_E op) {
  const ZvOpInfo* opInfo = OpInfo(op);
  if (!opInfo) Fail(552, __LINE__, "PV_ZV: unsupported operation");
  return ZvRun(*this, info, op, *opInfo).Run();
}

int RirEdur::ZV_Seek(u64 position, int& fill, int& required, int& reserved, u32& bufferAddress) {
  NANDHardwareAPI& bus = *m_nand_api_p;
  bus.SD_MassStorageWaitDone();
  u64 current = 0;
  u32 state = 0;
  const u32 answer = Host()->SpeedUpControl(1, &current, &state);
  if (answer != 0 || state != 1) Fail(552, __LINE__, nullptr);
  if (current != position) {
    fc_printf("RirEdur::PV_ZV: runnning Seek\n");
    u64 to = position;
    if (Host()->SpeedUpControl(3, &to, nullptr) != 0) Fail(689, __LINE__, nullptr);
  }
  // The unit loads on from the start of the bank after the current one.
  fill = static_cast<int>(kBankSize);
  if (bus.ZV_MassStorageGetCurrentBRAMBuffer() == 1) fill += static_cast<int>(kBankSize);
  required = fill;
  reserved = 0;
  bufferAddress = static_cast<u32>(fill);
  bus.SD_MassStorageWaitDone();
  bus.ZV_MassStorageSetAddrWrapMode(1);
  bus.ZV_MassStorageSetBRAMAddr(static_cast<u32>(fill));
  return 1;
}

void RirEdur::CreatePseudoImagePageInfo(ImagePageInfo& info, int block, int page) {
  u8* buf = static_cast<u8*>(Host()->MemAlloc(m_PageBytes));
  const u64 offset = PageOffset(*this, static_cast<u32>(block), static_cast<u32>(page));
  if (!buf) {
    fc_printf("blk_idx = #%d page_idx = #%d i = 0x%X\n", block, page, static_cast<u32>(offset));
    Fail(32, __LINE__, "assert failed: impi.beg_data_p != NULL");
  }
  std::memset(buf, kSentinel, m_PageBytes);
  info = ImagePageInfo{};
  info.SetWindow(buf, m_PageBytes);
  info.SetImageOffset(offset);
  info.firstBlock = static_cast<u32>(block);
  info.blockCount = 1;
  info.hostFlag0 = 0;
  info.hostFlag1 = 1;
  info.hostFlag2 = 1;
  info.hostWord0 = 1;
  info.hostWord1 = 0;
  info.imageKind = 1;
  info.streamPos = offset;
}

void RirEdur::DestroyPseudoImagePageInfo(ImagePageInfo& info) {
  if (!info.data) return;
  const bool filled = PseudoPageFilled(*this, info);
  Host()->MemFree(info.data);
  info.data = nullptr;
  info.dataEnd = nullptr;
  if (!filled) Fail(552, __LINE__, "ZV not compatible with this BBM\n");
}
