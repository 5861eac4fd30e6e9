#include "rir_edur_probe_scheme.h"

#include <cstdio>
#include <string>

#include "bbm/scheme_registration.h"

namespace probe {

Hooks& Probe() {
  static Hooks hooks;
  return hooks;
}

namespace {

void Log(std::string call) {
  std::vector<std::string>& calls = Probe().calls;
  if (calls.empty() || calls.back() != call) calls.push_back(std::move(call));
}

}  // namespace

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
  Log("GetBlocksToMarkBad");
  if (Probe().blocksToMarkBad) return Probe().blocksToMarkBad(count, list, pageBuf, pageCount);
  return BBMgr_Skip::GetBlocksToMarkBad(count, list, pageBuf, pageCount);
}

u16* ProbeScheme::GetSpecialBBmark() {
  Log("GetSpecialBBmark");
  return Probe().specialMark.empty() ? nullptr : Probe().specialMark.data();
}

int ProbeScheme::BB_MarkQueryPage(int query, int block, int& page, u16* expected, u16* mask) {
  Log("BB_MarkQueryPage(" + std::to_string(query) + ", " + std::to_string(block) + ")");
  if (Probe().markQuery) return Probe().markQuery(query, block, page, expected, mask);
  return BBMgr_Skip::BB_MarkQueryPage(query, block, page, expected, mask);
}

u16 ProbeScheme::BB_MarkAnalyzePageResult(int query, int block, u16* results) {
  Log("BB_MarkAnalyzePageResult(" + std::to_string(query) + ", " + std::to_string(block) + ")");
  if (Probe().markAnalyze) return Probe().markAnalyze(query, block, results);
  return BBMgr_Skip::BB_MarkAnalyzePageResult(query, block, results);
}

int ProbeScheme::BB_MarkGetNumPages(int block) {
  Log("BB_MarkGetNumPages(" + std::to_string(block) + ")");
  if (Probe().markPages) return Probe().markPages(block);
  return BBMgr_Skip::BB_MarkGetNumPages(block);
}

int ProbeScheme::BB_TableQueryPage(int index, int& block, int& page) {
  Log("BB_TableQueryPage(" + std::to_string(index) + ")");
  if (Probe().tableQuery) return Probe().tableQuery(index, block, page);
  return BBMgr_Skip::BB_TableQueryPage(index, block, page);
}

bool ProbeScheme::BB_TableAnalyzeResult(int index, u16** pages) {
  Log("BB_TableAnalyzeResult(" + std::to_string(index) + ")");
  if (Probe().tableAnalyze) return Probe().tableAnalyze(index, pages);
  return BBMgr_Skip::BB_TableAnalyzeResult(index, pages);
}

bool ProbeScheme::BB_GetBadBlockInfo(u8* info) {
  Log("BB_GetBadBlockInfo");
  if (Probe().badBlockInfo) return Probe().badBlockInfo(info);
  return BBMgr_Skip::BB_GetBadBlockInfo(info);
}

bool ProbeScheme::HasSpecialBBmark() {
  Log("HasSpecialBBmark");
  return Probe().hasSpecialMark;
}

int ProbeScheme::BB_TableGetNumPages() {
  Log("BB_TableGetNumPages");
  return Probe().tablePages;
}

void ProbeScheme::ResetVariantBeforeBBScan() {
  Log("ResetVariantBeforeBBScan");
  BBMgr_Skip::ResetVariantBeforeBBScan();
}

bool ProbeScheme::BB_InitialHandleBBMark() {
  Log("BB_InitialHandleBBMark");
  return BBMgr_Skip::BB_InitialHandleBBMark();
}

void ProbeScheme::NewDevicesNotify() {
  Log("NewDevicesNotify");
  BBMgr_Skip::NewDevicesNotify();
}

int ProbeScheme::ReportBadBlock(u16 socketMask, u32 blk) {
  char text[48];
  std::snprintf(text, sizeof text, "ReportBadBlock(0x%X, %u)", socketMask, blk);
  Log(text);
  return BBMgr_Skip::ReportBadBlock(socketMask, blk);
}

int ProbeScheme::ReportBackBadBlock(u8* info) {
  Log("ReportBackBadBlock");
  return BBMgr_Skip::ReportBackBadBlock(info);
}

void ProbeScheme::PostBadBlockInfo() {
  Log("PostBadBlockInfo");
  BBMgr_Skip::PostBadBlockInfo();
}

bool ProbeScheme::BadBlocksReadNotify() {
  Log("BadBlocksReadNotify");
  return BBMgr_Skip::BadBlocksReadNotify();
}

void ProbeScheme::CleanUpGetBlocksToMarkBad(int* count, u32** list) {
  Log("CleanUpGetBlocksToMarkBad");
  BBMgr_Skip::CleanUpGetBlocksToMarkBad(count, list);
}

BBM_REGISTER_SCHEME(ProbeScheme, "Algorithm test probe", static_cast<int>(kProbeSchemeId),
                    "ProbeScheme");

}  // namespace probe
