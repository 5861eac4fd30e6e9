// BBMgr_Datalight_FlashFX_Tera ("Datalight FlashFX Tera"): image block b on physical block b,
// every bad block replaced by a good block from the top of the device. The top RA = max + 2
// blocks form the reserved area (max = "BB: max allowed", or about 2 % of the device); image
// blocks in its top max blocks are not programmed. The image's last block carries the bad-block
// table instead of image data ("dBBM5.00" header, one entry per reserved block from the top:
// the bad block a reserved block replaces, or its own number with flag 1 for the header and next
// blocks, 0xFFFFFFFF for a free one, a CRC-32), programmed into the highest good block; its pages
// carry fixed spare marks and the 3-byte software Hamming code of every 512 bytes at "ECC store
// from".
#pragma once

#include <functional>
#include <vector>

#include "bbm/kit/host_mem.h"
#include "bbm/scheme_registration.h"

class BBMgr_Datalight_FlashFX_Tera : public BadBlockMgr {
 public:
  BBMgr_Datalight_FlashFX_Tera(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;

  // The settings, the buffers, the layout notes and the program selection.
  u32 Initialize() override;
  // The header block for the image's last block; a listed block's replacement; else the block.
  void BlockNumTranslate(u32 logical, u32* phys) override;
  u32 NumBlocksProgGet() override { return m_img_blocks; }
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  // The table pages of the image's last block (one per socket); the image otherwise.
  int PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  // BadBlockMgr's checks, then per socket the header and next blocks and the replacements, and
  // the tables. True when the host asked to stop.
  bool BadBlocksReadNotify() override;
  void NewImageDataNotify() override {}
  ~BBMgr_Datalight_FlashFX_Tera() override;

  // Builds the four tables from the lists and the header blocks. 0.
  virtual u32 BMPBufferGenerate();

  u32 m_dwBBMTableBytes = 0;                         // 4 x RA + 48
  bbm::kit::PerSocket<std::vector<u8>> m_pBBMTable;  // the table and room for one page
  bbm::kit::PerSocket<std::vector<u8>> m_pPageBuf;   // a table page
  u32 m_ReservedAreaBlocks = 0;                      // RA
  u32 m_dwSerialNumber = 0;
  bbm::kit::PerSocket<u32> m_HeaderPhyBlock{};
  bbm::kit::PerSocket<u32> m_HeaderPhyBlockNext{};
  u32 m_ECCStoreFrom_Byte = 0;

 private:
  // Lowers `b` by one for every entry of socket s's list met on passes from its last entry to
  // its first, until a pass lowers nothing or `more` says to stop; false when `more` stopped it.
  bool LowerPast(u32 s, u32& b, const std::function<bool()>& more) const;
};
