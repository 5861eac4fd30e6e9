#include "rir_edur_probe_scheme.h"

#include "bbm/scheme_registration.h"

namespace probe {

Hooks& Probe() {
  static Hooks hooks;
  return hooks;
}

void UseProbeScheme(host::SimHost& host) {
  Probe() = Hooks{};
  host.set_param("Bad block handling type", kProbeSchemeId);
}

ProbeScheme::ProbeScheme(BBM_CTOR_PARAMS) : BBMgr_Skip(BBM_CTOR_ARGS) {}

int ProbeScheme::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  if (Probe().pageDataGet) return Probe().pageDataGet(blk, page, mode, data, info);
  return BBMgr_Skip::PageDataGet(blk, page, mode, data, info);
}

int ProbeScheme::PageDataGetRead(u32 blk, u32 page, u8*& data, ImagePageInfo& info) {
  if (Probe().pageDataGetRead) return Probe().pageDataGetRead(blk, page, data, info);
  return BBMgr_Skip::PageDataGetRead(blk, page, data, info);
}

u32 ProbeScheme::NumWordsReadPerPageGet(u32 blk, u32 page) {
  if (Probe().wordsRead) return Probe().wordsRead(blk, page);
  return BBMgr_Skip::NumWordsReadPerPageGet(blk, page);
}

int ProbeScheme::GetBlocksToMarkBad(int* count, u32** list, u8* pageBuf, int* pageCount) {
  if (Probe().blocksToMarkBad) return Probe().blocksToMarkBad(count, list, pageBuf, pageCount);
  return BBMgr_Skip::GetBlocksToMarkBad(count, list, pageBuf, pageCount);
}

u16* ProbeScheme::GetSpecialBBmark() {
  return Probe().specialMark.empty() ? nullptr : Probe().specialMark.data();
}

int ProbeScheme::BB_MarkQueryPage(int query, int block, int& page, u16* expected, u16* mask) {
  if (Probe().markQuery) return Probe().markQuery(query, block, page, expected, mask);
  return BBMgr_Skip::BB_MarkQueryPage(query, block, page, expected, mask);
}

u16 ProbeScheme::BB_MarkAnalyzePageResult(int query, int block, u16* results) {
  if (Probe().markAnalyze) return Probe().markAnalyze(query, block, results);
  return BBMgr_Skip::BB_MarkAnalyzePageResult(query, block, results);
}

int ProbeScheme::BB_MarkGetNumPages(int block) {
  if (Probe().markPages) return Probe().markPages(block);
  return BBMgr_Skip::BB_MarkGetNumPages(block);
}

int ProbeScheme::BB_TableQueryPage(int index, int& block, int& page) {
  if (Probe().tableQuery) return Probe().tableQuery(index, block, page);
  return BBMgr_Skip::BB_TableQueryPage(index, block, page);
}

bool ProbeScheme::BB_TableAnalyzeResult(int index, u16** pages) {
  if (Probe().tableAnalyze) return Probe().tableAnalyze(index, pages);
  return BBMgr_Skip::BB_TableAnalyzeResult(index, pages);
}

bool ProbeScheme::BB_GetBadBlockInfo(u8* info) {
  if (Probe().badBlockInfo) return Probe().badBlockInfo(info);
  return BBMgr_Skip::BB_GetBadBlockInfo(info);
}

BBM_REGISTER_SCHEME(ProbeScheme, "Algorithm test probe", static_cast<int>(kProbeSchemeId),
                    "ProbeScheme");

}  // namespace probe
