#include "bbm/schemes/BBMgr_Skip_BBT_MPF_BCH18_STM.h"

#include <cstring>

namespace {
constexpr u32 kTableBlocks = 8;  // two per socket
}  // namespace

BBMgr_Skip_BBT_MPF_BCH18_STM::BBMgr_Skip_BBT_MPF_BCH18_STM(BBM_CTOR_PARAMS)
    : BbtTwoBlockScheme(BBM_CTOR_ARGS), m_bch(m_api_p) {}

BBM_SCHEME_DTOR(BBMgr_Skip_BBT_MPF_BCH18_STM)

u32 BBMgr_Skip_BBT_MPF_BCH18_STM::Initialize() {
  BadBlockMgr::Initialize();
  AllocSocketMask();
  OnePageCheck();
  PrepareBch18(m_bch);
  ReadPartitions();
  AllocMaps();
  FlagGaps(true);
  SelectTableBlocks();
  m_api_p->BlockSelectDone();
  TakeWorkSpace(kTableBlocks * m_blk_sz_bytes, kWorkSpace);
  m_bbt0_seen = {};
  m_bbt1_seen = {};
  return 0;
}

void BBMgr_Skip_BBT_MPF_BCH18_STM::NewDevicesNotify() {
  NewTableDevices(kTableBlocks * m_blk_sz_bytes);
}

bool BBMgr_Skip_BBT_MPF_BCH18_STM::BootPartitionHasSixGood(u32 s) const {
  const bbm::kit::Window& w = m_parts[0];
  u64 run_start = w.start;  // first block of the current run of good blocks
  for (const auto& e : bbm::kit::BadList::Of(*this, s)) {
    if (e.blockNum < w.start || e.blockNum > w.end) continue;
    if (e.blockNum >= run_start + 6) return true;
    run_start = u64{e.blockNum} + 1;
  }
  return run_start == w.start || u64{w.end} + 1 >= run_start + 6;
}

bool BBMgr_Skip_BBT_MPF_BCH18_STM::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return true;
  ForgetFailures();
  bool stop = BuildMaps(
      NotEnough(),
      [this](u32 s, u32 i) {
        if (i != 0 || BootPartitionHasSixGood(s)) return false;
        return FailSocket(s, "Bootloader partition don't have six contiguous good blocks!");
      },
      [this](u32 s) {
        return RejectTopBlocks(
            s, "Reject NAND as more than 2 blocks are bad among blocks 4092-4095, for BBT!");
      });
  PlaceTables();
  BuildTablePages();
  if (CheckTargets(false, false)) stop = true;
  // A stop answer to the table read's failures (a fresh device among programmed ones) too.
  return stop || m_info_stop;
}

void BBMgr_Skip_BBT_MPF_BCH18_STM::BuildTablePages() {
  std::memset(m_workspace, 0xFF, kTableBlocks * m_blk_sz_bytes);
  const u32 last = m_pages_per_block - 1;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    bbm::kit::BbtMarkListed(TwoBlockPage(s, 0, 0), m_dev_blocks / 4 + (m_dev_blocks % 4 != 0),
                            bbm::kit::BadList::Of(*this, s));
    bbm::kit::WriteStmHeader(TwoBlockPage(s, 0, last), bbm::kit::kBbtMainSig, kTool);
    std::memcpy(TwoBlockPage(s, 1, 0), TwoBlockPage(s, 0, 0), m_blk_sz_bytes);
    std::memcpy(TwoBlockPage(s, 1, last), bbm::kit::kBbtMirrorSig, 4);
    for (u32 copy = 0; copy < 2; ++copy) {
      m_bch.SectorPage(TwoBlockPage(s, copy, 0), 2);
      m_bch.SectorPage(TwoBlockPage(s, copy, last), 2);
    }
  }
}

int BBMgr_Skip_BBT_MPF_BCH18_STM::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                              ImagePageInfo& info) {
  if (!ServeTableBlock(blk, page, mode, data))
    BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  return 0;
}

int BBMgr_Skip_BBT_MPF_BCH18_STM::BB_TableQueryPage(int index, int& block, int& page) {
  if (index < 0 || index >= 8) return 0;
  block = static_cast<int>(m_dev_blocks - 1 - index / 2);
  page = index % 2 == 0 ? static_cast<int>(m_pages_per_block - 1) : 0;
  return 1;
}

bool BBMgr_Skip_BBT_MPF_BCH18_STM::BB_TableAnalyzeResult(int index, u16** pages) {
  if (index < 0 || index > 7) return false;
  const u32 active = ActiveSockets();
  if (!active) return false;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!((active >> s) & 1u) || m_bbt_found_blk[s] != 0 || !pages[s]) continue;
    if (index % 2 == 0) {
      if (bbm::kit::SignatureAt(pages[s], 0, bbm::kit::kBbtMainSig, Wide())) m_bbt0_seen[s] = 1;
      if (bbm::kit::SignatureAt(pages[s], 0, bbm::kit::kBbtMirrorSig, Wide())) m_bbt1_seen[s] = 1;
    } else if (m_bbt0_seen[s] || m_bbt1_seen[s]) {
      Parse(s, pages[s], m_mainarea_sz_bytes, m_dev_blocks, Wide(), true, bbm::kit::LogFoundBad);
      m_bbt_found_blk[s] = m_dev_blocks - static_cast<u32>(index / 2) - 1;
      m_bbt_index = static_cast<u32>(index);
    }
  }
  return true;
}

BBM_SCHEME(BBMgr_Skip_BBT_MPF_BCH18_STM, "Skip BBT MPF BCH18 STM", 0x13f,
           "BBMgr_Skip_BBT_MPF_BCH18_STM");
