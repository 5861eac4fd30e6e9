// Bus addresses of the simulated programmer.
//
// The FPGA sits on chip select 3 at 0xFA400000 (board type 1). The host hands out the register
// addresses by index (HwAddressGet); everything the module derives from them (the engine, the
// block RAM, the scope register) lies in the same 64 KB window B and the window above it.
#pragma once

#include "hostif/types.h"

namespace sim::map {

// Processor internal memory map (special register 638) and its memory controller.
constexpr u32 kImmr = 0xFF000000u;
constexpr u32 kBR0 = kImmr + 0x100, kOR0 = kImmr + 0x104;
constexpr u32 kBR3 = kImmr + 0x118, kOR3 = kImmr + 0x11C;

// FPGA window B.
constexpr u32 kFpgaBase = 0xFA400000u;
constexpr u32 kFpgaSize = 0x00020000u;  // registers, engine, block RAM, bit-error memory

constexpr u32 kDutData0 = kFpgaBase + 0x00;  // indexes 0-3: per-socket data, 16 bits each
constexpr u32 kScope = kFpgaBase + 0x0C;     // derived: B + 0x0C
constexpr u32 kPinCtrl = kFpgaBase + 0x10;   // index 4, 32 bits
constexpr u32 kMode = kFpgaBase + 0x14;      // index 5
constexpr u32 kCtrl = kFpgaBase + 0x18;      // index 6
constexpr u32 kStrobe = kFpgaBase + 0x1C;    // index 7
constexpr u32 kOscCtrl = kFpgaBase + 0x20;   // index 8, 32 bits
constexpr u32 kIoCfg2 = kFpgaBase + 0x24;    // index 9, 32 bits
constexpr u32 kVersion = kFpgaBase + 0x2C;   // index 12
constexpr u32 kDutRead0 = kFpgaBase + 0x30;  // indexes 13-16: per-socket read-back
constexpr u32 kOscFreq = kFpgaBase + 0x38;   // index 21, 32 bits
constexpr u32 kNandCfg = kFpgaBase + 0x3C;   // index 26
constexpr u32 kGangPort = kFpgaBase + 0x40;
constexpr u32 kSinglePort = kFpgaBase + 0x42;
constexpr u32 kComparePort = kFpgaBase + 0x44;  // InfoWord3
constexpr u32 kCompareMask = kFpgaBase + 0x46;  // InfoWord4
constexpr u32 kInfoWord1 = 0x00000001u;         // host information word (no meaning here)

// Speed-up engine registers, B + offset (32 bits each).
constexpr u32 kSmCtrl = 0x80;     // control/status
constexpr u32 kSmConfig = 0x84;   // address bytes, two-byte read, bus width, wait states
constexpr u32 kSmStart = 0x88;    // length in bus words, bank bit
constexpr u32 kSmCompare = 0x8C;  // compare result, bit s: socket s differed
constexpr u32 kSmSwitch0 = 0x90;  // switch registers 0x90, 0x94, 0x98
constexpr u32 kSmPinMap = 0xA0;
constexpr u32 kSmBitErr = 0xA4;        // bit-error counts per socket
constexpr u32 kSmExtPin = 0xA8;        // socket-specific pin levels
constexpr u32 kSmBusyWait = 0xAC;      // delay before the first busy poll, 48 MHz clocks
constexpr u32 kSmXferLen = 0xB0;       // ZV: block-RAM start of the page data, in bus words
constexpr u32 kSmPointer0 = 0xB4;      // ZV pointer registers 0xB4, 0xB8
constexpr u32 kSmSectorLayout = 0xBC;  // bit-error sectors: main bytes, spare bytes, structure
constexpr u32 kSmMsBramAddr = 0x250;   // mass-storage block-RAM address (twice the byte address)
constexpr u32 kRegsSize = 0x400;       // the register part of the window

// Memory part of the window, B + offset.
constexpr u32 kRamBase = 0x10000;
constexpr u32 kBram0 = 0x10000;  // block RAM, first half
constexpr u32 kBram1 = 0x14000;  // second half
constexpr u32 kBramHalf = 0x4000;
constexpr u32 kAddrSet0 = 0x12000;  // engine address sets: five words each
constexpr u32 kAddrSet1 = 0x12020;
constexpr u32 kBitErrMem = 0x16000;  // bit-error memory: per sector, one byte per socket
constexpr u32 kZvBram = 0x18000;     // ZV FPGA block RAM (second half at 0x1A400)
constexpr u32 kZvBramHalf = 0x2400;
constexpr u32 kZvBramSize = 0x4800;

// Fixed addresses outside the FPGA window.
constexpr u32 kMassStorage = 0xFA800218u;
constexpr u32 kMassStorageExtra = 0xFA800224u;  // further fixed registers up to 0xFA80024C
constexpr u32 kMassStorageExtraEnd = 0xFA800250u;
constexpr u32 kCounter = 0xFA20099Cu;

// Host register index -> bus address (0 for an index the programmer does not have).
constexpr u32 hw_address(u32 index) {
  switch (index) {
    case 0:
    case 1:
    case 2:
    case 3:
      return kDutData0 + 2 * index;
    case 4:
      return kPinCtrl;
    case 5:
      return kMode;
    case 6:
      return kCtrl;
    case 7:
      return kStrobe;
    case 8:
      return kOscCtrl;
    case 9:
      return kIoCfg2;
    case 12:
      return kVersion;
    case 13:
    case 14:
    case 15:
    case 16:
      return kDutRead0 + 2 * (index - 13);
    case 21:
      return kOscFreq;
    case 26:
      return kNandCfg;
    default:
      return 0;
  }
}

}  // namespace sim::map
