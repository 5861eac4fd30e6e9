/*
 * Drives the programmer's control registers through addresses the host's FlashProgAPI supplies,
 * and keeps module-wide services beside them. LMRegisterAPI stores the host and runs Initialize,
 * which maps the registers, works out the controller board type and then runs the registered
 * callbacks. The free wrappers at the end initialise on demand and forward to theLM_Phapi or to
 * the host. Errors go through ExceptionThrow to the host first and then to the debug output. The
 * buffer pool, callback table and allocation records live at file level, so they are shared by the
 * whole process until ResetModuleState clears them.
 */
#include "hw/lm_phapi.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/ose/ose.h"

bool LM_Phapi::m_initialized = false;
FlashProgAPI* LM_Phapi::m_flashapi_p = nullptr;
BadBlockMgr* LM_Phapi::m_BBMgr_p = nullptr;
TravokAlgorithm* LM_Phapi::m_TravokAlg_p = nullptr;

LM_Phapi theLM_Phapi;

namespace {

// The aligned buffer pool: a stack of up to 13 live elements between 14 boundaries.
alignas(64) unsigned char g_pool[LM_Phapi::kPoolSize];
// g_bounds[g_in_use] is the first free byte of the pool. Entries above that index are stale and
// get rewritten by the next AlignedBufGet.
unsigned char* g_bounds[LM_Phapi::kPoolBoundaries];
int g_in_use = 0;

void (*g_callbacks[LM_Phapi::kMaxCallbacks])() = {};
int g_callback_count = 0;

struct MallocInfo {
  void* p;
  int line;
  char file[101];
};
// A heap array of owned records in the order they were added. RemoveMallocInfo leaves its size
// alone, so after a removal it can have more slots than g_malloc_info_count says.
MallocInfo** g_malloc_info = nullptr;
int g_malloc_info_count = 0;

// While no host is registered, Initialize returns without setting the flag, so each wrapper call
// tries again until LMRegisterAPI has supplied one.
void init_if_needed() {
  if (!LM_Phapi::m_initialized) theLM_Phapi.Initialize();
}

}  // namespace

LM_Phapi::LM_Phapi() = default;

// ---- set-up and registration ------------------------------------------------------------------

void LM_Phapi::LMRegisterAPI(FlashProgAPI* api) {
  if (!api) return;
  m_flashapi_p = api;
  // A later registration swaps the host pointer but does not map the registers again. That takes a
  // ResetModuleState first, or a direct call of Initialize.
  if (!m_initialized) theLM_Phapi.Initialize();
}

void LM_Phapi::RegisterAPI(BadBlockMgr* mgr) { m_BBMgr_p = mgr; }

void LM_Phapi::InitCallbackSet(void (*callback)()) {
  if (g_callback_count >= kMaxCallbacks) {
    ose::dbg_printf("LM_Phapi::InitCallbackSet: Max exceeded\n");
    return;
  }
  // A callback added after Initialize has run waits for the next Initialize; it is not called at
  // once.
  g_callbacks[g_callback_count++] = callback;
}

void LM_Phapi::Initialize() {
  FlashProgAPI* api = m_flashapi_p;
  if (!api) return;  // nothing to read the programmer's settings from yet

  m_ctrl_reg_p = hw::RegPtr<u16>(api->HwAddressGet(6));
  m_mode_reg_p = hw::RegPtr<u16>(api->HwAddressGet(5));
  m_nand_cfg_p = hw::RegPtr<u16>(api->HwAddressGet(26));
  m_fpga_ver_p = hw::RegPtr<u16>(api->HwAddressGet(12));
  m_osc_ctrl_p = hw::RegPtr<u32>(api->HwAddressGet(8));
  m_osc_freq_p = hw::RegPtr<u32>(api->HwAddressGet(21));
  // The scope register is not looked up through the host. It sits at offset 0x0C of the 64 KB
  // block that holds the control register, so the low 16 address bits are replaced.
  m_scope_reg_p = hw::RegPtr<u16>((m_ctrl_reg_p.addr() & ~0xFFFFu) + 0x0C);
  m_single_base = api->SingleBaseGet();
  m_gang_base = api->GangBaseGet();
  m_info3 = api->InfoWord3Get();
  m_info4 = api->InfoWord4Get();

  // The controller board type: which chip select the FPGA window 0xFA4xxxxx sits on.
  const u32 immr = hw::mfspr(638) & 0xFFFF0000u;
  const u32 br0 = *hw::RegPtr<u32>(immr + 0x100);
  const u32 or0 = *hw::RegPtr<u32>(immr + 0x104);
  const u32 br3 = *hw::RegPtr<u32>(immr + 0x118);
  const u32 or3 = *hw::RegPtr<u32>(immr + 0x11C);
  auto in_fpga_range = [](u32 br) { return br >= 0xFA400000u && br <= 0xFA4FFFFFu; };
  // Chip select 3 is tested before 0, so it wins if both fall in the window. The wait states found
  // in bits 4-7 of the matching option register are kept, so that SetFPGAAccessWS(-1) can put them
  // back.
  if (in_fpga_range(br3)) {
    m_board_type = 1;
    m_saved_ws = static_cast<int>((or3 >> 4) & 0xF);
  } else if (in_fpga_range(br0)) {
    m_board_type = 2;
    m_saved_ws = static_cast<int>((or0 >> 4) & 0xF);
  } else {
    m_board_type = 0;
    ExceptionThrow(37, __LINE__, kLM_PhapiFile, "unable to determine Controller Board type");
    return;
  }

  u32 dbg = 0;
  // The flag needs both a successful lookup and a nonzero value, so a missing parameter leaves
  // debug text on the debug output.
  m_debug_to_log = api->ParamValueGet("Debug Messages in Eventlog", &dbg) && dbg != 0;

  SocketFailStatusClear();
  // Set before the callbacks run: a callback that uses one of the free wrappers would otherwise
  // enter Initialize again. The unknown-board exit above leaves it false, so initialisation is
  // retried.
  m_initialized = true;

  for (int i = 0; i < g_callback_count; ++i) {
    ose::dbg_printf("LM_Phapi: InitializeCallBack_%i\n", i);
    g_callbacks[i]();
  }
}

// ---- sockets and modes --------------------------------------------------------------------------

u16 LM_Phapi::ActiveDUTMaskGet() { return static_cast<u16>((*m_ctrl_reg_p >> 12) & 0xF); }

// Sockets are numbered in the opposite direction to DUTs, so the four bits are mirrored. DUT mask
// 0b0001 gives socket mask 0b1000, and 0b0011 gives 0b1100.
u16 LM_Phapi::ActiveSocketMaskGet() {
  const u16 dut = ActiveDUTMaskGet();
  u16 sock = 0;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    if (dut & (1u << s)) sock |= static_cast<u16>(1u << (3 - s));
  return sock;
}

u16 LM_Phapi::ActiveReadDUTGet(u16* n) {
  const u16 ctrl = *m_ctrl_reg_p;
  // The two-bit field holds the DUT number less one, so *n is 1 to 4. The return value is the
  // single-socket mode bit, not the DUT.
  if (n) *n = static_cast<u16>(((ctrl >> 8) & 0x3) + 1);
  return (*m_mode_reg_p & 0x0200) ? 1 : 0;
}

u16 LM_Phapi::ActiveReadSocketGet(u16* n) {
  u16 dut = 0;
  const u16 single = ActiveReadDUTGet(&dut);
  // The same mirroring for a number instead of a mask: DUT 1 is socket 4, DUT 4 is socket 1.
  if (n) *n = static_cast<u16>(5 - dut);
  return single;
}

void LM_Phapi::SetGangSktMode(u16 mask) {
  // The mask has to fit the four-bit field in bits 12-15; 5 is stored as 0x5000. The read DUT
  // field in bits 8-9 is left as it was.
  if (mask >= 16) {
    ExceptionThrow(39, __LINE__, kLM_PhapiFile, nullptr);
    return;
  }
  *m_mode_reg_p &= static_cast<u16>(~0x0200);
  *m_ctrl_reg_p = static_cast<u16>((*m_ctrl_reg_p & 0x0FFF) | (mask << 12));
}

void LM_Phapi::SetSingleSktMode(u16 n) {
  if (n >= 5) {
    ExceptionThrow(39, __LINE__, kLM_PhapiFile, nullptr);
    return;
  }
  *m_mode_reg_p |= 0x0200;
  u16 ctrl = static_cast<u16>(*m_ctrl_reg_p & ~0xF300);  // read DUT field and DUT mask cleared
  // For n = 3 this adds 0x0200 (read DUT field 2) and 0x4000 (DUT mask bit 2). With n = 0 single
  // mode is still entered, but the DUT mask stays empty.
  if (n >= 1) ctrl = static_cast<u16>(ctrl | ((n - 1) << 8) | (1u << (12 + n - 1)));
  *m_ctrl_reg_p = ctrl;
}

void LM_Phapi::SetGNGWSBit(bool on) {
  if (on) *m_mode_reg_p |= 0x0080;
  else *m_mode_reg_p &= static_cast<u16>(~0x0080);
}

void LM_Phapi::EnableHWByteSwap(bool on) {
  if (on) *m_ctrl_reg_p |= 0x0800;
  else *m_ctrl_reg_p &= static_cast<u16>(~0x0800);
}

void LM_Phapi::SetNandLegacyMode(bool on) {
  if (on) *m_nand_cfg_p |= 0x0010;
  else *m_nand_cfg_p &= static_cast<u16>(~0x0010);
}

void LM_Phapi::ScopePinSet(bool on) {
  if (on) *m_scope_reg_p |= 0x0080;
  else *m_scope_reg_p &= static_cast<u16>(~0x0080);
}

void LM_Phapi::EnableAddressShift(bool on) {
  // With the hardware byte swap on, the sense of the shift bit is inverted.
  const bool swap = (*m_ctrl_reg_p & 0x0800) != 0;
  // The swap bit is sampled now, so a later EnableHWByteSwap does not correct the shift bit; call
  // this again after changing the swap. Shift on with swap off sets the bit, shift on with swap on
  // clears it.
  if (on != swap) *m_nand_cfg_p |= 0x0002;
  else *m_nand_cfg_p &= static_cast<u16>(~0x0002);
}

void LM_Phapi::Set32BitAddressShift(int mode) {
  // Bits 0x0400 and 0x0002 exclude each other, so both are dropped first. A mode other than 0 or 1
  // leaves both clear. Bit 0x0002 is also the one EnableAddressShift writes, so the later of the
  // two calls decides it.
  u16 cfg = static_cast<u16>(*m_nand_cfg_p & ~0x0402);
  if (mode == 1) cfg |= 0x0400;
  else if (mode == 0) cfg |= 0x0002;
  *m_nand_cfg_p = cfg;
}

void LM_Phapi::OSC_Control_A31(bool on, AlgorithmTypes::OSC_FREQ_E freq) {
  // The frequency is in place before mode bit 0x1000 is set, and switching off runs in reverse,
  // clearing that bit before bit 31 of the control register goes back up.
  if (on) {
    *m_osc_ctrl_p &= ~0x80000000u;
    *m_osc_freq_p = (*m_osc_freq_p & ~0x00FF0000u) | ((static_cast<u32>(freq) & 0xFF) << 16);
    *m_mode_reg_p |= 0x1000;
  } else {
    *m_mode_reg_p &= static_cast<u16>(~0x1000);
    *m_osc_ctrl_p |= 0x80000000u;
  }
}

u16 LM_Phapi::FPGAVerGet() { return *m_fpga_ver_p; }

// Picks the option register of the chip select that Initialize matched: 0x11C for board type 1,
// otherwise 0x104. SetFPGAAccessWS rejects type 0 before it gets here.
hw::RegPtr<u32> LM_Phapi::FpgaOptionReg() {
  const u32 immr = hw::mfspr(638) & 0xFFFF0000u;
  return hw::RegPtr<u32>(immr + (m_board_type == 1 ? 0x11C : 0x104));
}

void LM_Phapi::SetFPGAAccessWS(int ws) {
  if (m_board_type == 0) {
    ExceptionThrow(37, __LINE__, kLM_PhapiFile, "unknown Controller Board type");
    return;
  }
  // -1 stands for the value saved by Initialize. The result must fit bits 4-7; 8 wait states are
  // written as 0x80.
  if (ws == -1) ws = m_saved_ws;
  if (ws < 0 || ws > 15) {
    ExceptionThrow(39, __LINE__, kLM_PhapiFile, nullptr);
    return;
  }
  hw::RegPtr<u32> opt = FpgaOptionReg();
  u32 v = (*opt & ~0xF0u) | (static_cast<u32>(ws) << 4);
  if (m_board_type == 1 && (v & 0x8000u)) {
    ose::dbg_printf("LM_Phapi::SetFPGAAccessWS: patching mem controller setup\n");
    v &= ~0x8000u;
  }
  *opt = v;
}

// ---- failure record -----------------------------------------------------------------------------

void LM_Phapi::SocketFailStatusSet(AlgorithmTypes::DEV_OP_E op, u8 mask, u64 address) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    // Mask bits above the fourth are ignored, and a new failure overwrites the one already held
    // for that socket.
    if (mask & (1u << s)) {
      m_fail[s].op = op;
      m_fail[s].address = address;
    }
  }
}

void LM_Phapi::SocketFailStatusGet(int dut, AlgorithmTypes::DEV_OP_E& op, u64& address) {
  if (dut < 0) {
    ExceptionThrow(32, __LINE__, kLM_PhapiFile, "assert failed: nDUT>=0");
    return;
  }
  if (dut >= MAX_SOCKET_NUM) {
    ExceptionThrow(32, __LINE__, kLM_PhapiFile, "assert failed: nDUT<MAX_SOCKET_NUM");
    return;
  }
  op = m_fail[dut].op;
  address = m_fail[dut].address;
}

void LM_Phapi::SocketFailStatusClear() {
  for (auto& f : m_fail) {
    f.op = AlgorithmTypes::DEV_OP_NONE;
    f.spare = 0;
    f.address = 0;
  }
}

// ---- aligned buffer pool ------------------------------------------------------------------------

void* LM_Phapi::AlignedBufGet(u32 size) {
  // The first boundary is set again whenever the pool is empty, which is why ResetModuleState
  // needs to zero just the element count.
  if (g_in_use == 0) g_bounds[0] = g_pool;
  if (g_in_use >= kPoolBoundaries - 1) {
    ExceptionThrow(31, __LINE__, kLM_PhapiFile, "too many elements allocated");
    return nullptr;  // refused: nothing handed out
  }
  // The sum is 64 bits wide so that a size near the top of u32 cannot wrap to a small one. Sizes
  // round up to multiples of 4: 5 takes 8 bytes, and 0 takes 4, so that elements keep distinct
  // addresses.
  const u64 want = size == 0 ? 1 : size;
  const u64 rounded = (want + 3) & ~u64{3};
  unsigned char* cur = g_bounds[g_in_use];
  if (rounded > static_cast<u64>(g_pool + kPoolSize - cur)) {
    char text[64];
    std::snprintf(text, sizeof text, "unable to alloc %d bytes", static_cast<int>(size));
    ExceptionThrow(31, __LINE__, kLM_PhapiFile, text);
    return nullptr;
  }
  g_bounds[g_in_use + 1] = cur + rounded;
  ++g_in_use;
  return cur;
}

// Elements must be released in the reverse order of AlignedBufGet, because the last boundary is
// dropped whichever pointer is passed. A call on an empty pool does nothing.
void LM_Phapi::AlignedBufFree(void*) {
  // Releases the most recent element; the pointer is not examined.
  if (g_in_use > 0) --g_in_use;
}

int LM_Phapi::AlignedBufInUse() { return g_in_use; }

// ---- allocation records -------------------------------------------------------------------------

void LM_Phapi::AddMallocInfo(void* p, int line, const char* file) {
  auto* rec = new MallocInfo{p, line, {}};
  // The name is copied and cut to 100 characters, so the record does not depend on the caller's
  // string staying alive.
  std::snprintf(rec->file, sizeof rec->file, "%s", file ? file : "");
  // The array grows by exactly one slot per call, sized from the live count, so the cost of adding
  // rises with the number of records.
  auto** grown = new MallocInfo*[g_malloc_info_count + 1];
  for (int i = 0; i < g_malloc_info_count; ++i) grown[i] = g_malloc_info[i];
  grown[g_malloc_info_count] = rec;
  delete[] g_malloc_info;
  g_malloc_info = grown;
  ++g_malloc_info_count;
}

void LM_Phapi::RemoveMallocInfo(void* p) {
  int found = -1;
  for (int i = 0; i < g_malloc_info_count; ++i) {
    if (g_malloc_info[i]->p == p) {
      found = i;
      break;
    }
  }
  // An unknown pointer is ignored. If one pointer was recorded twice, the older record goes first.
  if (found < 0) return;
  MallocInfo* rec = g_malloc_info[found];
  int pos = -1;
  for (int i = 0; i < g_malloc_info_count; ++i)
    if (g_malloc_info[i] == rec) pos = i;
  if (pos < 0) {
    ose::dbg_printf("DynPtrArray::Remove: element not in list\n");
    return;
  }
  for (int i = pos; i + 1 < g_malloc_info_count; ++i) g_malloc_info[i] = g_malloc_info[i + 1];
  --g_malloc_info_count;
  delete rec;
}

void LM_Phapi::DumpMallocInfo() {
  ose::dbg_printf("DumpMallocInfo:\n");
  for (int i = 0; i < g_malloc_info_count; ++i) {
    const MallocInfo* r = g_malloc_info[i];
    ose::dbg_printf("MALLOC: p=0x%" PRIXPTR ", %s line %d\n", reinterpret_cast<uintptr_t>(r->p),
                    r->file, r->line);
  }
}

int LM_Phapi::MallocInfoCount() { return g_malloc_info_count; }

// ---- errors, log and time -----------------------------------------------------------------------

void LM_Phapi::ExceptionThrow(u32 error, u16 line, const char* file, const char* text) {
  // The host hears of the error first; the debug line follows only if ErrorRaise returns. Callers
  // here return straight after this call, so they also work with a host that does not throw.
  if (m_flashapi_p) m_flashapi_p->ErrorRaise(error, line, file, text);
  if (text) ose::dbg_printf("Error at %s line %d: %s\n", file ? file : "", line, text);
  else ose::dbg_printf("Error at %s line %d\n", file ? file : "", line);
}

void LM_Phapi::Post2EvtLog(const char* text) {
  if (!text) return;
  // Line feeds and carriage returns both end a line; runs of them are skipped.
  std::string copy(text);
  std::size_t i = 0;
  while (i < copy.size()) {
    std::size_t end = copy.find_first_of("\r\n", i);
    if (end == std::string::npos) end = copy.size();
    // Long lines are cut into pieces of at most 85 characters: 200 characters give entries of 85,
    // 85 and 30.
    for (std::size_t pos = i; pos < end; pos += 85) {
      std::string chunk = copy.substr(pos, std::min<std::size_t>(85, end - pos));
      if (m_flashapi_p) m_flashapi_p->LogWrite(chunk.c_str());
      else ose::dbg_printf("%s\n", chunk.c_str());
    }
    i = copy.find_first_not_of("\r\n", end);
    if (i == std::string::npos) break;
  }
}

void LM_Phapi::fc_vprintf(const char* format, va_list ap) {
  // One static buffer serves all calls, and formatted text beyond 999 characters is cut. Longer
  // text has to go to fc_puts directly.
  static char buf[1000];
  std::vsnprintf(buf, sizeof buf, format, ap);
  fc_puts(buf);
}

void LM_Phapi::fc_puts(const char* text) {
  if (m_initialized && theLM_Phapi.m_debug_to_log) theLM_Phapi.Post2EvtLog(text);
  else ose::dbg_puts(text);
}

void LM_Phapi::fc_printf(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  fc_vprintf(format, ap);
  va_end(ap);
}

u32 LM_Phapi::ClockMS() {
  const u32 now = ose::usec_clock();
  // The 32-bit microsecond count wraps after 4294967 whole milliseconds, which are added to the
  // offset. A last reading of 4294967000 followed by 500 returns 0 + 4294967. A wrap shows up just
  // as a smaller reading, so calls must come less than about 71 minutes apart.
  if (now < m_last_usec) m_clock_offset += 4294967u;  // the microsecond clock wrapped
  m_last_usec = now;
  return now / 1000 + m_clock_offset;
}

void LM_Phapi::ResetModuleState() {
  m_initialized = false;
  m_flashapi_p = nullptr;
  m_BBMgr_p = nullptr;
  m_TravokAlg_p = nullptr;
  // Assigning a fresh object restores the member defaults, including 8 saved wait states, board
  // type 0 and the clock offset. Pool objects are not destroyed, so pointers into the pool must
  // not be used after this.
  theLM_Phapi = LM_Phapi();
  g_in_use = 0;
  g_callback_count = 0;
  for (int i = 0; i < g_malloc_info_count; ++i) delete g_malloc_info[i];
  delete[] g_malloc_info;
  g_malloc_info = nullptr;
  g_malloc_info_count = 0;
}

// ---- free wrappers ------------------------------------------------------------------------------

void ExcErrorMsg(u32 error, u32 line, const char* file, const char* text) {
  init_if_needed();
  // ErrorRaise may leave by throwing. If it returns, or there is no host, the function still has
  // to end in abort because it is declared noreturn.
  if (LM_Phapi::m_flashapi_p)
    LM_Phapi::m_flashapi_p->ErrorRaise(error, line, file, text);
  // No host to raise the error toward: the module cannot go on.
  ose::dbg_printf("Error at %s line %u: %s\n", file ? file : "", line, text ? text : "");
  std::abort();
}

u32 SysEvtChk() {
  init_if_needed();
  return LM_Phapi::m_flashapi_p ? LM_Phapi::m_flashapi_p->AbortCheck() : 0;
}

u16 ActiveDUTMaskGet() {
  init_if_needed();
  return theLM_Phapi.ActiveDUTMaskGet();
}
u16 ActiveSocketMaskGet() {
  init_if_needed();
  return theLM_Phapi.ActiveSocketMaskGet();
}
u16 ActiveReadDUTGet(u16* n) {
  init_if_needed();
  return theLM_Phapi.ActiveReadDUTGet(n);
}
void ScopePinSet(bool on) {
  init_if_needed();
  theLM_Phapi.ScopePinSet(on);
}
u32 SingleSktBaseAddrGet() {
  init_if_needed();
  return theLM_Phapi.SingleSktBaseAddrGet();
}
u32 GangSktBaseAddrGet() {
  init_if_needed();
  return theLM_Phapi.GangSktBaseAddrGet();
}

void fc_printf(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  LM_Phapi::fc_vprintf(format, ap);
  va_end(ap);
}
