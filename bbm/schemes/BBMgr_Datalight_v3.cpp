#include "bbm/schemes/BBMgr_Datalight_v3.h"

#include "bbm/ecc/dcl_ecc.h"
#include "bbm/kit/host_mem.h"

using bbm::kit::FfxEntries;

BBM_SCHEME_DTOR(BBMgrDatalight_v3)

u32 BBMgrDatalight_v3::DclEccGenerate(const u8* data, u32 count) {
  return ::DclEccGenerate(data, count);
}

int BBMgrDatalight_v3::BMPBufferGenerate() {
  const u32 entries = bbm::kit::FfxMapEntries(m_mainarea_sz_bytes);
  bbm::kit::HostArray<u32> map;
  if (!map.Alloc(m_api_p, entries)) Raise(553, __LINE__, kSchemeFile, "Malloc is not successful.");
  const bbm::kit::FfxHeader header = DeviceHeader();
  int result = 0;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    const u32 n = m_bb_count[s];
    RefillMapPages(s);
    map.FillBytes(0xFF);
    bool failed = false;
    if (bbm::kit::FfxReserveTooSmall(n, m_blk_bad_max)) {
      failed = true;
      if (FfxFailSocket(m_api_p, bbm::kit::FfxShortage::kReserve, n, s)) result = 1;
    }
    if (bbm::kit::FfxMapTooSmall(n, m_mainarea_sz_bytes)) {
      failed = true;
      if (FfxFailSocket(m_api_p, bbm::kit::FfxShortage::kMap, n, s)) result = 1;
    }
    const u32 top = BlockMapGenerate(static_cast<int>(s), map.get(), true);
    m_bmpBlock[s] = top - 1;
    // Without two neighbouring free entries the copies would land unmarked on the top two
    // blocks, bad or handed out as replacements: the reserve is too small for this device.
    const FfxEntries view(map.get(), entries);
    if (!failed && view.get(u64{m_dev_blocks} - 1 - top) != bbm::kit::kFfxMapCopy &&
        FfxFailSocket(m_api_p, bbm::kit::FfxShortage::kReserve, n, s))
      result = 1;
    BuildMapPages(s, header, view);
  }
  return result;
}

u32 BBMgrDatalight_v3::BlockMapGenerate(int socket, u32* map, bool fromTop) {
  if (socket < 0 || socket >= MAX_SOCKET_NUM || !map)
    Raise(32, __LINE__, kSchemeFile, "assert failed: socket < MAX_SOCKET_NUM && map");
  const u32 s = static_cast<u32>(socket);
  FfxEntries e(map, bbm::kit::FfxMapEntries(m_mainarea_sz_bytes));
  e.Clear();
  const u32 last = m_dev_blocks - 1;
  const u32 rba_start = m_dev_blocks - m_blk_bad_max;
  BadBlkTable* list = m_bb_table_p[s];
  const u32 n = m_bb_count[s];

  for (u32 i = n; i-- > 0 && list[i].blockNum >= rba_start;) {
    const u32 index = last - list[i].blockNum;
    e.set(index, bbm::kit::kFfxBadReserved);
    m_api_p->LogWrite(hostif::Format("RBA area bad blocks - Skt:%X Index:%X", s, index).c_str());
  }

  u32 top = last;
  // The copies take the first free pair of the reserve above its lowest block (entries k + 1
  // and k + 2 within the reserve), so they never leave it.
  for (u64 k = 0; bbm::kit::FfxCopiesWithin(k + 1, m_blk_bad_max); ++k) {
    if (e.get(k) != bbm::kit::kFfxFree || e.get(k + 1) != bbm::kit::kFfxFree) continue;
    e.set(k, bbm::kit::kFfxMapCopy);
    e.set(k + 1, bbm::kit::kFfxMapCopy);
    top = last - static_cast<u32>(k);
    break;
  }

  s64 next = fromTop ? s64{last} : s64{top} - 2;
  for (u32 i = 0; i < n && list[i].blockNum < rba_start; ++i) {
    if (next < rba_start)
      Raise(553, __LINE__, kSchemeFile, "BlockMapGenerate found too many blocks!\n");
    while (e.get(static_cast<u64>(last - next)) != bbm::kit::kFfxFree) {
      if (--next < rba_start)
        Raise(553, __LINE__, kSchemeFile, "BlockMapGenerate found too many blocks!\n");
    }
    list[i].replBlock = static_cast<u32>(next);
    e.set(static_cast<u64>(last - next), list[i].blockNum + bbm::kit::kFfxReplaces);
    --next;
  }
  return top;
}

BBM_SCHEME(BBMgrDatalight_v3, "Datalight FlashFX Pro 3.0", 76, "BBMgr_Datalight_v3");
