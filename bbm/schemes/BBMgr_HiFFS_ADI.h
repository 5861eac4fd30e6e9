// BBMgr_ADI_HiFFS ("ADI With HiFFS System"): a device in a boot area (blocks 0-7), a data area
// and a reserved block area (RBA) of m_blk_bad_max + K blocks at its end (K = "HiFFS Version",
// 2 for 0). Boot blocks 0 .. "BootCode SizeBlock" - 1 are skip-laid in blocks 0-7; data blocks
// keep their numbers, a bad one replaced by a good block counted down from the device's top;
// the last K image blocks are the K copies of the map table, on the first good blocks of the
// RBA. The map table has one 32-bit entry per RBA block (free 00FFFFFF, map block 00FFFFFC,
// bad 00FFFFF9, else the bad block it replaces), served in 512-byte map sectors (magic,
// sequence, page, 120 entries, checksum) with the XSR position-parity code of the sector and a
// code of the spare bytes in the spare area. The image is the device's size.
#pragma once

#include "bbm/kit/host_mem.h"
#include "bbm/scheme_registration.h"

class BBMgr_ADI_HiFFS : public BadBlockMgr {
 public:
  BBMgr_ADI_HiFFS(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;

  static constexpr u32 kEntriesPerPage = 120;
  static constexpr u32 kFree = 0x00FFFFFF;
  static constexpr u32 kMapBlock = 0x00FFFFFC;
  static constexpr u32 kBad = 0x00FFFFF9;
  static constexpr u32 kMagic = 0x5DB3C70E;

  // The settings, the checks, the tables and pages, the boot and map block selection.
  u32 Initialize() override;
  // Boot blocks by the boot map, map copies by the map blocks, other blocks in place or on
  // their replacement.
  void BlockNumTranslate(u32 logical, u32* phys) override;
  u32 NumBlocksProgGet() override { return m_dwDataBlocks + m_MapTableNumBlocks; }
  u32 NumBlocksReadGet() override { return m_dwDataBlocks + m_MapTableNumBlocks; }
  u32 NumWordsProgPerPageGet(u32 block, u32 page) override;
  // Image pages below the map copies; the map copies' pages per socket.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  // The framework's checks, the boot area's bad blocks per socket, then the boot maps, map
  // blocks, map tables and replacements.
  bool BadBlocksReadNotify() override;
  void NewImageDataNotify() override {}
  ~BBMgr_ADI_HiFFS() override;
  virtual int BMPBufferGenerate();

  u32 m_dwRBAStartBlk = 0;
  u32 m_dwRBABlocks = 0;
  u32 m_dwDataBlocks = 0;
  u32 m_dwPageBytes = 0;
  u32 m_dwMapEntries = 0;
  bbm::kit::PerSocket<hostif::HostArray<u32>> m_pdwMapTable;
  hostif::HostArray<u8> m_pBlankPage;
  bbm::kit::PerSocket<hostif::HostArray<u8>> m_pMapPage;
  bbm::kit::PerSocket<hostif::HostArray<u32>> m_pdwBootMap;
  bbm::kit::PerSocket<hostif::HostArray<u32>> m_pdwMapBlocks;
  u32 m_dwBootMapEntries = 0;
  u32 m_dwBootCodeBlocks = 0;
  u32 m_MapTableNumBlocks = 0;

 private:
  void BootLoaderBlockMapGenerate();
  void SetSpareAreaValues(const u8* main, u8* spare) const;
  // The 32-bit sum of `length` little-endian words.
  static u32 calc_checksum(const u8* words, u32 length);
  // The map sector of map page `page` of copy `copy` of socket s into `page_p`.
  void WriteMapSector(u32 s, u32 copy, u32 page, u8* page_p) const;
};
