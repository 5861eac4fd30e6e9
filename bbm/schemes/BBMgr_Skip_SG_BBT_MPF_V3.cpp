#include "bbm/schemes/BBMgr_Skip_SG_BBT_MPF_V3.h"

#include <cstring>

#include "bbm/kit/banner.h"

namespace {
constexpr u32 kPages = 4;  // table pages per socket
}  // namespace

BBMgr_Skip_SG_BBT_MPF_V3::BBMgr_Skip_SG_BBT_MPF_V3(BBM_CTOR_PARAMS)
    : BbtTwoBlockScheme(BBM_CTOR_ARGS), m_bch(m_api_p) {
  if (m_page_size != 2048) Raise(553, __LINE__, kSchemeFile, "Not supported NAND GEOMETRY ");
  m_bb_mark_offset = 48;
}

BBM_SCHEME_DTOR(BBMgr_Skip_SG_BBT_MPF_V3)

u32 BBMgr_Skip_SG_BBT_MPF_V3::Initialize() {
  alg_debug = 1;
  BadBlockMgr::Initialize();
  m_api_p->LogWrite(hostif::Format("Generic MPF256 BCH18 BBT was built on %s %s    dbg:%d",
                                   bbm::kit::BuildDate(), bbm::kit::BuildTime(),
                                   static_cast<int>(alg_debug))
                        .c_str());
  AllocSocketMask();
  OnePageCheck();
  PrepareBch18(m_bch);
  ReadPartitions();
  AllocMaps();
  FlagGaps(false);
  SelectTableBlocks();
  LM_Phapi::fc_printf("Last Two Blocks Program FLAGs are Enabled %d %d \n",
                      static_cast<int>(m_dev_blocks - 1), static_cast<int>(m_dev_blocks - 2));
  m_api_p->BlockSelectDone();
  TakeWorkSpace(kPages * MAX_SOCKET_NUM * u64{m_page_sz_bytes}, kWorkSpace);
  m_bbt0_seen = {};
  m_bbt1_seen = {};
  return 0;
}

void BBMgr_Skip_SG_BBT_MPF_V3::PreparePages() {
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    std::memset(Area(s, 0), 0xFF, u64{kPages} * m_page_sz_bytes);
    std::memset(Area(s, 0), 0x00, bbm::kit::kStmHeaderBytes);
    std::memset(Area(s, 2), 0x00, bbm::kit::kStmHeaderBytes);
  }
  m_encoded = false;
}

void BBMgr_Skip_SG_BBT_MPF_V3::NewDevicesNotify() {
  NewTableDevices(0);
  if (m_workspace) PreparePages();
}

bool BBMgr_Skip_SG_BBT_MPF_V3::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return true;
  m_bbt_page_count = 0;
  ForgetFailures();
  bool stop = BuildMaps(NotEnough(0x55AA));
  PlaceTables();
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    // A second notification for the same devices adds its marks to the pages as they stood
    // before their code was added (coding them twice would scramble them).
    if (m_encoded)
      for (u32 n = 0; n < kPages; ++n) {
        u8* p = Area(s, n);
        std::memmove(p + Bch18Sector::kSectorBytes,
                     p + Bch18Sector::kSectorBytes + Bch18Sector::kParityBytes,
                     Bch18Sector::kSectorBytes);
        std::memset(p + 2 * Bch18Sector::kSectorBytes, 0xFF,
                    2 * Bch18Sector::kStride - 2 * Bch18Sector::kSectorBytes);
      }
    bbm::kit::WriteStmHeader(Area(s, 0), bbm::kit::kBbtMainSig, kTool);
    bbm::kit::WriteStmHeader(Area(s, 2), bbm::kit::kBbtMirrorSig, kTool);
    const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, s);
    const u32 bytes = m_dev_blocks / 4 + (m_dev_blocks % 4 != 0);
    bbm::kit::BbtMarkListed(Area(s, 1), bytes, list);
    bbm::kit::BbtMarkListed(Area(s, 3), bytes, list);
    for (u32 n = 0; n < kPages; ++n) m_bch.SectorPage(Area(s, n), 2);
  }
  m_encoded = true;
  if (CheckTargets(false, false)) stop = true;
  // A stop answer to the table read's failures (a fresh device among programmed ones) too.
  return stop || m_info_stop;
}

void BBMgr_Skip_SG_BBT_MPF_V3::LogPage(const char* format, u32 blk, u32 page,
                                       const u8* bytes) const {
  m_api_p->LogWrite(hostif::Format(format, static_cast<int>(m_bbt_page_count),
                                   static_cast<int>(blk), static_cast<int>(page), bytes[0],
                                   bytes[1], bytes[2], bytes[3])
                        .c_str());
}

int BBMgr_Skip_SG_BBT_MPF_V3::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                          ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  const u32 d = m_dev_blocks;
  if (blk < d - 2 || blk >= d) return 0;
  ++m_bbt_page_count;
  const u32 active = ActiveSockets();
  const bool primary = blk == d - 1;
  const u8* image = data[0];
  if (page == 0) {
    LogPage(primary ? "PageDataGet->Adding  Bbt table  %d %d %d   %x %x %x %x \n"
                    : "PageDataGet->Adding  tbB table  %d %d %d   %x %x %x %x \n",
            blk, page, image);
    mode = per_socket;
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
      if ((active >> s) & 1u) data[s] = Area(s, 1);
    if (active & 1u)
      LogPage(primary ? "PageDataGet->Adding  Bbt table  %d %d %d   %x %x %x %x \n"
                      : "PageDataGet->Adding  tbB table  %d %d %d   %x %x %x %x \n",
              blk, page, data[0]);
  } else if (page == kHeaderPage) {
    const char* text =
        image[0] == 0xFF
            ? (primary ? "PageDataGet->Adding  1-Signature table %d %d %d   %x %x %x %x \n"
                       : "PageDataGet->Adding 2-Signature table %d %d %d   %x %x %x %x \n")
            : (primary ? "PageDataGet->Pre-exiting 1-Signature table %d %d %d   %x %x %x %x \n"
                       : "PageDataGet-Pre-exiting 2-Signature table %d %d %d   %x %x %x %x \n");
    LogPage(text, blk, page, image);
    mode = per_socket;
    const u8* sig = primary ? bbm::kit::kBbtMainSig : bbm::kit::kBbtMirrorSig;
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
      if (((active >> s) & 1u) && std::memcmp(data[s], sig, 4) != 0)
        data[s] = Area(s, primary ? 0 : 2);
  }
  return 0;
}

u32 BBMgr_Skip_SG_BBT_MPF_V3::GetPreProgBlock(u32, u32* phys) {
  BlockNumTranslate(m_dev_blocks - 1, phys);
  LM_Phapi::fc_printf("Block #  to PreProgram (BB-table) is: %d %d \n",
                      static_cast<int>(m_dev_blocks - 1), static_cast<int>(phys[0]));
  return m_dev_blocks - 1;
}

int BBMgr_Skip_SG_BBT_MPF_V3::BB_TableQueryPage(int index, int& block, int& page) {
  // The header page exists only with 64 pages or more per block.
  if ((index == 0 && m_pages_per_block > kHeaderPage) || index == 1) {
    block = static_cast<int>(m_dev_blocks - 1);
    page = index == 0 ? static_cast<int>(kHeaderPage) : 0;
    return 1;
  }
  return 0;
}

bool BBMgr_Skip_SG_BBT_MPF_V3::BB_TableAnalyzeResult(int index, u16** pages) {
  if (index < 0 || index > 19) return false;
  if (index < 10)
    m_api_p->LogWrite(
        hostif::Format("- Searching BBTABLE pageindex:  %d %x", index, m_page_size).c_str());
  const u32 active = ActiveSockets();
  if (!active) return false;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!((active >> s) & 1u) || m_bbt_found_blk[s] != 0 || !pages[s]) continue;
    if (index == 0 && bbm::kit::SignatureAt(pages[s], 0, bbm::kit::kBbtMainSig, Wide())) {
      m_bbt0_seen[s] = 1;
      LM_Phapi::fc_printf("This BBT Header is found pageindex = %d, dut = %d: in\n", index,
                          static_cast<int>(4 - s));
    } else if (index == 1 && m_bbt0_seen[s]) {
      m_api_p->LogWrite(
          hostif::Format("BB-Header & Signature was found in device: %d  block: %d  index: %d, "
                         "using it...",
                         static_cast<int>(4 - s), static_cast<int>(m_dev_blocks - 1), index)
              .c_str());
      Parse(s, pages[s], m_mainarea_sz_bytes, m_dev_blocks, Wide(), true,
            [](u32 sk, u32 j, u32 i, u8 mask) {
              LM_Phapi::fc_printf(" Marking Block Into table %x %d %x %x %x\n", sk,
                                  static_cast<int>(j), j, i, mask);
            });
      m_bbt_found_blk[s] = m_dev_blocks - 1;
      m_bbt_index = static_cast<u32>(index);
    }
  }
  return true;
}

BBM_SCHEME(BBMgr_Skip_SG_BBT_MPF_V3, "Generic MPF256 BCH18 BBT", 0x14f, "BBMgr_Skip_SG_BBT_MPF_V3");
