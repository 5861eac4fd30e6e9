/*
 * Runs NAND bus cycles through memory-mapped ports and, on FPGAs that have one, a speed-up engine
 * that programs and verifies from block RAM. Initialize maps the registers and reads the FPGA
 * version, whose flags decide which later paths apply; InitPins then derives the ALE, CLE and
 * strobe masks. For engine work, SM_InitNandParameters sets the format, CopyData2BRAM loads data,
 * a start method launches the engine and a GetResult method polls it. Mass-storage transfers have
 * their own control register. RestoreSteps undoes the set-up, both on request and from the
 * destructor.
 */
#include "hw/nand_hw_api.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

#include "hw/lm_phapi.h"
#include "platform/ose/ose.h"

namespace {

// StartEngine clears these together with the status bits below before it sets a new start bit, so
// an earlier operation's request is not issued again.
constexpr u32 kSmStartBits = NANDHardwareAPI::SM_START_PROG |
                             NANDHardwareAPI::SM_START_VERIFY_INTERLEAVED |
                             NANDHardwareAPI::SM_START_VERIFY;
constexpr u32 kSmStatusBits = NANDHardwareAPI::SM_BUSY | NANDHardwareAPI::SM_DUT_TIMEOUT_MASK;
constexpr u32 kSmBank = 0x20000000;
constexpr u32 kSmInterleavedVerify = 0x20;  // configuration bit 5
constexpr u32 kPinDataDrive = 0x40;         // pin-control bit 6
constexpr u16 kNandCfg2LegacyPins = 0x0100;
constexpr u16 kExtPinEnable = 0x4000;

// Formats into a small buffer for the host's error and log calls.
struct Text {
  // Output past 159 characters is cut. In calls such as Text(...).buf the temporary lives until
  // the end of the full expression, long enough for the call but not for a pointer kept
  // afterwards.
  char buf[160];
  template <class... A>
  explicit Text(const char* fmt, A... a) {
    std::snprintf(buf, sizeof buf, fmt, a...);
  }
};

// Sets or clears `bits` of a register.
template <class T>
void SetBits(hw::RegPtr<T> reg, T bits, bool on) {
  // A read-modify-write, so the other bits of a shared register survive. An empty mask changes
  // nothing.
  if (on)
    *reg |= bits;
  else
    *reg &= static_cast<T>(~bits);
}

}  // namespace

// Pins 160 to 191 map to bits 0 to 31: pin 178 gives 1 << 18, or 0x40000. Other pins give 0, which
// InitPins takes as unsupported.
u32 GetAdxRegValue(PIN_NAME_E pin) { return pin >= 160 && pin <= 191 ? 1u << (pin - 160) : 0u; }

// ---- life cycle -------------------------------------------------------------------------------

NANDHardwareAPI* NANDHardwareAPI::CreateObj() {
  // The pool hands out 4-byte boundaries; the object needs its own alignment, so the element is
  // taken large enough to start the object on it.
  constexpr u32 kAlign = alignof(NANDHardwareAPI);
  void* mem = LM_Phapi::AlignedBufGet(static_cast<u32>(sizeof(NANDHardwareAPI) + kAlign - 1));
  if (!mem) return nullptr;
  // Rounds up to the object's alignment. With an alignment of 8, a pool address ending in 4 moves
  // up by 4, which the kAlign - 1 spare bytes cover.
  const auto at =
      (reinterpret_cast<std::uintptr_t>(mem) + kAlign - 1) & ~std::uintptr_t{kAlign - 1};
  return new (reinterpret_cast<void*>(at)) NANDHardwareAPI();
}

// The pool gives back its newest element without looking at the pointer, so this object must be
// the latest one taken from it. That also makes it harmless that `this` may lie a few bytes past
// the start of the element.
void NANDHardwareAPI::DeleteObj() {
  this->~NANDHardwareAPI();
  LM_Phapi::AlignedBufFree(this);
}

NANDHardwareAPI::NANDHardwareAPI() = default;

// Exceptions are contained here because one that escaped a destructor would end the program.
NANDHardwareAPI::~NANDHardwareAPI() { RestoreSteps(true); }

// Initialize zeroes m_fpga_rev for the ZV FPGAs, so this is false for them whatever their own
// revision is.
bool NANDHardwareAPI::IsDUTSpecificCESupported() const {
  return m_speedup_installed && m_fpga_rev > 4;
}

bool NANDHardwareAPI::IsZVSupported() const { return m_zv_rev > 1 || m_fpga_ver == kFpgaZVBitErr; }

void NANDHardwareAPI::ExceptionThrow(u32 error, u16 line, const char* file, const char* text) {
  if (m_flashapi_p) m_flashapi_p->ErrorRaise(error, line, file, text);
  LM_Phapi::ExceptionThrow(error, line, file, text);
}

// ---- set-up -----------------------------------------------------------------------------------

int NANDHardwareAPI::Initialize(FlashProgAPI* api, bool legacy) {
  // A null host is refused with 1 before any member changes. The other path returns 0; problems
  // found on the way are reported through Fail and not through the result.
  if (!api) return 1;
  m_flashapi_p = api;
  m_legacy_mode = legacy;

  // Ports and registers.
  m_single_port = hw::RegPtr<u16>(api->SingleBaseGet());
  m_gang_port = hw::RegPtr<u16>(api->GangBaseGet());
  m_cmp_port = hw::RegPtr<u16>(api->InfoWord3Get());
  m_cmp_mask_p = hw::RegPtr<u16>(api->InfoWord4Get());
  m_pin_ctrl_p = hw::RegPtr<u32>(api->HwAddressGet(4));
  for (u32 i = 0; i < 4; ++i) {
    m_dut_data_p[i] = hw::RegPtr<u16>(api->HwAddressGet(i));
    m_dut_read_p[i] = hw::RegPtr<u16>(api->HwAddressGet(13 + i));
  }
  m_strobe_p = hw::RegPtr<u16>(api->HwAddressGet(7));
  // LM_Phapi maps this same register (index 26) as its NAND configuration, and indices 21, 8 and 5
  // are shared with it too. Writes on either side must keep the other's bits, hence the
  // read-modify-write style throughout.
  m_nand_cfg2_p = hw::RegPtr<u16>(api->HwAddressGet(26));
  m_pin_func_p = hw::RegPtr<u32>(api->HwAddressGet(21));
  m_io_cfg_p = hw::RegPtr<u32>(api->HwAddressGet(8));
  m_io_cfg2_p = hw::RegPtr<u32>(api->HwAddressGet(9));
  m_ext_en_p = hw::RegPtr<u16>(api->HwAddressGet(5));
  m_fpga_ver_p = hw::RegPtr<u16>(api->HwAddressGet(12));

  // The engine registers are placed by fixed offsets in the 64 KB block that holds the pin-control
  // register, so its low 16 address bits are dropped first.
  const u32 b = m_pin_ctrl_p.addr() & ~0xFFFFu;
  auto reg = [b](u32 offset) { return hw::RegPtr<u32>(b + offset); };
  m_SM_CTRL_REG = reg(0x80);
  m_SM_COUNT_REG = reg(0x84);
  m_SM_START_ADDR_REG = reg(0x88);
  m_SM_COMP_Q_REG = reg(0x8C);
  for (u32 k = 0; k < 3; ++k) m_SM_SWITCH_REG[k] = reg(0x90 + 4 * k);
  m_SM_PINMAP_REG = reg(0xA0);
  m_SM_BITERR_REG = reg(0xA4);
  m_SM_EXTPIN_REG = reg(0xA8);
  m_SM_BUSYWAIT_REG = reg(0xAC);
  m_SM_XFER_LEN_REG = reg(0xB0);
  m_SM_PTR_REG[0] = reg(0xB4);
  m_SM_PTR_REG[1] = reg(0xB8);
  m_SM_SECTOR_LAYOUT_REG = reg(0xBC);
  m_SM_MS_BRAM_ADDR_REG = reg(0x250);
  m_SM_ADDR_SET[0] = reg(0x12000);
  m_SM_ADDR_SET[1] = reg(0x12020);
  m_biterr_mem_p = reg(0x16000);
  m_ms_ctrl_p = hw::RegPtr<u32>(kMassStorageCtrlAddr);
  m_ms_extra_p = hw::RegPtr<u32>(kMassStorageExtraAddr);
  m_counter_p = hw::RegPtr<u16>(kCounterAddr);

  // Version in the low half, revision in the top byte.
  const u32 v = *m_fpga_ver_p.as<u32>();
  // A reading of 0x0500000B gives version 0x000B and revision 5; bits 16-23 are not used.
  m_fpga_ver = static_cast<u16>(v);
  m_fpga_rev = static_cast<u8>(v >> 24);
  m_zv_rev = 0;
  m_speedup_installed = false;
  m_biterr_memory = false;
  m_bram_moved = false;
  // Set before the version checks. If one of them throws, RestoreSteps still undoes the set-up
  // when the object is destroyed.
  m_initialized = true;
  const Text ver("FPGA version (0x%X; revision %d)\n", m_fpga_ver, m_fpga_rev);
  ose::dbg_puts(ver.buf);
  api->LogWrite(ver.buf);

  // Switches the engine off before reporting, so if Fail returns, FPGARegisterTest and the engine
  // paths of InitPins and RestoreSteps are skipped.
  auto obsolete = [this](u32 revision) {
    const Text t("obsolete FPGA revision 0x%X", revision);
    ose::dbg_printf("%s\n", t.buf);
    m_speedup_installed = false;
    Fail(32, __LINE__, t.buf);
  };
  switch (m_fpga_ver) {
    case kFpgaNandx16Tsop:
      api->LogWrite(Text("Using Nandx16 TSOP FPGA (0x%X)\n", m_fpga_ver).buf);
      break;
    case kFpgaAccel0:
    case kFpgaAccel1:
    case kFpgaAccelBitErr:
      api->LogWrite(
          Text("Using Nand accelerated FPGA (0x%X; revision %d)\n", m_fpga_ver, m_fpga_rev).buf);
      m_speedup_installed = true;
      // Revisions up to 2 are refused, but the variant with bit-error memory is exempt from the
      // check.
      if (m_fpga_ver != kFpgaAccelBitErr && m_fpga_rev <= 2) obsolete(m_fpga_rev);
      m_biterr_memory = m_fpga_ver == kFpgaAccelBitErr;
      break;
    case kFpgaZV:
    case kFpgaZVBitErr:
      // The revision byte of the ZV FPGA is its ZV revision.
      m_zv_rev = m_fpga_rev;
      // With the revision at 0, code that tests m_fpga_rev takes its low-revision branch on ZV
      // parts, such as the smaller block sizes in SM_InitNandParameters.
      m_fpga_rev = 0;
      api->LogWrite(Text("Using Nand-ZV FPGA (0x%X; revision %d)\n", m_fpga_ver, m_zv_rev).buf);
      m_speedup_installed = true;
      if (m_fpga_ver == kFpgaZV && m_zv_rev <= 1) obsolete(m_zv_rev);
      m_biterr_memory = m_fpga_ver == kFpgaZVBitErr;
      m_bram_moved = true;
      break;
    default:
      // Unlisted versions from 0x1000 up pass without a log entry, 8 to 0xFFF count as standard,
      // and anything below 8 fails.
      if (m_fpga_ver >= 0x1000) break;
      if (m_fpga_ver >= 8) {
        api->LogWrite(Text("Using standard FPGA (0x%X)\n", m_fpga_ver).buf);
        break;
      }
      api->LogWrite(Text("I expect to see a standard FPGA version 8 or higher, but this is "
                         "version 0x%X\n",
                         m_fpga_ver)
                        .buf);
      Fail(553, __LINE__, "wrong FPGA version");
      break;
  }
  // Chosen after the switch because m_bram_moved is decided there. The moved banks lie 0x2400
  // bytes apart, which is the 9216 bytes that m_full_length describes.
  m_bram_p[0] = reg(m_bram_moved ? 0x18000 : 0x10000);
  m_bram_p[1] = reg(m_bram_moved ? 0x1A400 : 0x14000);

  theLM_Phapi.SetFPGAAccessWS(-1);
  if (m_speedup_installed) FPGARegisterTest();

  u32 per_sector = 0;
  api->ParamValueGet("Error bits allowed per sector", &per_sector);
  // The allowance is compared with 8-bit sector counts: a larger value cannot be kept.
  if (per_sector > 255) Fail(553, __LINE__, "Error bits allowed per sector exceeds maximum of 255");
  m_err_bits_per_sector = static_cast<u8>(per_sector);
  // Per-sector counting needs the bit-error memory. Without it the allowance is zeroed before
  // Fail, so the feature is off even if Fail returns.
  if (m_err_bits_per_sector && !m_biterr_memory) {
    m_err_bits_per_sector = 0;
    Fail(553, __LINE__,
         "!!!!!System or FPGA or 16bits can't support Error Bits for Sector, DISABLED IT!!!!!\n");
  }
  if (m_err_bits_per_sector)
    ose::dbg_printf("ErrBitsAllowedPerSector = #%d \n", m_err_bits_per_sector);
  else
    ose::dbg_printf("Error Bits Checking for Sector Disabled\n");

  u32 structure = 0;
  api->ParamValueGet("sector structure for error bits", &structure);
  if (m_err_bits_per_sector) {
    static const char* const kStructures[] = {
        "Sector Structre for Error Bits: 528B (continuous from main area to spare area)\n",
        "Sector Structre for Error Bits:  528B (512B of main area + 16 of spare area)\n",
        "Sector Structre for Error Bits: AutoSize (continuous from main area to spare area)\n",
        "Sector Structre for Error Bits:  AutoSize (512B of main area + num of spare area)\n",
    };
    if (structure > 3)
      Fail(553, __LINE__, "!Not supported option of 'sector structure for error bits' !\n");
    else
      ose::dbg_puts(kStructures[structure]);
    // Two bits are kept because GetBitErrStatus places the value in bits 30-31 of the layout
    // register.
    m_sector_struct = static_cast<u8>(structure & 3);
  }
  return 0;
}

void NANDHardwareAPI::InitPins(PIN_NAME_E ce, PIN_NAME_E we, PIN_NAME_E oe, PIN_NAME_E ale,
                               PIN_NAME_E cle) {
  m_pin_ce = ce;
  m_pin_we = we;
  m_pin_oe = oe;
  m_pin_ale = ale;
  m_pin_cle = cle;
  // The masks are rebuilt from nothing, so a second call with other pins keeps no old bits. For
  // the same reason the write to the pin-function register below clears both strobe bits, 0x900,
  // before adding the new ones.
  m_pin_func = 0;
  m_pin_map = 0;
  m_ale_mask = 0;
  m_cle_mask = 0;
  std::fill(std::begin(m_switch_val), std::end(m_switch_val), 0u);
  m_flashapi_p->PinGroupSet(16, we, oe, ale, cle);

  if (m_legacy_mode) {
    theLM_Phapi.SetNandLegacyMode(true);
    m_ale_mask = 16;
    m_cle_mask = 32;
    *m_nand_cfg2_p |= kNandCfg2LegacyPins;
    if (we != 166 || oe != 167 || ale != 165 || cle != 164)
      Fail(32, __LINE__, "assert failed: (we==166)&&(oe==167)&&(ale==165)&&(cle==164)");
  } else {
    // Pin 187 hands OE to the FPGA and also needs its pin-map bit. Pins 5 and 9 are accepted
    // without setting anything, and WE follows the same pattern below.
    if (oe == 187) {
      m_pin_func |= 0x800;  // OE driven by the FPGA
      m_pin_map |= 1u << 22;
    } else if (oe != 5 && oe != 9) {
      Fail(33, __LINE__, "unsupported setting for OE pin");
    }
    if (we == 186)
      m_pin_func |= 0x100;
    else if (we != 6 && we != 10)
      Fail(33, __LINE__, "unsupported setting for WE pin");
    // The engine accepts a short list of ALE and CLE pins. Without it, any pin for which
    // GetAdxRegValue finds a bit will do.
    if (m_speedup_installed) {
      if (ale == 178 || ale == 188 || ale == 190)
        m_ale_mask = GetAdxRegValue(ale);
      else
        Fail(33, __LINE__, "unsupported setting for ALE pin");
      if (cle == 177 || cle == 189)
        m_cle_mask = GetAdxRegValue(cle);
      else
        Fail(33, __LINE__, "unsupported setting for CLE pin");
    } else {
      m_ale_mask = GetAdxRegValue(ale);
      if (!m_ale_mask) Fail(33, __LINE__, "unsupported setting for ALE pin");
      m_cle_mask = GetAdxRegValue(cle);
      if (!m_cle_mask) Fail(33, __LINE__, "unsupported setting for CLE pin");
    }
    *m_pin_func_p = (*m_pin_func_p & ~0x900u) | m_pin_func;
    if (m_speedup_installed) *m_SM_PINMAP_REG = m_pin_map;
    // What SM_SetSwitchMask hands to the engine: its ALE and CLE lines, the FPGA-driven
    // strobes and the pin map.
    m_switch_val[0] = m_ale_mask | m_cle_mask;
    // Legacy mode never reaches these assignments, so there SM_SetSwitchMask would write zeros.
    m_switch_val[1] = m_pin_func;
    m_switch_val[2] = m_pin_map;
  }
  m_flashapi_p->PinModeSet(ale, 1, 0);
  m_flashapi_p->PinModeSet(cle, 1, 0);
  m_flashapi_p->PinModeSet(ce, 1, 1);
  m_flashapi_p->PinModeSet(we, 4, 1);
  m_flashapi_p->PinModeSet(oe, 4, 1);
  // Both latch lines are left low, so the next write to the port is not taken as a command or an
  // address.
  SetALE(false);
  SetCLE(false);
}

void NANDHardwareAPI::RestoreHWDefaults() { RestoreSteps(false); }

void NANDHardwareAPI::RestoreSteps(bool contain) {
  if (!m_initialized) return;  // nothing was set up
  // Each step is wrapped by itself, so with `contain` set a failing one is logged and the rest
  // still run. Without it the first exception reaches the caller and the remaining steps are
  // skipped.
  auto step = [contain](auto&& f) {
    if (!contain) {
      f();
      return;
    }
    try {
      f();
    } catch (const std::exception& e) {
      ose::dbg_printf("NANDHardwareAPI::RestoreHWDefaults: %s\n", e.what());
    } catch (...) {
      ose::dbg_printf("NANDHardwareAPI::RestoreHWDefaults: unknown error\n");
    }
  };
  step([] {
    // Skipped when LM_Phapi is not initialised, since its register pointers are then not known to
    // be mapped.
    if (LM_Phapi::m_initialized) theLM_Phapi.SetNandLegacyMode(false);
  });
  step([] { theLM_Phapi.SetFPGAAccessWS(-1); });
  step([this] { m_flashapi_p->PinRelease(0); });
  step([this] { *m_nand_cfg2_p &= static_cast<u16>(~kNandCfg2LegacyPins); });
  // The switch registers are reset before SM_Clear, because SM_Clear ends by checking that the
  // control register reads zero.
  if (m_speedup_installed) {
    step([this] { SM_ResetSwitchMask(); });
    step([this] { SM_Clear(); });
  }
}

// ---- pins -------------------------------------------------------------------------------------

void NANDHardwareAPI::PinSet(PIN_NAME_E pin, PIN_LEVEL_E level) {
  // In legacy mode pin 8 is four lines, one per DUT. Level 0 pulls down the active DUTs, so mask
  // 0b0101 clears bits 0 and 2, while level 1 raises all four whether active or not.
  if (m_legacy_mode && pin == 8) {
    if (level == 0)
      *m_pin_ctrl_p &= ~u32{theLM_Phapi.ActiveDUTMaskGet()};
    else if (level == 1)
      *m_pin_ctrl_p |= 0xFu;
    else
      Fail(553, __LINE__, nullptr);
    return;
  }
  m_flashapi_p->HostPinSet(pin, level, 0, 0);
}

void NANDHardwareAPI::ExtPinSet(PIN_NAME_E pin, PIN_LEVEL_E level, u8 mask) {
  if (!IsDUTSpecificCESupported()) {
    Fail(32, __LINE__, "assert failed: IsDUTSpecificCESupported()==true");
    return;
  }
  // Each pin owns a field of four bits, one per mask bit, and pins 4 and 8 share one. Pin 26 with
  // mask 0x3 touches 0x300000.
  int shift;
  switch (pin) {
    case 4:
    case 8:
      shift = 16;
      break;
    case 26:
      shift = 20;
      break;
    case 226:
      shift = 4;
      break;
    case 227:
      shift = 8;
      break;
    case 228:
      shift = 12;
      break;
    case 225:
      shift = 0;
      break;
    default:
      Fail(39, __LINE__, nullptr);
      return;
  }
  const u32 bits = u32{mask & 0xFu} << shift;
  if (level == 0 || level == 1)
    SetBits(m_SM_EXTPIN_REG, bits, level == 1);
  else
    Fail(39, __LINE__, nullptr);
}

void NANDHardwareAPI::ExtPinEnable(bool on) {
  if (!IsDUTSpecificCESupported()) {
    Fail(32, __LINE__, "assert failed: IsDUTSpecificCESupported()==true");
    return;
  }
  if (!on) {
    *m_ext_en_p &= static_cast<u16>(~kExtPinEnable);
    return;
  }
  // Builds the starting levels: for each pin group enabled in this register, the four bits of its
  // field are set high. They are written before the enable bit, so the pins switch over with
  // defined levels. Group 0x0004, for instance, covers 0xF0000, the field ExtPinSet uses for pins
  // 4 and 8.
  const u16 groups = *m_ext_en_p;
  u32 v = 0;
  if (groups & 0x0004) v |= 0xF0000;
  if (groups & 0x0008) v |= 0xF;
  if (groups & 0x0010) v |= 0xF0;
  if (groups & 0x0020) v |= 0xF00;
  if (groups & 0x0040) v |= 0xF000;
  if (groups & 0x8000) v |= 0xF00000;
  *m_SM_EXTPIN_REG = v;
  *m_ext_en_p |= kExtPinEnable;
}

void NANDHardwareAPI::SetALE(bool on) { SetBits(m_pin_ctrl_p, m_ale_mask, on); }

void NANDHardwareAPI::SetCLE(bool on) { SetBits(m_pin_ctrl_p, m_cle_mask, on); }

// ---- bus cycles -------------------------------------------------------------------------------

void NANDHardwareAPI::CommandWrite(u8 cmd) {
  // CLE has to be high around the port write and low again afterwards, or the following cycle
  // would also be latched as a command.
  SetCLE(true);
  *m_gang_port = cmd;
  SetCLE(false);
}

void NANDHardwareAPI::AddrWriteSet(const u16 values[4]) {
  // Lets the four DUTs receive different values in one address cycle. The values wait in the
  // per-DUT registers, and a single gang write with ALE high provides the cycle. The strobe
  // register is then put back and the data registers are zeroed, so that nothing carries over into
  // later cycles.
  for (int i = 0; i < 4; ++i) *m_dut_data_p[i] = values[i];
  const u16 saved = *m_strobe_p;
  *m_strobe_p = 0xFFFF;
  SetALE(true);
  *m_gang_port = 0;
  SetALE(false);
  *m_strobe_p = saved;
  for (int i = 0; i < 4; ++i) *m_dut_data_p[i] = 0;
}

u16 NANDHardwareAPI::SetDataPins(u16 value, bool drive) {
  // Outside legacy mode the port is not touched and the caller gets its own value back, even when
  // it asked for a read.
  if (!m_legacy_mode) return value;
  *m_pin_ctrl_p |= kPinDataDrive;
  if (drive)
    *m_gang_port = value;
  else
    value = *m_gang_port;
  *m_pin_ctrl_p &= ~kPinDataDrive;
  return value;
}

void NANDHardwareAPI::CompareValueSet(u16 value) { *m_cmp_port = value; }
void NANDHardwareAPI::CompareMaskSet(u16 mask) { *m_cmp_mask_p = mask; }
u16 NANDHardwareAPI::CompareMaskGet() { return *m_cmp_mask_p; }
u16 NANDHardwareAPI::DataCompareRead() { return *m_gang_port; }

// On the controller the aligned case fetches 32 bits at a time and sends the most significant
// byte first, which is memory order: either way the bytes reach the bus in the buffer's order,
// and they go out as one repeated transfer.
void NANDHardwareAPI::DataWriteBuff8(const u8* data, u32 n) {
  hw::bus().write_repeat8(m_gang_port.addr(), data, n, 2);
}

void NANDHardwareAPI::DataWriteBuff16(const u16* data, u32 n) {
  // The buffer is treated as bytes with the high byte first, not as native u16 values: 0x12, 0x34
  // is the item 0x1234. CountingCompare loads its expected items the same way.
  hw::bus().write_repeat16_be(m_gang_port.addr(), reinterpret_cast<const u8*>(data), n);
}

void NANDHardwareAPI::DataReadBuff8(u8* data, u32 n) {
  hw::bus().read_repeat8(m_single_port.addr(), data, n, 2);
}

void NANDHardwareAPI::DataReadBuff16(u16* data, u32 n) {
  hw::bus().read_repeat16_be(m_single_port.addr(), reinterpret_cast<u8*>(data), n);
}

u16 NANDHardwareAPI::DataCompareBuff8(const u8* data, u32 n) {
  return static_cast<u16>(
      hw::bus().compare_repeat8(m_cmp_port.addr(), m_gang_port.addr(), data, n, 2));
}

u16 NANDHardwareAPI::DataCompareBuff16(const u16* data, u32 n) {
  return static_cast<u16>(hw::bus().compare_repeat16_be(m_cmp_port.addr(), m_gang_port.addr(),
                                                        reinterpret_cast<const u8*>(data), n));
}

// The counting compare of both widths: `bits` is the item's width mask; the compare mask's set
// bits are not counted.
u16 NANDHardwareAPI::CountingCompare(const u8* items, u32 n, unsigned item_bytes, int allowed,
                                     u32* counts, int* totals, u16 bits) {
  // Only the item's own bits outside the compare mask count as errors.
  const u16 counted = static_cast<u16>(bits & ~CompareMaskGet());
  const hw::Addr latched[4] = {m_dut_read_p[0].addr(), m_dut_read_p[1].addr(),
                               m_dut_read_p[2].addr(), m_dut_read_p[3].addr()};
  // One flag word per item and four captured values, one per socket, stored at 4 * i + s. The
  // vectors are members, so their storage is reused from call to call.
  m_cmp_flags.resize(n);
  m_cmp_values.resize(4 * static_cast<std::size_t>(n));
  const u16 flags = static_cast<u16>(
      hw::bus().compare_capture(m_cmp_port.addr(), m_gang_port.addr(), latched, items, n,
                                item_bytes, m_cmp_flags.data(), m_cmp_values.data()));
  int count[4] = {};
  // When no item mismatched, the combined flags are zero and the whole pass is skipped.
  for (u32 i = 0; flags && i < n; ++i) {
    const u16 f = m_cmp_flags[i];
    if (!f) continue;
    const u16 expected = item_bytes == 2 ? load_be16(items + 2 * i) : items[i];
    for (int s = 0; s < 4; ++s) {
      // Once a socket has gone over the allowance it is no longer counted, so its total is the
      // count at that moment and not the sum for the buffer.
      if (!(f & (1u << s)) || count[s] > allowed) continue;
      const u16 got = m_cmp_values[4 * static_cast<std::size_t>(i) + s];
      count[s] += std::popcount(static_cast<u16>((got ^ expected) & counted));
      // The count field is 8 bits wide: a larger count is stored as 255.
      if (count[s] > allowed && counts)
        counts[s] = i + (static_cast<u32>(std::min(count[s], 0xFF)) << 24);
    }
  }
  if (totals)
    for (int s = 0; s < 4; ++s) totals[s] = count[s];
  return flags;
}

u16 NANDHardwareAPI::DataCompareBuff8(const u8* data, u32 n, int allowed, u32* counts,
                                      int* totals) {
  return CountingCompare(data, n, 1, allowed, counts, totals, 0x00FF);
}

u16 NANDHardwareAPI::DataCompareBuff16(const u16* data, u32 n, int allowed, u32* counts,
                                       int* totals) {
  return CountingCompare(reinterpret_cast<const u8*>(data), n, 2, allowed, counts, totals, 0xFFFF);
}

// ---- speed-up engine --------------------------------------------------------------------------

void NANDHardwareAPI::SetFPGADefaults() {
  *m_SM_COUNT_REG = 0;
  *m_SM_START_ADDR_REG = 0;
  for (auto& r : m_SM_SWITCH_REG) *r = 0;
  SM_Clear();
  if (IsDUTSpecificCESupported()) {
    ExtPinEnable(false);
    *m_SM_EXTPIN_REG = 0;
  }
  // Reads the registers back to prove that the zeros were accepted, which also shows whether the
  // FPGA answers at these addresses.
  bool dirty = *m_SM_COUNT_REG || *m_SM_START_ADDR_REG;
  for (auto& r : m_SM_SWITCH_REG) dirty = dirty || *r != 0;
  if (dirty) Fail(32, __LINE__, "SetFPGADefaults: Register reset fail");
}

void NANDHardwareAPI::SM_InitNandParameters(const NAND_API_PARMS* p) {
  // Packs the configuration word: address bytes in bits 0-2, two-byte read in bit 4, the width
  // code from bit 8, wait states in bits 12-14. Five address bytes, two-byte read, 8-bit data and
  // 2 wait states give 0x2315. Bit 5 is always written as 0, so SM_SetInterleavedVerify must come
  // after this call.
  u32 cfg = (p->NumAddrBytes & 0x7) + (p->TwoByteReadCmd ? 16 : 0);
  if (p->DataWidth == 8) {
    cfg += 0x300;
    m_data_mask = 0xFF;
    // These lengths count bus items, not bytes: 9216 for 8-bit data and 4608 for 16-bit data
    // describe the same amount of memory.
    m_block_size = m_fpga_rev >= 4 ? 0x4000 : 4096;
    m_full_length = 9216;
  } else if (p->DataWidth == 16) {
    cfg += 0x400;
    m_data_mask = 0xFFFF;
    m_block_size = m_fpga_rev >= 4 ? 4096 : 2048;
    m_full_length = 4608;
  } else {
    Fail(32, __LINE__, "unsupported data width");
    return;
  }
  m_data_width = static_cast<u8>(p->DataWidth);
  cfg |= (p->WaitStates & 0x7) << 12;
  *m_SM_COUNT_REG = cfg;
  // Both registers are read back at once, so a write that did not hold is reported here and not
  // later as a failed operation.
  if (*m_SM_COUNT_REG != cfg) Fail(32, __LINE__, "SM_COUNT_REG verify fail");
  *m_SM_START_ADDR_REG = p->PageSize;
  if (*m_SM_START_ADDR_REG != p->PageSize) Fail(32, __LINE__, "m_SM_START_ADDR_REG verify fail");
  ose::dbg_printf(
      "NandAPI params: PageSize=%d\tNumAddrBytes=%d\tTwoByteReadCmd=%d\tWaitStates=%d\n",
      static_cast<int>(p->PageSize), static_cast<int>(p->NumAddrBytes),
      static_cast<int>(p->TwoByteReadCmd), static_cast<int>(p->WaitStates));
  // FPGAs outside this condition get no delay before the busy poll; a requested one is just
  // logged. The delay is in 48 MHz clocks, so 10 microseconds become 480.
  const bool busy_wait =
      ((m_fpga_ver == kFpgaAccel0 || m_fpga_ver == kFpgaAccel1) && m_fpga_rev >= 6) ||
      m_fpga_ver == kFpgaAccelBitErr;
  if (busy_wait) {
    *m_SM_BUSYWAIT_REG = p->uSdelayBusyPoll * 48;
    ose::dbg_printf("*m_SM_BUSYWAIT_REG = #%d(clks at 48Mhz)\n",
                    static_cast<int>(p->uSdelayBusyPoll * 48));
  } else if (p->uSdelayBusyPoll) {
    ose::dbg_printf(
        "*WARNNING, Delay before busy poll NOT supportted while uSdelayBusyPoll = #%d!!!!!\n",
        static_cast<int>(p->uSdelayBusyPoll));
  }
}

// Zeroes the whole control register and the start address register. This drops the page size
// written by SM_InitNandParameters and the input select made by SM_SetSwitchMask, so both have to
// be set again afterwards.
void NANDHardwareAPI::SM_Clear() {
  *m_SM_CTRL_REG |= SM_RESET;
  // Wait one tick of the free-running counter (a bounded wait: the counter never stops).
  const u16 c0 = *m_counter_p;
  for (u32 i = 0; i < 1000000 && *m_counter_p == c0; ++i) {
  }
  *m_SM_CTRL_REG = 0;
  *m_SM_START_ADDR_REG = 0;
  // The checks run from the most basic fault to the least, and just the first that applies is
  // reported.
  const u32 ctrl = *m_SM_CTRL_REG;
  if (ctrl & SM_BUSY)
    Fail(32, __LINE__, "Clear: SM busy fail");
  else if (ctrl)
    Fail(32, __LINE__, "Clear: SM reset failed");
  else if (*m_SM_COMP_Q_REG)
    Fail(32, __LINE__, "Clear: Compare result reset failed");
  else if (*m_SM_BITERR_REG)
    Fail(32, __LINE__, "Clear: BitError result reset failed");
}

void NANDHardwareAPI::SM_SetNandAddr(const u32 addr[5], bool second) {
  for (int k = 0; k < 5; ++k) m_SM_ADDR_SET[second ? 1 : 0][k] = addr[k];
}

void NANDHardwareAPI::SM_SetInterleavedVerify(bool on) {
  SetBits(m_SM_COUNT_REG, kSmInterleavedVerify, on);
}

void NANDHardwareAPI::SM_SetSwitchMask(int mux, int input) {
  // Depends on InitPins having filled m_switch_val. SM_ResetSwitchMask is the counterpart and also
  // returns the multiplexer and input select to 0.
  for (int k = 0; k < 3; ++k) *m_SM_SWITCH_REG[k] = m_switch_val[k];
  if (m_bram_moved) {
    ZV_SetBRAM_Mux(mux);
    ZV_DataInputSel(input);
  }
}

void NANDHardwareAPI::SM_ResetSwitchMask() {
  for (auto& r : m_SM_SWITCH_REG) *r = 0;
  if (m_bram_moved) {
    ZV_SetBRAM_Mux(0);
    ZV_DataInputSel(0);
  }
}

void NANDHardwareAPI::CopyData2BRAM(const u8* data, bool second, u32 bytes) {
  const hw::RegPtr<u32> dst = m_bram_p[second ? 1 : 0];
  const u32 words = bytes / 4;
  hw::bus().write_words_be(dst.addr(), data, words);
  if (const u32 rest = bytes % 4) {
    // The last word holds the remaining bytes; nothing is read past the buffer.
    u8 tail[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    std::memcpy(tail, data + 4 * words, rest);
    dst[words] = load_be32(tail);
  }
}

// Other control bits are carried over, among them the data input select set through
// ZV_DataInputSel.
void NANDHardwareAPI::StartEngine(u32 start_bits) {
  *m_SM_CTRL_REG = (*m_SM_CTRL_REG & ~(kSmStartBits | kSmStatusBits)) | start_bits;
}

void NANDHardwareAPI::SM_DataWriteBuff8(u32 words, bool bank) {
  // The low 16 bits carry the length, and the second bank adds its flag plus the block size in the
  // upper half. With 0x800 words and a block size of 4096 the value is 0x30000800. It replaces the
  // page size held in the same register.
  u32 start = words & 0xFFFF;
  if (bank) start += kSmBank + (m_block_size << 16);
  *m_SM_START_ADDR_REG = start;
  // Where the block RAM has moved, this register selects the bank's starting offset: 0 for the
  // first and m_full_length for the second. It must be written before the engine starts.
  if (m_bram_moved) *m_SM_XFER_LEN_REG = bank ? m_full_length : 0;
  StartEngine(SM_START_PROG);
}

void NANDHardwareAPI::SM_DataCompareBuff8(u32 words, bool bank, bool interleaved) {
  u32 start = words & 0xFFFF;
  if (bank) start += kSmBank + (m_block_size << 16);
  *m_SM_START_ADDR_REG = start;
  if (m_bram_moved) *m_SM_XFER_LEN_REG = bank ? m_full_length : 0;
  StartEngine(interleaved ? SM_START_VERIFY_INTERLEAVED : SM_START_VERIFY);
}

// A lighter reset than SM_Clear: the remaining control bits stay as they are and nothing is
// checked afterwards.
void NANDHardwareAPI::PulseReset() {
  *m_SM_CTRL_REG |= SM_RESET;
  *m_SM_CTRL_REG &= ~SM_RESET;
}

u8 NANDHardwareAPI::PollResult(u32 polls, const char* who, bool* timed_out) {
  u32 c = 0;
  for (u32 i = 0; i < polls; ++i) {
    // A low byte of zero means the engine is idle and no DUT timed out, which is the one
    // successful ending. The limit is a number of register reads, not a time.
    c = *m_SM_CTRL_REG & 0xFF;
    if (c == 0) {
      *timed_out = false;
      return 0;
    }
  }
  *timed_out = true;
  if (c & SM_BUSY) {
    ose::dbg_printf("%s: SM timeout\n", who);
    return 0xFF;
  }
  if (c & SM_DUT_TIMEOUT_MASK) {
    const u32 mask = (c >> 4) & 0xF;
    ose::dbg_printf("%s: DUT timeout, mask 0x%X\n", who, mask);
    // Multiplying by 17 copies the nibble into both halves: a status of 0x50 gives mask 5 and a
    // result of 0x55. When the engine itself hangs, 0xFF marks all four sockets the same way.
    return static_cast<u8>(mask * 17);  // the sockets in both nibbles: failed, and timed out
  }
  ose::dbg_printf("%s: unexpected failure \n", who);
  return 0xFF;
}

u8 NANDHardwareAPI::SM_ProgData_GetResult() {
  bool timed_out = false;
  const u8 r = PollResult(1000001, "ProgData_GetResult", &timed_out);
  // The pulse is sent just after a failure, to free the engine for the next operation; a clean
  // finish leaves the registers alone.
  if (timed_out) PulseReset();
  return r;
}

u8 NANDHardwareAPI::SM_VerData_GetResult() {
  bool timed_out = false;
  u32 r = PollResult(100000, "VerData_GetResult", &timed_out);
  // The compare result is read before the reset pulse clears it.
  const u32 comp = *m_SM_COMP_Q_REG;
  if (timed_out) PulseReset();
  if (comp >= 256) {
    ose::dbg_printf("VerData_GetResult: SM_COMP_Q_REG return 0x%X\n", comp);
    Fail(32, __LINE__, "VerData_GetResult: invalid SM_COMP_Q_REG");
  }
  // Timeouts and mismatches are merged into one byte: a timeout of 0x11 with a compare result of
  // 0x02 returns 0x13. Zero means the verify passed.
  r |= comp;
  return static_cast<u8>(r);
}

u32 NANDHardwareAPI::GetBitErrStatus(u8 (*sectors)[4], u16 main_bytes, u16 spare_bytes) {
  // One row per 512 bytes of main area, so 2048 bytes need four rows in `sectors`. A remainder
  // below 512 gets none.
  const u32 count = main_bytes / 512u;
  if (m_biterr_memory) {
    // The sector layout, then the per-sector counts the FPGA keeps for it.
    *m_SM_SECTOR_LAYOUT_REG =
        main_bytes | (u32{spare_bytes} & 0x3FFF) << 16 | u32{m_sector_struct & 3u} << 30;
    // The layout must be written before the counts are read. For 2048 main bytes, 64 spare bytes
    // and structure 1 the register gets 0x40400800. FPGAs without this memory return rows of
    // zeros, so the caller sees no stale data.
    if (sectors && count) hw::bus().read_words_be(m_biterr_mem_p.addr(), &sectors[0][0], count);
  } else if (sectors) {
    std::memset(sectors, 0, 4 * count);
  }
  return *m_SM_BITERR_REG;
}

// ---- block RAM and mass storage ---------------------------------------------------------------

void NANDHardwareAPI::ZV_StartOp(AlgorithmTypes::DEV_OP_E op, u32 words, u32 buf_addr, bool half,
                                 bool pointers, bool second) {
  if (*m_SM_CTRL_REG & SM_BUSY) {
    Fail(32, __LINE__, "ZV_StartOp: SM is busy!");
    return;
  }
  const bool x16 = m_data_width == 16;
  // These registers are loaded on request and count bytes, hence the doubling for 16-bit data.
  if (pointers) {
    *m_SM_PTR_REG[0] = x16 ? 2 * words : words;
    *m_SM_PTR_REG[1] = x16 ? 2 * words : words;
  }
  *m_SM_START_ADDR_REG = (words & 0xFFFF) + (second ? kSmBank : 0u);
  // The address wraps at the block RAM size, so callers can pass a running offset. It is halved
  // for 16-bit data because the register counts bus items.
  const u32 at = buf_addr % kZVBramSize;
  *m_SM_XFER_LEN_REG = x16 ? at / 2 : at;
  u32 bits = 0;
  // Blank check and verify start the same engine operation. For an operation other than these and
  // program, the registers are written but the engine is not started.
  if (op == AlgorithmTypes::DEV_OP_BLANK_CHECK || op == AlgorithmTypes::DEV_OP_VERIFY)
    bits = half ? SM_START_VERIFY_INTERLEAVED : SM_START_VERIFY;
  else if (op == AlgorithmTypes::DEV_OP_PROGRAM)
    bits = SM_START_PROG;
  if (bits) StartEngine(bits);
}

void NANDHardwareAPI::ZV_CopyBRAMBuffer(u8* dst, u32 nbytes, u32 byte_addr, bool) {
  if (nbytes % 4) {
    Fail(32, __LINE__, "assert failed: (nBytes%4)==0");
    return;
  }
  if (byte_addr % 4) {
    Fail(32, __LINE__, "assert failed: (byte_addr%4)==0");
    return;
  }
  const u32 bram = m_bram_p[0].addr();
  u32 pos = byte_addr % kZVBramSize;
  while (nbytes > 0) {
    // Treats the block RAM as a ring. A 40-byte copy that begins 16 bytes before the end takes 16
    // bytes there and 24 from offset 0. Both alignment checks above keep each chunk a whole number
    // of words.
    const u32 chunk = std::min(nbytes, kZVBramSize - pos);
    hw::bus().read_words_be(bram + pos, dst, chunk / 4);
    dst += chunk;
    nbytes -= chunk;
    pos = 0;
  }
}

void NANDHardwareAPI::ZV_SetBRAM_Mux(int mux) {
  // Only 0 and 2 are valid, and they map to the single multiplexer bit being clear or set.
  if (mux == 0 || mux == 2)
    SetBits(m_ms_ctrl_p, MS_BRAM_MUX, mux == 2);
  else
    Fail(32, __LINE__, "assert failed: false");
}

void NANDHardwareAPI::ZV_DataInputSel(int sel) {
  SetBits(m_SM_CTRL_REG, SM_DATA_INPUT_SEL, sel != 0);
}

void NANDHardwareAPI::ZV_MassStorageSetAddrWrapMode(int on) {
  SetBits(m_ms_ctrl_p, MS_ADDR_WRAP, on != 0);
}

int NANDHardwareAPI::ZV_MassStorageGetCurrentBRAMBuffer() {
  return (*m_ms_ctrl_p & MS_BUFFER_SEL) ? 1 : 0;
}

void NANDHardwareAPI::ZV_MassStorageSetBRAMAddr(u32 addr) {
  // The address must not change during a transfer, so a busy unit is refused before anything is
  // written.
  if (*m_ms_ctrl_p & MS_BUSY) {
    Fail(553, __LINE__, "SM_BUSY\n");
    return;
  }
  const u32 v = 2 * addr;
  *m_SM_MS_BRAM_ADDR_REG = v;
  // Looks ten more times for a transfer starting right after the write, which would make the new
  // address unreliable.
  for (int i = 0; i < 10; ++i) {
    if (*m_ms_ctrl_p & MS_BUSY) {
      Fail(553, __LINE__, Text("SM_BUSY: i=%03d\n", i).buf);
      return;
    }
  }
  // Waits until the register shows the new address, which is held doubled: 0x100 is written as
  // 0x200. The low three bits are left out of the comparison. Giving up after 10000 reads is
  // reported through Fail.
  int i = 0;
  while (i < 10000 && (*m_SM_MS_BRAM_ADDR_REG & ~7u) != (v & ~7u)) ++i;
  if (i == 10000) Fail(553, __LINE__, Text("i=%03d\n", i).buf);
}

void NANDHardwareAPI::ZV_Reset() {
  ZV_MassStorageSetAddrWrapMode(0);
  SM_ResetSwitchMask();
  SD_MassStorageSetNumPages(16);
}

// The argument type picks the overload: `true` selects the second buffer here, while the integer 1
// asks the other overload for one page. This one keeps the page count already set.
void NANDHardwareAPI::SD_MassStorageLoad(bool second_buffer) {
  u32 v = *m_ms_ctrl_p & ~MS_BUFFER_SEL;
  if (second_buffer) v |= MS_BUFFER_SEL;
  *m_ms_ctrl_p = v | MS_START;
}

void NANDHardwareAPI::SD_MassStorageLoad(int pages) {
  // Checked before the page count is touched, so that a running transfer keeps its settings.
  if (*m_ms_ctrl_p & MS_BUSY) {
    Fail(553, __LINE__, "SD_MassStorageLoad: mass storage busy");
    return;
  }
  SD_MassStorageSetNumPages(pages);
  *m_ms_ctrl_p |= MS_START;
}

void NANDHardwareAPI::SD_MassStorageSetNumPages(int pages) {
  // The field holds the count less one, so 16 pages are stored as 15 and 0 pages cannot be
  // expressed.
  const u32 field = (static_cast<u32>(pages - 1) << MS_PAGES_SHIFT) & MS_PAGES_MASK;
  *m_ms_ctrl_p = (*m_ms_ctrl_p & ~MS_PAGES_MASK) | field;
}

void NANDHardwareAPI::SD_MassStorageWaitDone() {
  u32 v = 0;
  // A timeout is reported after 750000 reads. If Fail returns, the wait starts over, so the method
  // leaves normally only once the busy bit has cleared.
  for (;;) {
    u32 i = 0;
    for (; i < 750000; ++i) {
      v = *m_ms_ctrl_p;
      if (!(v & MS_BUSY)) break;
    }
    if (i < 750000) break;
    Fail(553, __LINE__, "SD_MassStorageWaitDone: mass storage busy time-out");
  }
  // The error bits come from the same reading that showed the unit idle, and each is reported
  // separately.
  if (v & (1u << 11)) Fail(553, __LINE__, "SD_MassStorageWaitDone: mass storage error 1");
  if (v & (1u << 12)) Fail(553, __LINE__, "SD_MassStorageWaitDone: mass storage error 2");
  if (v & (1u << 13)) Fail(553, __LINE__, "SD_MassStorageWaitDone: mass storage error 3");
}
