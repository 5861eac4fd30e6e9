// A bad-block scheme for the algorithm tests: the Skip scheme, with each operation the scan,
// the blank check, the read and the marking ask the scheme about replaceable by a test, and the
// scan's calls of the scheme logged.
//
//   UseProbeScheme(rig.host);  // empty hooks, and the probe as the job's scheme
//   Probe().disturbBlankCheck = true;
//   Probe().pageDataGet = [](u32 blk, u32 page, auto& mode, u8** data, auto& info) { ... };
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "bbm/schemes/BBMgr_Skip.h"
#include "platform/host/sim_host.h"

namespace probe {

constexpr u32 kProbeSchemeId = 61000;

struct Hooks {
  // Blank check and read.
  bool disturbBlankCheck = false;
  std::function<int(u32, u32, BadBlockMgr::DATA_MODE_E&, u8**, ImagePageInfo&)> pageDataGet;
  std::function<int(u32, u32, u8*&, ImagePageInfo&)> pageDataGetRead;
  std::function<u32(u32, u32)> wordsRead;
  // The scan: a special mark list (HasSpecialBBmark while set), the style and its protocol.
  std::vector<u16> specialMark;
  bool hasSpecialMark = false;
  int style = BadBlockMgr::BBMARK_DEFAULT;
  int tablePages = 0;
  std::function<int(int, int&, int&)> tableQuery;
  std::function<bool(int, u16**)> tableAnalyze;
  std::function<int(int)> markPages;
  std::function<int(int, int, int&, u16*, u16*)> markQuery;
  std::function<u16(int, int, u16*)> markAnalyze;
  std::function<bool(u8*)> badBlockInfo;
  // Marking and filling.
  std::function<int(int*, u32**, u8*, int*)> blocksToMarkBad;
  bool fillWithZeros = false;
  bool eraseBeforeFill = false;
  // The scan's calls of the scheme, in order (a call repeated at once is kept once), e.g.
  // "ReportBadBlock(0x5, 7)".
  std::vector<std::string> calls;
};

// The hooks of the probe scheme.
Hooks& Probe();

// Empties the hooks and makes the probe the scheme of the host's next job.
void UseProbeScheme(host::SimHost& host);

class ProbeScheme : public BBMgr_Skip {
 public:
  ProbeScheme(BBM_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  int PageDataGetRead(u32 blk, u32 page, u8*& data, ImagePageInfo& info) override;
  u32 NumWordsReadPerPageGet(u32 blk, u32 page) override;
  int GetBlocksToMarkBad(int* count, u32** list, u8* pageBuf, int* pageCount) override;
  bool FillBadBlocksWithZeros() override { return Probe().fillWithZeros; }
  bool EraseBadBlockBeforeFillWithZeros() override { return Probe().eraseBeforeFill; }
  bool HasSpecialBBmark() override;
  u16* GetSpecialBBmark() override;
  bool BBMDisturbBlankCheck() override { return Probe().disturbBlankCheck; }
  int BB_QueryStyle() override { return Probe().style; }
  int BB_MarkQueryPage(int query, int block, int& page, u16* expected, u16* mask) override;
  u16 BB_MarkAnalyzePageResult(int query, int block, u16* results) override;
  int BB_MarkGetNumPages(int block) override;
  int BB_TableQueryPage(int index, int& block, int& page) override;
  bool BB_TableAnalyzeResult(int index, u16** pages) override;
  int BB_TableGetNumPages() override;
  bool BB_GetBadBlockInfo(u8* info) override;
  // The rest of the scan's hooks, logged in Probe().calls on their way to the Skip scheme's.
  void ResetVariantBeforeBBScan() override;
  bool BB_InitialHandleBBMark() override;
  void NewDevicesNotify() override;
  int ReportBadBlock(u16 socketMask, u32 blk) override;
  int ReportBackBadBlock(u8* info) override;
  void PostBadBlockInfo() override;
  bool BadBlocksReadNotify() override;
  void CleanUpGetBlocksToMarkBad(int* count, u32** list) override;
};

}  // namespace probe
