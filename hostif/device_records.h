// Device records handed to the algorithm by the device definition and the host.
//
// Records with a stated layout are big-endian byte images built from be16/be32 fields, so their
// size and byte order are exactly those of the controller; the others are native structs.
#pragma once

#include <cstddef>

#include "hostif/types.h"

// Device parameters: 84 bytes, big-endian.
struct DEVPARMS {
  be32 reserved_0;        // 0
  be32 adapter;           // 4: adapter number
  u8 reserved_8[2];       // 8
  be16 manufacturer_id;   // 10
  be16 device_id;         // 12
  u8 data_width;          // 14: 8 or 16
  u8 reserved_15[5];      // 15
  be32 num_sectors;       // 20
  u8 reserved_24[2];      // 24
  be16 voltage_vcc;       // 26
  be16 voltage_vpp;       // 28
  be16 voltage_vih;       // 30
  be16 voltage_ref;       // 32
  u8 reserved_34[2];      // 34
  be32 erase_timeout;     // 36: status polls allowed for one block erase
  be32 program_timeout;   // 40: busy polls allowed for one page program
  u8 reserved_44[4];      // 44
  be32 reserved1;         // 48: option word 1
  be32 reserved2;         // 52: option word 2
  be32 reserved3;         // 56: option word 3
  be32 reserved4;         // 60: option word 4
  be16 voltage_vcc_high;  // 64
  be16 voltage_vpp_high;  // 66
  be16 voltage_vih_high;  // 68
  be16 voltage_vcc_low;   // 70
  be16 voltage_vpp_low;   // 72
  be16 voltage_vih_low;   // 74
  be16 voltage_vcc_prog;  // 76
  be16 voltage_vpp_prog;  // 78
  be16 voltage_vih_prog;  // 80
  u8 reserved_82[2];      // 82
};
static_assert(sizeof(DEVPARMS) == 84, "DEVPARMS is an 84-byte record");

// Device pins: 1296 bytes; the algorithm reads no field of it.
struct DEVPINS {
  u8 bytes[1296];
};
static_assert(sizeof(DEVPINS) == 1296);

// Device sectors: the first and last bus address of each sector (one sector per block), 16384
// bytes, big-endian.
struct DEVSECTORS {
  struct Sector {
    be32 start;
    be32 end;
  } sector[2048];
};
static_assert(sizeof(DEVSECTORS) == 16384);

// Sector groups of the 64-bit records: base, size and count of each group.
struct DEVSECTORGROUPS {
  struct Group {
    u64 base;
    u64 size;
    u32 count;
  } group[16];
  u32 num_groups;
};

// 64-bit device parameters: DEVPARMS with 64-bit sizes. No field is read by this system.
struct DEVPARMS_64 {
  DEVPARMS parms;
  u64 num_sectors64;
};

// NAND parameter set of the current form (with pins). Native layout: the scheme name is a
// pointer, which does not fit the controller's 32-bit slot.
struct RirEdurParamsPins {
  u32 blocks;        // blocks per device, all dies together
  u32 image_blocks;  // blocks the image may occupy
  u32 pages_per_block;
  u32 max_bad_blocks;
  u32 main_size;      // main-area bus words per page
  u32 spare_size;     // spare-area bus words per page
  u32 address_style;  // 0 to 7
  u32 read_timeout;   // busy polls allowed for a page read
  u32 reset_timeout;  // busy polls allowed after a reset
  u32 pinCtl1;        // second to fifth pin given to InitPins
  u32 pinCtl2;
  u32 pinCtl3;
  u32 pinCtl4;
  u32 pinCE;  // chip-enable pin (first pin given to InitPins)
  u32 pinSE;
  const char* scheme_name;  // may be null
  u32 sector_offset;
  u8 api_option;
};

// The older parameter set: the first nine fields, no pins.
struct RirEdurParams {
  u32 blocks;
  u32 image_blocks;
  u32 pages_per_block;
  u32 max_bad_blocks;
  u32 main_size;
  u32 spare_size;
  u32 address_style;
  u32 read_timeout;
  u32 reset_timeout;
};

// One die: 0 device ID, 1 chip-enable pin, 2 first block, 3 last block (inclusive); 4-7 unused.
struct NandDieInfo {
  u32 word[8];
};

// One OTP page of the device: 16 bytes, big-endian.
struct NAND_OTP_Entry {
  be32 sector;  // host sector number
  be32 block;   // device block
  be32 page;    // page within the block
  be32 column;  // column address within the page
};
static_assert(sizeof(NAND_OTP_Entry) == 16);

// The device's OTP pages and the command bytes that open the OTP area. The numbers are laid out
// big-endian as on the controller; the controller's 32-bit pointer slot at offset 36 cannot hold
// a native pointer, so the entry table is reached through `entries` after the record.
struct NAND_OTP_Info {
  be32 num_entries;    // 0
  u8 num_cmds;         // 4: n, at most 14
  u8 cmds[14];         // 5: entry command bytes
  u8 flags;            // 19: bit 0 send the post-address byte, bit 1 the post-data byte
  u8 post_addr_cmd;    // 20
  u8 post_data_cmd;    // 21
  u8 reserved_22[14];  // 22
  be32 entries_slot;   // 36: the controller's pointer slot, not used on this host
  const NAND_OTP_Entry* entries = nullptr;  // native pointer to the entry table
};
static_assert(offsetof(NAND_OTP_Info, flags) == 19 && offsetof(NAND_OTP_Info, entries_slot) == 36);
