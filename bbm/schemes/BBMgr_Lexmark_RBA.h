// BBMgrLexmarkRBA ("Lexmark RBA style"): every image block keeps its block number; each listed
// bad block is replaced by a block of the reserved area (RBA) at the top of the device, handed
// out from the block below "Lex: Next Block of Reserved Area" downward, one per listed block (a
// replacement that is itself listed is replaced again). The table lives in block 0: page 0
// carries header fields describing the device, page 30 (512-byte pages) or 63 (2048-byte
// pages) one 4-byte entry per listed block (bad block, replacement; 16 bits each, in the byte
// order "Lex: Data Swap Mode" gives), each page with a CRC byte and a code word in its spare
// area (bbm/ecc/lexmark_ecc.h). On a programmed device the scan reads the entries back (table
// style). The verify's error-bit allowances come from "Max Error Bits Per Block" and the
// "No Error Bits Area" features. A block without the table page, a device size or reserved area
// the fields cannot hold is refused at Initialize; a socket whose listed block or replacement
// does not fit 16 bits fails.
#pragma once

#include <string>

#include "bbm/kit/host_mem.h"
#include "bbm/scheme_registration.h"

class BBMgrLexmarkRBA : public BadBlockMgr {
 public:
  BBMgrLexmarkRBA(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;

  u32 Initialize() override;
  // The three-argument form, called through the table.
  void BlockNumTranslate(u32 blk, u32* phys) override { BlockNumTranslate(blk, phys, 0); }
  // min(m_img_blocks, m_dev_blocks - m_RbaBlocks).
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  bool BadBlocksReadNotify() override;
  int BB_QueryStyle() override { return BBMARK_TABLE; }
  bool BB_InitialHandleBBMark() override;
  int BB_TableQueryPage(int index, int& block, int& page) override;
  bool BB_TableAnalyzeResult(int index, u16** pages) override;
  int BB_TableGetNumPages() override { return 1; }
  bool BB_GetBadBlockInfo(u8* info) override;
  u32 ErrorBitsAllowedPerSector(int block) override;
  u32 TotallyErrorBitsAllowedInBlock(int) override { return m_maxErrorBitsPerBlock; }
  ~BBMgrLexmarkRBA() override;
  // Added slot: each socket's block goes to its replacement, and on while the replacement is
  // listed itself; error 40 when a block lands past the device. A socket failed at the scan
  // places nothing (0xFFFFFFFF). `first` is not used.
  virtual void BlockNumTranslate(u32 blk, u32* phys, u32 first);

  // The 32-bit value x as the table stores it: mode 2 x0 x1 x2 x3 (least significant first),
  // mode 1 x2 x3 x0 x1, any other mode x3 x2 x1 x0.
  static void StoreField(u8* at, u32 x, u32 mode);
  static u32 LoadField(const u8* at, u32 mode);

  u32 m_RbaBlocks;
  u32 m_RbaNext;
  u32 m_dataSwapMode = 2;
  hostif::HostArray<u8> m_rbaHeaderBuf[MAX_SOCKET_NUM];
  hostif::HostArray<u32> m_replacement[MAX_SOCKET_NUM];
  u32 m_manufacturerId = 255;
  u32 m_deviceId = 255;
  u32 m_tableOffset = 0;
  u32 m_tableFound[MAX_SOCKET_NUM] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
  hostif::HostArray<u8> m_BadBlockInfo_p;
  hostif::HostArray<u8> m_pageBuf[MAX_SOCKET_NUM];
  u32 m_maxErrorBitsPerBlock = 0xFFFFFFFFu;
  u32 m_noErrorBitsStart = 0;
  u32 m_noErrorBitsCount = 0;

  static constexpr u32 kEntriesRead = 64;  // entries the read-back covers

 private:
  u32 TablePage() const { return m_mainarea_sz_bytes == 512 ? 30 : 63; }
  u32 EntryStart() const { return m_mainarea_sz_bytes == 512 ? 0 : 1024; }
  // The entries a socket's table may hold: what the header image, the table page's data area
  // and the read-back all cover.
  u32 EntryLimit() const;
  // The spare bytes over the code input at page + from: 00, the CRC byte three times, the
  // code word three times.
  void WriteCode(u8* page, u32 from, u32 spareAt) const;
  // Socket s fails with `text` in the event log; true when the host asks to stop.
  bool FailSocket(u32 s, const std::string& text);

  u32 m_entries[MAX_SOCKET_NUM] = {};  // entries in each socket's header image
  // The socket's replacements were computed at the last scan (false: it failed there, and its
  // listed blocks have no place: 0xFFFFFFFF, no error).
  bool m_mapped[MAX_SOCKET_NUM] = {};
};
