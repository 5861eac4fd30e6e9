#include "bbm/schemes/BBMgr_ICERA.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "bbm/ecc/icera_ecc.h"
#include "bbm/kit/bad_list.h"
#include "bbm/kit/block_select.h"
#include "bbm/kit/param.h"
#include "bbm/kit/socket_fail.h"
#include "bbm/kit/spare_layout.h"
#include "hostif/format.h"

namespace {

constexpr u32 kFragmentBytes = 528;
constexpr u32 kFragmentEccOffset = 8;  // from the spare area's start
constexpr u32 kFragmentEccStride = 16;

// SPNAMEs_FILESYSTEMPRTs_START_BLK and SPNAMEs_FILESYSTEMPRTs_DATABLKs.
constexpr const char* kStartNames[BBMgr_ICERA::kPartitions] = {
    "ICERA: Filesystem Start Block", "ICERA: Filesystem 2nd Partition Start Block",
    "ICERA: Filesystem 3rd Partition Start Block", "ICERA: Filesystem 4th Partition Start Block",
    "ICERA: Filesystem 5th Partition Start Block"};
constexpr const char* kBlockNames[BBMgr_ICERA::kPartitions] = {
    "ICERA: Filesystem 1st Partition Blocks", "ICERA: Filesystem 2nd Partition Blocks",
    "ICERA: Filesystem 3rd Partition Blocks", "ICERA: Filesystem 4th Partition Blocks",
    "ICERA: Filesystem 5th Partition Blocks"};

// The header page's fields (little-endian): the block count, the copy index and the four
// boot-code copies' blocks, then the checksum of bytes 4 to 59 at byte 0.
constexpr bbm::kit::SpareItem kHeader[] = {
    bbm::kit::Value("device blocks", bbm::kit::Main(16), 4, 0),
    bbm::kit::Value("header copy", bbm::kit::Main(20), 4, 1),
    bbm::kit::Value("boot code copy 0", bbm::kit::Main(24), 4, 2),
    bbm::kit::Value("boot code copy 1", bbm::kit::Main(28), 4, 3),
    bbm::kit::Value("boot code copy 2", bbm::kit::Main(32), 4, 4),
    bbm::kit::Value("boot code copy 3", bbm::kit::Main(36), 4, 5),
    bbm::kit::Code(
        "header checksum",
        [](const u8* d, u32 len, u8* out, u32) {
          store_le32(out, ::CalculateChecksumI4(d, static_cast<int>(len)));
        },
        4, bbm::kit::Main(4), 56, bbm::kit::Main(0)),
};
constexpr bbm::kit::SpareLayout kHeaderLayout{kHeader};

// The code of each 528-byte fragment of the whole page, low byte first at spare 8 + 16j,
// computed with its own two bytes 0.
constexpr bbm::kit::SpareItem kFragments[] = {bbm::kit::ZeroingOwnBytes(bbm::kit::Code(
    "fragment ECC",
    [](const u8* d, u32 len, u8* out, u32) {
      store_le16(out, static_cast<u16>(::mphalnand_ECCCalculate(d, len)));
    },
    2, bbm::kit::Page(0), kFragmentBytes, bbm::kit::Spare(kFragmentEccOffset), bbm::kit::kPerSector,
    kFragmentBytes, kFragmentEccStride))};
constexpr bbm::kit::SpareLayout kFragmentLayout{kFragments};

int AsInt(u32 v) { return static_cast<int>(v); }

}  // namespace

BBMgr_ICERA::BBMgr_ICERA(BBM_CTOR_PARAMS)
    : BadBlockMgr(BBM_CTOR_ARGS),
      m_rba_start(0),
      m_rba_size(0),
      m_uba_start(0),
      m_last_table_page(-1) {}

BBM_SCHEME_DTOR(BBMgr_ICERA)

u32 BBMgr_ICERA::CalculateChecksumI4(u8* buf, int len) { return ::CalculateChecksumI4(buf, len); }

u32 BBMgr_ICERA::mphalnand_ECCCalculate(u8* buf, u32 len) {
  return ::mphalnand_ECCCalculate(buf, len);
}

bool BBMgr_ICERA::Active(u32 i) {
  return NumBlocksProgGet() > m_fs_start[i] && m_fs_blocks[i] != 0;
}

int BBMgr_ICERA::FindFSPartition(int block) {
  const u64 b = static_cast<u32>(block);
  for (u32 i = 0; i < kPartitions; ++i)
    if (Active(i) && m_fs_start[i] <= b && b < u64{m_fs_start[i]} + m_fs_blocks[i])
      return static_cast<int>(i);
  return -1;
}

void BBMgr_ICERA::ByteView(u8* page) {
  if (m_dev_word_size == 2) BBMgr_SwapEndian(page, m_page_sz_bytes, nullptr, 16);
}

u32 BBMgr_ICERA::NumBlocksProgGet() { return std::min(m_img_blocks, m_dev_blocks - m_blk_bad_max); }

u32 BBMgr_ICERA::NumBlocksReadGet() { return NumBlocksProgGet(); }

u32 BBMgr_ICERA::Initialize() {
  LM_Phapi::fc_printf("BBMgr_ICERA::Initialize ()\n");
  LM_Phapi::fc_printf("m_mainarea_sz_bytes = #%d, m_spare_sz_bytes = #%d, m_page_sz_bytes = #%d\n",
                      AsInt(m_mainarea_sz_bytes), AsInt(m_spare_sz_bytes), AsInt(m_page_sz_bytes));
  BadBlockMgr::Initialize();
  // The pages must hold the header fields, the fragment codes and a bit for every block.
  kHeaderLayout.Check(*this, kSchemeFile);
  if (m_page_sz_bytes >= kFragmentBytes) kFragmentLayout.Check(*this, kSchemeFile);
  if (m_dev_blocks > u64{m_mainarea_sz_bytes} * 8)
    Raise(553, __LINE__, kSchemeFile, "Too many device blocks for the bad block table page!");

  m_dwNumHeaderCpy = 4;
  m_dwBootCodeBlocks = 1;
  m_dwBootCodeCopies = 4;
  m_dwImageFSStartBlock = 16;
  m_dwMaxBBallowedWithinHeaderArea = 0;
  bbm::kit::ReadParam(m_api_p, "ICERA: Header Copies", m_dwNumHeaderCpy);
  bbm::kit::ReadParam(m_api_p, "ICERA: Boot Code Blocks", m_dwBootCodeBlocks);
  bbm::kit::ReadParam(m_api_p, "ICERA: Boot Code Copies", m_dwBootCodeCopies);
  bbm::kit::ReadParam(m_api_p, "ICERA: Filesystem Start Block", m_dwImageFSStartBlock);
  bbm::kit::ReadParam(m_api_p, "ICERA: Max BB in Header Area", m_dwMaxBBallowedWithinHeaderArea);
  // Without a header block the table read-back would be complete before any page was read.
  if (m_dwNumHeaderCpy == 0)
    Raise(553, __LINE__, kSchemeFile, "the value of 'ICERA: Header Copies' is over range!");
  // The boot area is selected block by block up to the file system's start: a start past the
  // device would select blocks that do not exist, up to four billion of them.
  if (m_dwImageFSStartBlock > m_dev_blocks)
    Raise(553, __LINE__, kSchemeFile,
          "the value of 'ICERA: Filesystem Start Block' is over range!");
  if (m_dwMaxBBallowedWithinHeaderArea >= m_dwNumHeaderCpy - 1)
    Raise(553, __LINE__, kSchemeFile, "Too many BB allowed in header area!");

  const u32 n = NumBlocksProgGet();
  for (u32 i = 0; i < kPartitions; ++i) {
    u32 v = 0;
    if (i == 0)
      m_fs_start[0] = m_dwImageFSStartBlock;
    else
      m_fs_start[i] =
          m_api_p->ParamValueGet(kStartNames[i], &v) && m_fs_start[i - 1] < v && v < n ? v : n;
    m_fs_blocks[i] = n - m_fs_start[i];
    if (m_api_p->ParamValueGet(kBlockNames[i], &v) && v != 0 && v < n - m_fs_start[i])
      m_fs_blocks[i] = v;
  }
  for (u32 i = 0; i < kPartitions; ++i) {
    m_fs_bb_max[i] = static_cast<s32>(m_blk_bad_max);
    if (!Active(i)) continue;
    for (u32 j = 0; j < kPartitions; ++j) {
      if (!(n > m_fs_start[j] && m_fs_start[j] > m_fs_start[i])) continue;
      const s64 room = s64{m_fs_start[j]} - (s64{m_fs_start[i]} + m_fs_blocks[i]);
      if (room < 0) {
        LM_Phapi::fc_printf(
            "ERROR, current FS partition[#%d], start blok = #%d, used data blocks = #%d, bb max = "
            "#%d\n",
            AsInt(i), AsInt(m_fs_start[i]), AsInt(m_fs_blocks[i]), static_cast<int>(room));
        LM_Phapi::fc_printf("ERROR, next FS partition[#%d], start blok = #%d\n", AsInt(j),
                            AsInt(m_fs_start[j]));
        Raise(553, __LINE__, kSchemeFile, "FS partition settings overlapped!");
      }
      m_fs_bb_max[i] = static_cast<s32>(std::min<s64>(room, 0x7FFFFFFF));
      break;
    }
  }

  const u64 boot_area = u64{m_dwNumHeaderCpy} + u64{m_dwBootCodeBlocks} * m_dwBootCodeCopies;
  if (m_dwImageFSStartBlock < boot_area)
    Raise(553, __LINE__, kSchemeFile, "Filesystem start block error");
  m_boot_bb_max = m_dwImageFSStartBlock - static_cast<u32>(boot_area);

  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
    for (auto* page : {&m_hdr_page_p[s], &m_bbt_page_p[s], &m_ecc_page_p[s]})
      if (page->empty() && !page->Alloc(m_api_p, m_page_sz_bytes))
        Raise(553, __LINE__, kSchemeFile, "No Enough memory allocated\n");

  bbm::kit::SelectAscending(m_api_p, 1, m_dwImageFSStartBlock - m_boot_bb_max,
                            m_dwImageFSStartBlock, 0);
  for (u64 b = m_dwImageFSStartBlock; b < n; ++b)
    if (FindFSPartition(static_cast<int>(b)) < 0) m_api_p->BlockSelect(1, static_cast<u32>(b), 0);
  for (auto& c : m_bb_count) c = 0;

  m_rba_start = m_dev_blocks - m_blk_bad_max;
  m_rba_size = m_blk_bad_max;
  m_uba_start = 0;
  if (m_img_blocks > m_dev_blocks)
    Raise(553, __LINE__, kSchemeFile, "Image blks exceed device blks");
  if (m_uba_start >= m_dev_blocks)
    Raise(553, __LINE__, kSchemeFile, "UBA area exceeds device size.");
  if (u64{m_rba_start} + m_rba_size > m_dev_blocks)
    Raise(553, __LINE__, kSchemeFile, "RBA area exceeds device size.");
  if (m_rba_start <= m_uba_start && m_uba_start <= u64{m_rba_start} + m_rba_size)
    Raise(553, __LINE__, kSchemeFile, "UBA start block is in RBA area.");
  m_api_p->BlockSelectDone();

  if (m_BadBlockInfo_p.empty() && !m_BadBlockInfo_p.Alloc(m_api_p, m_dev_blocks))
    ExcErrorMsg(32, __LINE__, kSchemeFile, "assert failed: m_BadBlockInfo_p");

  LM_Phapi::fc_printf("BBMgr_ICERA:\n");
  LM_Phapi::fc_printf("m_dwNumHeaderCpy = #%d, m_dwMaxBBallowedWithinHeaderArea = #%d\n",
                      AsInt(m_dwNumHeaderCpy), AsInt(m_dwMaxBBallowedWithinHeaderArea));
  LM_Phapi::fc_printf(
      "m_dwBootCodeBlocks = #%d, m_dwBootCodeCopies = #%d, m_dwImageFSStartBlock = #%d\n",
      AsInt(m_dwBootCodeBlocks), AsInt(m_dwBootCodeCopies), AsInt(m_dwImageFSStartBlock));
  for (u32 i = 0; i < kPartitions; ++i)
    if (Active(i))
      LM_Phapi::fc_printf(
          "FS partition[#%d], start blok = #%d, used data blocks = #%d, bb max = #%d\n", AsInt(i),
          AsInt(m_fs_start[i]), AsInt(m_fs_blocks[i]), static_cast<int>(m_fs_bb_max[i]));
  return 0;
}

void BBMgr_ICERA::BlockNumTranslate(u32 logical, u32* phys) {
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = logical;
  if (logical < m_dwNumHeaderCpy) return;
  if (logical < m_dwImageFSStartBlock) {
    BlockNumTranslate_Skip(logical, phys, m_dwNumHeaderCpy);
    return;
  }
  const int i = FindFSPartition(static_cast<int>(logical));
  BlockNumTranslate_Skip(logical, phys, i >= 0 ? m_fs_start[i] : m_dwImageFSStartBlock);
}

int BBMgr_ICERA::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  if (blk >= m_dwNumHeaderCpy) return 0;
  const bbm::kit::PageGeometry g = bbm::kit::PageGeometryOf(*this);
  if (page == 0) {
    mode = per_socket;
    u32 copies[4][MAX_SOCKET_NUM];
    for (u32 k = 0; k < 4; ++k) {
      const u64 logical = m_dwNumHeaderCpy + u64{k} * m_dwBootCodeBlocks;
      if (logical > 0xFFFFFFFFu) Raise(40, __LINE__, kSchemeFile);
      for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) copies[k][s] = static_cast<u32>(logical);
      BlockNumTranslate_Skip(static_cast<u32>(logical), copies[k], m_dwNumHeaderCpy);
    }
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
      u8* hdr = m_hdr_page_p[s].get();
      std::memcpy(hdr, data[s], m_page_sz_bytes);
      ByteView(hdr);
      const u32 values[] = {m_dev_blocks, blk & 0xFFu,  copies[0][s],
                            copies[1][s], copies[2][s], copies[3][s]};
      kHeaderLayout.Apply(hdr, g, values);
      ByteView(hdr);
      data[s] = hdr;
    }
  } else if (page == 1) {
    mode = per_socket;
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
      u8* bbt = m_bbt_page_p[s].get();
      std::memset(bbt, 0, m_mainarea_sz_bytes);
      std::memset(bbt + m_mainarea_sz_bytes, 0xFF, m_spare_sz_bytes);
      // Every listed block has a bit: the device's blocks fit the main area (Initialize).
      for (const auto& e : bbm::kit::BadList::Of(*this, s))
        if (e.blockNum < m_dev_blocks)
          bbt[e.blockNum / 8] |= static_cast<u8>(1u << (e.blockNum % 8));
      ByteView(bbt);
      data[s] = bbt;
    }
  }
  if (page <= 1) {
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
      u8* out = m_ecc_page_p[s].get();
      std::memcpy(out, data[s], m_page_sz_bytes);
      ByteView(out);
      kFragmentLayout.Apply(out, g);
      ByteView(out);
      data[s] = out;
    }
  }
  if (m_dwMaxBBallowedWithinHeaderArea != 0) {
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
      if (!bbm::kit::BadList::Of(*this, s).Contains(blk)) continue;
      mode = per_socket;
      data[s] = nullptr;
    }
  }
  return 0;
}

bool BBMgr_ICERA::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return true;
  bool failed = false;
  auto report = [&](u32 s, const std::string& text) {
    m_api_p->LogWrite(text.c_str());
    if (bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1)) failed = true;
  };
  for (u32 s = 0; s < MAX_SOCKET_NUM && !failed; ++s) {
    const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, s);
    const int dut = AsInt(SocketNumChange(s + 1));
    const u32 header = m_dwNumHeaderCpy ? list.CountInRange(0, m_dwNumHeaderCpy - 1) : 0;
    const u32 boot = m_dwImageFSStartBlock > m_dwNumHeaderCpy
                         ? list.CountInRange(m_dwNumHeaderCpy, m_dwImageFSStartBlock - 1)
                         : 0;
    if (header > m_dwMaxBBallowedWithinHeaderArea) {
      report(s, hostif::Format("There are too many bad blocks(%d) within header copy area on "
                               "DUT%d, only #%d BB allowed\n",
                               AsInt(header), dut, AsInt(m_dwMaxBBallowedWithinHeaderArea)));
      continue;
    }
    if (boot > m_boot_bb_max) {
      report(s, hostif::Format("There are too many bad blocks(%d) within boot code copy area on "
                               "DUT%d, only #%d BB allowed\n",
                               AsInt(boot), dut, AsInt(m_boot_bb_max)));
      continue;
    }
    for (u32 i = 0; i < kPartitions && !failed; ++i) {
      if (!Active(i)) continue;
      const u64 end = u64{m_fs_start[i]} + m_fs_blocks[i] + static_cast<u32>(m_fs_bb_max[i]);
      const u32 bad = list.CountInRange(m_fs_start[i],
                                        static_cast<u32>(std::min<u64>(end, 0x100000000ull) - 1));
      if (static_cast<s64>(bad) > m_fs_bb_max[i])
        report(s, hostif::Format("There are too many bad blocks(%d) within FS partition(%d) on "
                                 "DUT%d, only #%d BB allowed\n",
                                 AsInt(bad), AsInt(i), dut, static_cast<int>(m_fs_bb_max[i])));
    }
  }
  return failed;
}

bool BBMgr_ICERA::BBMDisturbBlankCheck() { return m_dwMaxBBallowedWithinHeaderArea != 0; }

int BBMgr_ICERA::BB_QueryStyle() { return BBMARK_TABLE; }

bool BBMgr_ICERA::BB_InitialHandleBBMark() {
  m_last_table_page = -1;
  m_BadBlockInfo_p.FillBytes(0);
  return true;
}

int BBMgr_ICERA::BB_TableGetNumPages() {
  return static_cast<int>(std::min<u32>(m_dwNumHeaderCpy, 0x7FFFFFFF));
}

int BBMgr_ICERA::BB_TableQueryPage(int index, int& block, int& page) {
  if (static_cast<u32>(index) >= m_dwNumHeaderCpy) return 0;
  block = index;
  page = 1;
  return 1;
}

bool BBMgr_ICERA::BB_TableAnalyzeResult(int index, u16** pages) {
  if (static_cast<u32>(index) >= m_dwNumHeaderCpy || m_BadBlockInfo_p.empty()) return false;
  const u32 active = ActiveSockets();
  const u32 fragments = m_page_sz_bytes / kFragmentBytes;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!(active & (1u << s)) || !pages[s]) continue;
    u8* buf = m_ecc_page_p[s].get();
    std::memset(buf, 0xFF, m_page_sz_bytes);
    BBTable_Flexmemcpy(buf, reinterpret_cast<u8*>(pages[s]), m_page_size + m_spare_size, 0);
    ByteView(buf);
    for (u32 j = 0; j < fragments; ++j) {
      u8* ecc = buf + m_mainarea_sz_bytes + kFragmentEccOffset + kFragmentEccStride * j;
      const u16 stored = load_le16(ecc);
      store_le16(ecc, 0);
      const u32 real = ::mphalnand_ECCCalculate(buf + kFragmentBytes * j, kFragmentBytes);
      store_le16(ecc, stored);
      if (real == stored) continue;
      LM_Phapi::fc_printf("BBMgr_ICERA::BB_TableAnalyzeResult pageindex = #%d\n", index);
      LM_Phapi::fc_printf(
          "dut#%d ecc mismatch while  fragment = 0x%X, ecclocation = #%d offset = #%d\n", AsInt(s),
          j, AsInt(m_mainarea_sz_bytes + kFragmentEccOffset + kFragmentEccStride * j),
          AsInt(kFragmentBytes * j));
      LM_Phapi::fc_printf("ecc = 0x%X, realecc = 0x%X\n", real, u32{stored});
      m_api_p->LogWrite("BB_TableAnalyzeResult ECC mismatch!\n");
      return false;
    }
    for (u32 j = 0; j < m_mainarea_sz_bytes && u64{j} * 8 < m_dev_blocks; ++j)
      for (u32 k = 0; k < 8; ++k)
        if ((buf[j] >> k) & 1u && u64{j} * 8 + k < m_dev_blocks)
          m_BadBlockInfo_p[8 * j + k] = static_cast<u8>(m_BadBlockInfo_p[8 * j + k] | (1u << s));
  }
  m_last_table_page = index;
  return true;
}

bool BBMgr_ICERA::BB_GetBadBlockInfo(u8* info) {
  if (!info || m_BadBlockInfo_p.empty() || s64{m_last_table_page} != s64{m_dwNumHeaderCpy} - 1)
    return false;
  std::memcpy(info, m_BadBlockInfo_p.get(), m_dev_blocks);
  return true;
}

BBM_SCHEME(BBMgr_ICERA, "BBM ICERA", 152, "BBMgr_ICERA");
