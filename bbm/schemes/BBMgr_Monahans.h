// BBMgr_Monahans ("Monahans BBM"): the Monahans application processor's NAND boot. No block
// moves unless it is bad: each bad block is relocated to a good block of a reserved area counted
// down from "MON: Next Block of Reserved Area" (the device's end by default), and each socket's
// relocation table is written into the last page of block 0, with the Monahans 6-byte ECC of
// every 512 bytes in its spare area when "Spare area" is set. Large-page devices (64 spare bytes).
//
// The table page (16-bit words, little-endian on an 8-bit bus, one bus word each on a 16-bit
// bus): 0x524E, the count n, then per listed bad block its number and its replacement (0xFFFF
// for a block inside the reserved area); 0xFF up to 4 + 4 x reserved bytes, the image's own
// page data after that.
#pragma once

#include "bbm/kit/host_mem.h"
#include "bbm/scheme_registration.h"

class BBMgr_Monahans : public BadBlockMgr {
 public:
  BBMgr_Monahans(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;

  // The geometry, the reserve, the options, the deselection of the top reserved blocks and the
  // per-socket buffers.
  u32 Initialize() override;
  // The three-argument form with 0.
  void BlockNumTranslate(u32 logical, u32* phys) override;
  u32 NumBlocksProgGet() override;  // min(m_img_blocks, m_dev_blocks - m_reserved_blocks)
  u32 NumBlocksReadGet() override;  // NumBlocksProgGet()
  // The image page; the last page of block 0 per socket carries the table, and with "MON: Force
  // filling FF to reserved bad block tables" the 23 pages before it stay erased.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  int PageDataGetRead(u32 blk, u32 page, u8*& data, ImagePageInfo& info) override;
  // The base checks, then each socket's replacements and table page; a socket with more bad
  // blocks than reserved blocks fails alone and gets no table.
  bool BadBlocksReadNotify() override;
  ~BBMgr_Monahans() override;

  // A listed block goes to its replacement in each socket that has a table; error 40 for a
  // block beyond the device. `first` is not used.
  virtual void BlockNumTranslate(u32 logical, u32* phys, u32 first);

  u32 m_reserved_blocks;  // "MON: Number of Reserved blocks"
  u32 m_reserved_next;    // the block above the reserved area
  u8 m_update_ecc;        // the table page gets fresh ECC bytes
  u8 m_force_ff;          // the pages before the table page stay erased
  bbm::kit::PerSocket<bbm::kit::HostArray<u32>> m_reloc_block_p;  // replacement of entry k
  bbm::kit::PerSocket<bbm::kit::HostArray<u8>> m_table_page_p;    // the table page

 private:
  u32 m_tables = 0;  // the sockets whose table the last notification built (bit s)
};
