// NANDHardwareAPI: the NAND bus of the four sockets, driven through the programmer's FPGA.
//
// Chip enable, ALE and CLE lines; command, address and data cycles; data compares with per-socket
// result flags (bit s of a flag word: socket s differs); and, on the accelerated FPGAs, the
// speed-up engine (a state machine with block RAM that programs or compares a whole page per
// start and counts bit errors) and the mass-storage unit that streams the image into the block
// RAM of the ZV FPGA.
//
// Buffers handed to the 16-bit operations hold bus words as the controller stores them: most
// significant byte first. 32-bit block-RAM words are big-endian in the same way.
#pragma once

#include <vector>

#include "hostif/algorithm_types.h"
#include "hostif/prog_api.h"
#include "hostif/types.h"
#include "hw/reg.h"

// Parameters of the speed-up engine for one device (filled by the algorithm).
struct NAND_API_PARMS {
  u32 PageSize;         // main + spare, in bus words
  u32 NumAddrBytes;     // address cycles of a page access
  u32 DataWidth;        // 8 or 16
  u32 WaitStates;       // engine bus wait states
  u32 TwoByteReadCmd;   // 1: reads are 0x00, address, 0x30 (large page)
  u32 uSdelayBusyPoll;  // delay before the first busy poll, microseconds
};

// The bit of a pin in the FPGA's address-pin registers: 1 << (pin - 160) for pins 160 to 191,
// 0 for every other pin.
u32 GetAdxRegValue(PIN_NAME_E pin);

// Source file name that NANDHardwareAPI's errors carry.
inline constexpr const char* kNandHwApiFile = "..\\NANDHardwareAPI";

class NANDHardwareAPI {
 public:
  // FPGA versions with a meaning of their own.
  static constexpr u16 kFpgaNandx16Tsop = 0xF019;
  static constexpr u16 kFpgaAccel0 = 0xF110;
  static constexpr u16 kFpgaAccel1 = 0xF111;
  static constexpr u16 kFpgaAccelBitErr = 0xF116;
  static constexpr u16 kFpgaZV = 0xF112;
  static constexpr u16 kFpgaZVBitErr = 0xF117;

  // Engine control/status bits (register B + 0x80).
  static constexpr u32 SM_BUSY = 0x1;
  static constexpr u32 SM_DUT_TIMEOUT_MASK = 0xF0;
  static constexpr u32 SM_START_PROG = 0x100;
  static constexpr u32 SM_START_VERIFY_INTERLEAVED = 0x200;
  static constexpr u32 SM_START_VERIFY = 0x400;
  static constexpr u32 SM_RESET = 0x10000;
  static constexpr u32 SM_DATA_INPUT_SEL = 0x20000;
  // Mass-storage control bits (0xFA800218).
  static constexpr u32 MS_BUSY = 1u << 10;
  static constexpr u32 MS_ERROR_MASK = 7u << 11;
  static constexpr u32 MS_BUFFER_SEL = 1u << 14;
  static constexpr u32 MS_START = 1u << 17;
  static constexpr u32 MS_ADDR_WRAP = 1u << 23;
  static constexpr u32 MS_PAGES_SHIFT = 24;
  static constexpr u32 MS_PAGES_MASK = 0x3Fu << 24;
  static constexpr u32 MS_BRAM_MUX = 1u << 31;
  // Fixed addresses.
  static constexpr u32 kMassStorageCtrlAddr = 0xFA800218u;
  static constexpr u32 kMassStorageExtraAddr = 0xFA800224u;
  static constexpr u32 kCounterAddr = 0xFA20099Cu;
  // Block RAM of the ZV FPGA: 0x4800 bytes, addressed modulo its size.
  static constexpr u32 kZVBramSize = 0x4800;

  // ---- life cycle ----
  // Memory from the LM_Phapi aligned pool; null when the pool refuses.
  static NANDHardwareAPI* CreateObj();
  // Destructor, then the pool element back.
  void DeleteObj();
  NANDHardwareAPI();
  // Restores the hardware defaults; an error raised on the way is reported on the debug console
  // and goes no further.
  ~NANDHardwareAPI();
  NANDHardwareAPI(const NANDHardwareAPI&) = delete;
  NANDHardwareAPI& operator=(const NANDHardwareAPI&) = delete;

  // ---- queries ----
  bool SpeedUpInstalled() const { return m_speedup_installed; }
  // The most bytes of a page the engine takes from one block-RAM bank: the first bank ends
  // where the engine address sets start (B + 0x12000); the ZV FPGA's banks hold 9216 bytes.
  u32 SM_BankBytes() const { return m_bram_moved ? 0x2400 : 0x2000; }
  bool IsDUTSpecificCESupported() const;
  bool IsZVSupported() const;
  bool HasBitErrMemory() const { return m_biterr_memory; }
  // Bit-error counts of 8 bits per socket in the status register (else 4 bits).
  bool HasWideBitErrCounters() const { return m_biterr_memory; }
  u16 FPGAVersionGet() const { return m_fpga_ver; }
  u8 FPGARevisionGet() const { return m_fpga_rev; }
  u8 ZVRevisionGet() const { return m_zv_rev; }
  u8 ErrBitsAllowedPerSectorGet() const { return m_err_bits_per_sector; }
  u8 SectorStructForErrBitsGet() const { return m_sector_struct; }

  // Raises the error toward the host (does not return while a host is registered).
  void ExceptionThrow(u32 error, u16 line, const char* file, const char* text);

  // ---- set-up ----
  // Returns 0 (1 without an interface). `legacy` selects the legacy pin mode.
  int Initialize(FlashProgAPI* api, bool legacy);
  void InitPins(PIN_NAME_E ce, PIN_NAME_E we, PIN_NAME_E oe, PIN_NAME_E ale, PIN_NAME_E cle);
  void RestoreHWDefaults();

  // ---- pins ----
  void PinSet(PIN_NAME_E pin, PIN_LEVEL_E level);
  void ExtPinSet(PIN_NAME_E pin, PIN_LEVEL_E level, u8 mask);
  void ExtPinEnable(bool on);
  void SetALE(bool on);
  void SetCLE(bool on);

  // ---- bus cycles ----
  // A command cycle: CLE, the byte to the gang port, CLE off.
  void CommandWrite(u8 cmd);
  // One address cycle with a different value for each socket.
  void AddrWriteSet(const u16 values[4]);
  // Legacy mode: drive `value` on the data pins (drive) or read them; returns the value on the
  // pins.
  u16 SetDataPins(u16 value, bool drive);
  // Compare registers: the expected value and the mask of bits left out of the compare.
  void CompareValueSet(u16 value);
  void CompareMaskSet(u16 mask);
  u16 CompareMaskGet();
  // One data read of all enabled sockets: the compare flags.
  u16 DataCompareRead();

  void DataWriteBuff8(const u8* data, u32 n);
  void DataWriteBuff16(const u16* data, u32 n);
  // Data read from the single-socket port (the read socket), n bytes or n bus words.
  void DataReadBuff8(u8* data, u32 n);
  void DataReadBuff16(u16* data, u32 n);

  // Exact compares: the OR of the compare flags over all items.
  u16 DataCompareBuff8(const u8* data, u32 n);
  u16 DataCompareBuff16(const u16* data, u32 n);
  // Counting compares. For each socket whose flag is set on an item, the differing bits between
  // the item and the socket's read-back register are added to its count while the count does
  // not exceed `allowed`; when it first exceeds it, counts[s] = item offset + (count << 24)
  // (count capped at 255). `totals` (may be null) receives each socket's count.
  u16 DataCompareBuff8(const u8* data, u32 n, int allowed, u32* counts, int* totals);
  u16 DataCompareBuff16(const u16* data, u32 n, int allowed, u32* counts, int* totals = nullptr);

  // ---- speed-up engine ----
  void SetFPGADefaults();
  void SM_InitNandParameters(const NAND_API_PARMS* p);
  void SM_Clear();
  // The five address-cycle words (socket s in byte s) into address set 0 or 1.
  void SM_SetNandAddr(const u32 addr[5], bool second);
  void SM_SetInterleavedVerify(bool on);
  void SM_SetSwitchMask(int mux, int input);
  void SM_ResetSwitchMask();
  // `bytes` of page data into block-RAM bank 0 or 1 (32-bit big-endian words).
  void CopyData2BRAM(const u8* data, bool second, u32 bytes);
  // Start a page program or compare of `words` bus words from bank 0 or 1 (and address set 0
  // or 1).
  void SM_DataWriteBuff8(u32 words, bool bank);
  void SM_DataCompareBuff8(u32 words, bool bank, bool interleaved);
  // 0: success. A socket time-out gives the mask in both nibbles (mask x 17), an engine time-out
  // or another failure 0xFF.
  u8 SM_ProgData_GetResult();
  // The failing sockets of the last compare, with socket time-outs as in SM_ProgData_GetResult.
  u8 SM_VerData_GetResult();
  // The bit-error status register; `sectors` (may be null) receives, per 512-byte sector of the
  // main area, one count per socket.
  u32 GetBitErrStatus(u8 (*sectors)[4], u16 main_bytes, u16 spare_bytes);

  // ---- block RAM and mass storage (ZV FPGA) ----
  // Start operation `op` (1 or 5 compare, 3 program) of `words` bus words taken from the block
  // RAM at byte address `buf_addr` (modulo its size), with address set `second`.
  void ZV_StartOp(AlgorithmTypes::DEV_OP_E op, u32 words, u32 buf_addr, bool half, bool pointers,
                  bool second);
  // `nbytes` from the ZV block RAM at `byte_addr` into `dst`; the address runs on modulo the
  // block-RAM size.
  void ZV_CopyBRAMBuffer(u8* dst, u32 nbytes, u32 byte_addr, bool flag);
  void ZV_SetBRAM_Mux(int mux);
  void ZV_DataInputSel(int sel);
  void ZV_MassStorageSetAddrWrapMode(int on);
  int ZV_MassStorageGetCurrentBRAMBuffer();
  void ZV_MassStorageSetBRAMAddr(u32 addr);
  void ZV_Reset();
  void SD_MassStorageLoad(bool second_buffer);
  void SD_MassStorageLoad(int pages);
  void SD_MassStorageSetNumPages(int pages);
  void SD_MassStorageWaitDone();

  // ---- self-tests ----
  void FPGARegisterTest();
  void FPGATest_BRAM();

  // ---- identity and options ----
  u16 m_fpga_ver = 12;
  u8 m_fpga_rev = 0;
  u8 m_zv_rev = 0;
  u8 m_data_width = 8;
  bool m_legacy_mode = false;
  bool m_speedup_installed = false;
  bool m_biterr_memory = false;
  bool m_bram_moved = false;  // ZV FPGA: block RAM at B + 0x18000
  u8 m_err_bits_per_sector = 0;
  u8 m_sector_struct = 0;
  FlashProgAPI* m_flashapi_p = nullptr;
  PIN_NAME_E m_pin_ce = 0, m_pin_we = 0, m_pin_oe = 0, m_pin_ale = 0, m_pin_cle = 0;
  u32 m_ale_mask = 0;
  u32 m_cle_mask = 0;
  u32 m_switch_val[3] = {};  // switch-register values that route the pins to the engine
  u32 m_pin_func = 0;        // pin function bits of OE and WE
  u32 m_pin_map = 0;         // engine pin map
  // Engine geometry from SM_InitNandParameters.
  u32 m_data_mask = 0xFF;
  u32 m_block_size = 4096;
  u32 m_full_length = 9216;

  // ---- registers ----
  hw::RegPtr<u16> m_single_port;
  hw::RegPtr<u16> m_gang_port;
  hw::RegPtr<u16> m_cmp_port;
  hw::RegPtr<u16> m_cmp_mask_p;
  hw::RegPtr<u32> m_pin_ctrl_p;
  hw::RegPtr<u16> m_dut_data_p[4];
  hw::RegPtr<u16> m_dut_read_p[4];
  hw::RegPtr<u16> m_strobe_p;
  hw::RegPtr<u16> m_nand_cfg2_p;
  hw::RegPtr<u32> m_pin_func_p;
  hw::RegPtr<u32> m_io_cfg_p;
  hw::RegPtr<u32> m_io_cfg2_p;
  hw::RegPtr<u16> m_ext_en_p;
  hw::RegPtr<u16> m_fpga_ver_p;
  // Engine (B = m_pin_ctrl_p's address with the low 16 bits cleared).
  hw::RegPtr<u32> m_SM_CTRL_REG;
  hw::RegPtr<u32> m_SM_COUNT_REG;
  hw::RegPtr<u32> m_SM_START_ADDR_REG;
  hw::RegPtr<u32> m_SM_COMP_Q_REG;
  hw::RegPtr<u32> m_SM_SWITCH_REG[3];
  hw::RegPtr<u32> m_SM_PINMAP_REG;
  hw::RegPtr<u32> m_SM_BITERR_REG;
  hw::RegPtr<u32> m_SM_EXTPIN_REG;
  hw::RegPtr<u32> m_SM_BUSYWAIT_REG;
  hw::RegPtr<u32> m_SM_XFER_LEN_REG;
  hw::RegPtr<u32> m_SM_PTR_REG[2];
  hw::RegPtr<u32> m_SM_SECTOR_LAYOUT_REG;  // sectors of the bit-error memory
  hw::RegPtr<u32> m_SM_MS_BRAM_ADDR_REG;
  hw::RegPtr<u32> m_SM_ADDR_SET[2];
  hw::RegPtr<u32> m_bram_p[2];  // the two halves of the block RAM
  hw::RegPtr<u32> m_biterr_mem_p;
  hw::RegPtr<u32> m_ms_ctrl_p;
  hw::RegPtr<u32> m_ms_extra_p;
  hw::RegPtr<u16> m_counter_p;

 private:
  void Fail(u32 error, u16 line, const char* text) {
    ExceptionThrow(error, line, kNandHwApiFile, text);
  }
  void StartEngine(u32 start_bits);
  // Polls the engine's control byte; on a time-out reports it with `who`'s texts.
  u8 PollResult(u32 polls, const char* who, bool* timed_out);
  void PulseReset();
  // With `contain`, an error of one step is reported on the debug console and the next runs.
  void RestoreSteps(bool contain);
  int BramWindowTest(hw::RegPtr<u32> window, u32 bytes, const u8* pattern, int code);
  // The counting compares over `n` items of `item_bytes` bytes each.
  u16 CountingCompare(const u8* items, u32 n, unsigned item_bytes, int allowed, u32* counts,
                      int* totals, u16 bits);
  bool m_initialized = false;
  // What the counting compares' loop showed: the flags of each item and, for the items that
  // differ, each socket's read-back value (kept between calls to spare an allocation a page).
  std::vector<u16> m_cmp_flags;
  std::vector<u16> m_cmp_values;
};
