// BBMgr_Samsung_GBBM2_XSR ("Samsung GBBM2 XSR"): the GBBM replacement layout (bbm/kit/gbbm.h)
// with image block b on block "UBA area: Start block" + b and three control blocks in the
// reserved block area: the first good RBA block holds the ULOCKPCH header with the unlocked
// area's bad-block map (UBMP), the next good one is a blank block, and the highest good block of
// the device holds the LOCKPCHD header with the partition table (PARTI, from the host's
// "Partition N ..." keys) and the locked area's bad-block map (LBMP).
//
// Control pages, per socket (numbers little-endian, bytes not listed 0xFF):
//   ULOCKPCH  "ULOCKPCH" 01 00 <blank control block, 16 bits> 00 x 8
//   LOCKPCHD  "LOCKPCHD" 01 00 <LOCKPCHD block, 16 bits> 00 x 8
//   PARTI     "PARTI" 00 00 00, 00 10 01 00, <entries, 32 bits>, per entry ID, attribute, start,
//             length (32 bits each); the rest of the main area 0
//   UBMP      FE FC 01 00, LBMP FE FC 00 00, then (block, replacement - RBA start) pairs
// with spare values by page size: on 512-word x8 pages a page number, FE FF FF and the 3-byte
// Hamming code of the first 512 bytes (not complemented); on 512-word x16 pages FE at spare
// bytes 5 and 21; on 1024- and 2048-word pages FF FF FF FF FF FE FF FF. On a 16-bit bus whose
// host does not exchange the bytes of each word itself, the scheme does. 512-word pages hand the
// pages out as they stand (x8) or doubled (x16); 1024-word pages are composed of 512-byte
// sectors with a 16-bit-word Hamming code per sector (ECC_GenM).
//
// m_UBAImageBlks holds the number of image blocks (m_dwImgBlocks of the format), m_bufBytes the
// page bytes (m_dwPageBytes), m_blankPage and m_composedPage the blank and output pages.
#pragma once

#include <array>

#include "bbm/kit/gbbm.h"
#include "bbm/scheme_registration.h"

class BBMgr_Samsung_GBBM2_XSR : public bbm::kit::GbbmLayout<BBMgr_Samsung_GBBM2_XSR, 3> {
 public:
  explicit BBMgr_Samsung_GBBM2_XSR(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;
  static constexpr u8 kLastKind = bbm::kit::kGbbmLbmp;
  static constexpr u32 kMaxParts = 31;
  static constexpr u32 kMapLimit = 127;  // map rows the first 512 bytes of a map page hold

  u32 Initialize() override;
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  ~BBMgr_Samsung_GBBM2_XSR() override;
  bool PCBBufferGenerate() override;
  bool CalculateReplacementBlks() override;

  // Control block k of socket s: the ULOCKPCH block, the blank control block, the LOCKPCHD block.
  u32 ControlBlock(u32 k, u32 s) const {
    return k == 0 ? m_dwULockPCHBlk[s] : k == 1 ? m_dwULockPCHNextBlk[s] : m_dwLockPCHBlk[s];
  }

  struct PartitionEntry {
    u32 id = 0, attribute = 0, start = 0, length = 0;
  };

  u8 m_ucDataWidth;                           // the constructor's bus width: 8 or 16
  u32 m_dwLockPCHBlk[kMaxSockets] = {};       // the highest good block of the device
  u32 m_dwULockPCHBlk[kMaxSockets] = {};      // the first good block from the RBA start
  u32 m_dwULockPCHNextBlk[kMaxSockets] = {};  // the next good block above it
  bbm::kit::GbbmPages m_pULockPCHPage, m_pPartiPage, m_pLockPCHPage, m_pUBMPPage, m_pLBMPPage;
  u32 m_dwDevicePartitionID[kMaxParts] = {};
  u32 m_dwDevicePartitionAttribute[kMaxParts] = {};
  u32 m_dwDevicePartitionStart[kMaxParts] = {};
  u32 m_dwDevicePartitionLength[kMaxParts] = {};
  u8 m_partition_num = 0;  // entries of the PARTI page
  std::array<PartitionEntry, kMaxParts> m_pPartitionTable{};

 private:
  // Reads the partitions up to the first one the host lacks a key of.
  void InitializePartInfo();
  // The spare values of a 512-word x8 page of `kind`, and of the larger pages.
  void SetSpareAreaValues(u8* page, u8 kind);
  // The spare values of this format's page size (error 552 for a size without them).
  void WriteSpare(u8* page, u8 kind);
  void CheckPageGeometry() const;
  int SmallPage(u32 k, u32 page, DATA_MODE_E& mode, u8** data);
  int LargePage(u32 k, u32 page, DATA_MODE_E& mode, u8** data);
};
