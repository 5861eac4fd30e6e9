// LM_Phapi: the algorithm's view of the programmer hardware that is not the NAND bus itself.
//
// Socket selection (gang or single socket), byte swap and address shift, the memory-controller
// wait states for FPGA access, the per-socket failure record, the aligned buffer pool the large
// objects are carved from, error and event-log helpers and a millisecond clock. There is one
// instance, theLM_Phapi; the free wrappers initialise it on first use.
#pragma once

#include <cstdarg>

#include "hostif/algorithm_types.h"
#include "hostif/prog_api.h"
#include "hw/reg.h"

class BadBlockMgr;
class TravokAlgorithm;

// Source file name that LM_Phapi's errors carry.
inline constexpr const char* kLM_PhapiFile = "..\\LM_Phapi";

class LM_Phapi {
 public:
  static constexpr int MAX_SOCKET_NUM = 4;
  static constexpr u32 kPoolSize = 131072;
  static constexpr int kPoolBoundaries = 14;
  static constexpr int kMaxCallbacks = 10;

  LM_Phapi();

  // ---- set-up and registration ----
  static bool m_initialized;
  static FlashProgAPI* m_flashapi_p;
  static BadBlockMgr* m_BBMgr_p;
  static TravokAlgorithm* m_TravokAlg_p;

  static void LMRegisterAPI(FlashProgAPI* api);
  static void RegisterAPI(BadBlockMgr* mgr);
  static void InitCallbackSet(void (*callback)());
  void Initialize();

  // ---- sockets and modes ----
  u16 ActiveDUTMaskGet();
  u16 ActiveSocketMaskGet();
  u16 ActiveReadDUTGet(u16* n);
  u16 ActiveReadSocketGet(u16* n);
  void SetGangSktMode(u16 mask);
  void SetSingleSktMode(u16 n);
  void SetGNGWSBit(bool on);
  void EnableHWByteSwap(bool on);
  void SetNandLegacyMode(bool on);
  void ScopePinSet(bool on);
  void EnableAddressShift(bool on);
  void Set32BitAddressShift(int mode);
  void OSC_Control_A31(bool on, AlgorithmTypes::OSC_FREQ_E freq);
  u16 FPGAVerGet();
  u32 SingleSktBaseAddrGet() const { return m_single_base; }
  u32 GangSktBaseAddrGet() const { return m_gang_base; }
  void SetFPGAAccessWS(int ws);

  // ---- failure record ----
  void SocketFailStatusSet(AlgorithmTypes::DEV_OP_E op, u8 mask, u64 address);
  void SocketFailStatusGet(int dut, AlgorithmTypes::DEV_OP_E& op, u64& address);
  void SocketFailStatusClear();

  // ---- memory ----
  static void* AlignedBufGet(u32 size);
  static void AlignedBufFree(void* p);
  static int AlignedBufInUse();
  static void AddMallocInfo(void* p, int line, const char* file);
  static void RemoveMallocInfo(void* p);
  static void DumpMallocInfo();
  static int MallocInfoCount();

  // ---- errors, log and time ----
  static void ExceptionThrow(u32 error, u16 line, const char* file, const char* text);
  void Post2EvtLog(const char* text);
  static void fc_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
  static void fc_vprintf(const char* format, va_list ap);
  // Text as it stands, of any length, to where fc_printf writes.
  static void fc_puts(const char* text);
  u32 ClockMS();

  // Returns all module-wide state (statics, pool, records, callbacks) to its state at
  // load, for drivers that run several jobs in one process.
  static void ResetModuleState();

  // ---- instance members ----
  int m_saved_ws = 8;
  u32 m_board_type = 0;
  hw::RegPtr<u16> m_ctrl_reg_p;
  hw::RegPtr<u16> m_mode_reg_p;
  hw::RegPtr<u32> m_osc_ctrl_p;
  hw::RegPtr<u32> m_osc_freq_p;
  hw::RegPtr<u16> m_nand_cfg_p;
  hw::RegPtr<u16> m_fpga_ver_p;
  hw::RegPtr<u16> m_scope_reg_p;
  u32 m_single_base = 0;
  u32 m_gang_base = 0;
  u32 m_info3 = 0;
  u32 m_info4 = 0;
  bool m_debug_to_log = false;
  struct FailRecord {
    AlgorithmTypes::DEV_OP_E op;
    u32 spare;
    u64 address;
  } m_fail[MAX_SOCKET_NUM] = {};

 private:
  hw::RegPtr<u32> FpgaOptionReg();
  u32 m_last_usec = 0;
  u32 m_clock_offset = 0;
};

extern LM_Phapi theLM_Phapi;

// Free wrappers: initialise theLM_Phapi when needed, then call the member.
[[noreturn]] void ExcErrorMsg(u32 error, u32 line, const char* file, const char* text);
u32 SysEvtChk();
u16 ActiveDUTMaskGet();
u16 ActiveSocketMaskGet();
// The read DUT (1-4) in *n; returns 1 in single-socket mode.
u16 ActiveReadDUTGet(u16* n);
void ScopePinSet(bool on);
u32 SingleSktBaseAddrGet();
u32 GangSktBaseAddrGet();
void fc_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
