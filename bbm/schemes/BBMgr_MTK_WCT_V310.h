// BBMgr_MTK_WCT_V310 ("MTK WCT/SE2/CS5 Style V310", 232): the V310 form of the MTK WCT layout.
// The image starts with an IM header naming a boot table, an image table (code images, then
// file-system images) and a control table of physical blocks; every socket's map is built from
// them and its bad blocks. Image block 0 is the dummy block: it goes to the device's last free
// block and carries the remark text, by which the scan (mark queries of page 0, byte 512)
// recognises a device this format already programmed. Every page goes to the device in the
// target's sector layout (512 data + 16 spare bytes per sector), the patched pages with the
// 4-bit BCH parity of each sector.
#pragma once

#include <string>
#include <vector>

#include "bbm/kit/host_mem.h"
#include "bbm/kit/mtk_wct.h"
#include "bbm/kit/page_buffers.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_MTK_WCT_V310 : public BBMgr_Qualcomm {
 public:
  static constexpr u16 kGoodBI = 0xFFFF;
  static constexpr u32 kBIOffset = 512;
  static constexpr u32 kSector = 528;

  using BBMgr_Qualcomm::BBMgr_Qualcomm;
  BBM_SCHEME_MEMBERS;

  // The IM header and its tables, the host's program list, the maps and the remark.
  u32 Initialize() override;
  // The socket's map; an image block without a place goes to the device's last block.
  void BlockNumTranslate(u32 blk, u32* phys) override;
  using BBMgr_Qualcomm::BlockNumTranslate;
  u32 NumBlocksProgGet() override;  // m_dev_blocks - m_blk_bad_max
  // Every page in the sector layout; the dummy block, the boot and code tables and the patched
  // file-system mapping tables per socket.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  // The base's notification, then the maps cleared.
  void NewDevicesNotify() override;
  // The base checks, then per socket the dummy block, boot, code and file-system maps.
  bool BadBlocksReadNotify() override;
  int BB_QueryStyle() override { return BBMARK_PAGECHECK; }
  // Query k (0 or 1) of page 0: the indicator at byte 512 against 0xFFFF or the remark value.
  int BB_MarkQueryPage(int query, int block, int& page, u16* expected, u16* mask) override;
  u16 BB_MarkAnalyzePageResult(int query, int block, u16* results) override;
  int BB_MarkGetNumPages(int block) override;
  // Clears the stop answer of the last scan.
  bool BB_InitialHandleBBMark() override;
  // True for devices every socket of which carries the remark on its highest good block: the
  // indicator map of query 0 is the bad blocks. Remarked devices among blank ones are failed for
  // programming; a "stop" answer sets m_infoStop, which BadBlocksReadNotify returns.
  bool BB_GetBadBlockInfo(u8* info) override;
  ~BBMgr_MTK_WCT_V310() override;

  struct TImage {
    u32 start = 0, blocks = 0, attribute = 0, reserve = 0;
  };
  struct Record {
    u32 w[3] = {};
  };
  struct FsRegion : bbm::kit::WctRegionHeader {
    u32 start = 0, tableBlocks = 0, tablePages = 0, image = 0;
    std::vector<u32> table;
    u32 TableStart() const { return start + h0; }
    u32 DataStart() const { return start + h0 + tableBlocks; }
  };

  u16 m_remarkValue = 0x1234;
  std::string m_RemarkPattern;
  bbm::kit::HostArray<u8> m_BIResult[2];
  bbm::kit::PerSocket<bbm::kit::HostArray<u32>> m_BlockMap;
  bbm::kit::PerSocket<bbm::kit::HostArray<u32>> m_IndexMap;
  bbm::kit::PageBuffers m_UsedMap;
  bbm::kit::PageBuffers m_OutPage;
  std::vector<u8> m_WorkPage;
  std::vector<TImage> m_BootTable;
  std::vector<TImage> m_ImageTable;
  u32 m_codeImageCnt = 0;
  u32 m_fsImageCnt = 0;
  s32 m_UImageIdx = -1;
  std::vector<u32> m_ctrlInfo;  // phyBlkIdx
  bbm::kit::PerSocket<std::vector<Record>> m_BootInfo;
  bbm::kit::PerSocket<std::vector<Record>> m_CodeInfo;
  u32 m_normalCBRBlockCount = 0;
  std::vector<FsRegion> m_FsRegions;
  // Per socket and region: the region's mapping-table pages.
  bbm::kit::PerSocket<std::vector<std::vector<u8>>> m_FsMapPages;
  bbm::kit::PerSocket<bbm::kit::HostArray<u32>> m_TableBytes;
  u32 m_boot1Page[kMaxSockets] = {};
  u32 m_bootEndPage[kMaxSockets] = {};
  u32 m_k0[kMaxSockets] = {};

 private:
  bool m_block0Selected = false;
  bool m_infoStop = false;  // the failure of remarked devices in the last scan was answered "stop"
  bool GetImageData(u64 offset, u8* buf, u32 size, bool dataOnly);
  u32 Word(const u8* p) const;
  void PutWord(u8* p, u32 v) const;  // device order
  void ReadTable(u32 offset, u32 entries, std::vector<TImage>& out, const char* what);
  void InitCodeData();
  void InitFSData();
  void Enable(u32 first, u32 end, u32 value);
  // The steps of BadBlocksReadNotify: 1 success, else SocketFail's answer.
  int Fail(u32 s, const char* text);
  int MakeLastGoodBlockTable(u32 s);
  int BadBlockOverNum(u32 s, const TImage& e);
  int MakeBootRemapTable(u32 s);
  int MakeCodeRemapTable(u32 s);
  int MakeFSRemapTable(u32 s);
  // Pages.
  void MakeBRLYTPage(u8* buf, u32 s) const;
  void MakeCBRPage(u8* buf, u32 s) const;
  void MakeListPage(u8* buf, u32 s) const;
  void MakeSpacePage(u8* buf, u32 s) const;
  bool MakeMappingTablePage(u8* buf, u32 s, u32 image, u32 page) const;
  const u8* FsMapPage(u32 s, u32 blk, u32 page) const;
  void ConvertFormat(u8* out, const u8* in) const;
  void SectorParity(u8* out) const;
  void DummyPage(u32 page, u8* out) const;
};
