// Bus addresses of the simulated programmer.
//
// The FPGA sits on chip select 3 at 0xFA400000 (board type 1). The host hands out the register
// addresses by index (HwAddressGet); everything the module derives from them (the engine, the
// block RAM, the scope register) lies in the same 64 KB window B and the window above it.
#pragma once

#include "hw/types.h"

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

// Fixed addresses outside the FPGA window.
constexpr u32 kMassStorage = 0xFA800218u;
constexpr u32 kMassStorageExtra = 0xFA800224u;  // further fixed registers up to 0xFA80024C
constexpr u32 kMassStorageExtraEnd = 0xFA800250u;
constexpr u32 kCounter = 0xFA20099Cu;

// Host register index -> bus address (0 for an index the programmer does not have).
constexpr u32 hw_address(u32 index) {
  switch (index) {
    case 0: case 1: case 2: case 3: return kDutData0 + 2 * index;
    case 4: return kPinCtrl;
    case 5: return kMode;
    case 6: return kCtrl;
    case 7: return kStrobe;
    case 8: return kOscCtrl;
    case 9: return kIoCfg2;
    case 12: return kVersion;
    case 13: case 14: case 15: case 16: return kDutRead0 + 2 * (index - 13);
    case 21: return kOscFreq;
    case 26: return kNandCfg;
    default: return 0;
  }
}

}  // namespace sim::map
