// The ICERA boot layout shared by the ICERA schemes (each derived directly from BadBlockMgr):
// three areas in block order,
//   header blocks 0 .. copies - 1, one header copy each, never remapped;
//   the boot-code area up to the file-system start, its copies skip-walked from its first block;
//   up to five file-system partitions, each skip-walked from its own first block, followed by
//   its reserve for bad blocks.
// Each socket's header page (page 0 of every header block) is the image page with the device's
// block count, the copy index and the socket's physical blocks of the four boot-code copies
// filled in and a checksum; page 1 of every header block is the socket's bad-block bitmap. Both
// carry the scheme's page code. The bad-block scan reads the bitmaps back (table style) to learn
// the bad blocks of a programmed device.
//
//   class BBMgr_ICERA : public bbm::kit::IceraBootLayout<BBMgr_ICERA> { ... };
//
// Self gives, besides kSchemeFile:
//   static constexpr const char* kClassName;      // the debug lines' class name
//   static constexpr bool kTotalCheck;            // the scan first checks the socket's total
//   static constexpr u32 kCopyFields;             // 4, or 5 with the last block of copy 3
//   void CheckPageCode();                         // Initialize: the page holds the page code
//   void PageCode(u8* view);                      // the page code into a page (byte view)
//   bool PageCodeOk(u8* view, int index, u32 s);  // a bitmap page read back carries its code
// The header page's fields are kIceraHeaderLayout's.
//
// The mixin adds no destructor line; the members are the scheme's.
#pragma once

#include <algorithm>
#include <cstring>
#include <span>
#include <string>

#include "bbm/ecc/icera_ecc.h"
#include "bbm/kit/bad_list.h"
#include "bbm/kit/block_select.h"
#include "bbm/kit/host_mem.h"
#include "bbm/kit/param.h"
#include "bbm/kit/skip_reserve.h"
#include "bbm/kit/socket_fail.h"
#include "bbm/kit/spare_layout.h"
#include "bbm/scheme_registration.h"
#include "hostif/format.h"
#include "hw/lm_phapi.h"

namespace bbm::kit {

// SPNAMEs_FILESYSTEMPRTs_START_BLK and SPNAMEs_FILESYSTEMPRTs_DATABLKs.
inline constexpr const char* kIceraStartNames[5] = {
    "ICERA: Filesystem Start Block", "ICERA: Filesystem 2nd Partition Start Block",
    "ICERA: Filesystem 3rd Partition Start Block", "ICERA: Filesystem 4th Partition Start Block",
    "ICERA: Filesystem 5th Partition Start Block"};
inline constexpr const char* kIceraBlockNames[5] = {
    "ICERA: Filesystem 1st Partition Blocks", "ICERA: Filesystem 2nd Partition Blocks",
    "ICERA: Filesystem 3rd Partition Blocks", "ICERA: Filesystem 4th Partition Blocks",
    "ICERA: Filesystem 5th Partition Blocks"};

inline void IceraHeaderChecksum(const u8* d, u32 len, u8* out, u32) {
  store_le32(out, ::CalculateChecksumI4(d, static_cast<int>(len)));
}

// The header page's fields (little-endian): the block count, the copy index, the four boot-code
// copies' first blocks and (given a seventh value) the last block of copy 3, then the checksum
// of bytes 4 to 59 at byte 0.
inline constexpr SpareItem kIceraHeader[] = {
    Value("device blocks", Main(16), 4, 0),
    Value("header copy", Main(20), 4, 1),
    Value("boot code copy 0", Main(24), 4, 2),
    Value("boot code copy 1", Main(28), 4, 3),
    Value("boot code copy 2", Main(32), 4, 4),
    Value("boot code copy 3", Main(36), 4, 5),
    Value("boot code copy 3 end", Main(56), 4, 6),
    Code("header checksum", IceraHeaderChecksum, 4, Main(4), 56, Main(0)),
};
inline constexpr SpareLayout kIceraHeaderLayout{kIceraHeader};

template <class Self>
class IceraBootLayout : public BadBlockMgr {
 public:
  static constexpr u32 kPartitions = 5;

  IceraBootLayout(BBM_CTOR_PARAMS) : BadBlockMgr(BBM_CTOR_ARGS) {}

  // The areas from the host parameters and their checks, the buffers and the host's selection
  // (boot-code reserve and the file-system blocks outside the partitions deselected).
  u32 Initialize() override;
  // Header blocks in place; the boot-code area and each partition skip-walked from its start.
  void BlockNumTranslate(u32 logical, u32* phys) override;
  using BadBlockMgr::BlockNumTranslate;
  u32 NumBlocksProgGet() override { return std::min(m_img_blocks, m_dev_blocks - m_blk_bad_max); }
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  // The image page; per socket the header page (page 0) and the bitmap page (page 1) of the
  // header blocks, and none for a header block that is bad on a socket when bad header blocks
  // are allowed.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  // The base checks, then the bad blocks allowed in each area per socket.
  bool BadBlocksReadNotify() override;
  bool BBMDisturbBlankCheck() override { return m_dwMaxBBallowedWithinHeaderArea != 0; }
  int BB_QueryStyle() override { return BBMARK_TABLE; }
  bool BB_InitialHandleBBMark() override {
    m_last_table_page = -1;
    m_BadBlockInfo_p.FillBytes(0);
    return true;
  }
  // Table page `index`: page 1 of header block `index`.
  int BB_TableQueryPage(int index, int& block, int& page) override {
    if (static_cast<u32>(index) >= m_dwNumHeaderCpy) return 0;
    block = index;
    page = 1;
    return 1;
  }
  // A bitmap page read back: its code checked, then its bad blocks joined to the information;
  // false (the table ends) on a wrong code.
  bool BB_TableAnalyzeResult(int index, u16** pages) override;
  int BB_TableGetNumPages() override {
    return static_cast<int>(std::min<u32>(m_dwNumHeaderCpy, 0x7FFFFFFF));
  }
  // The information read back, once every header block's bitmap was accepted.
  bool BB_GetBadBlockInfo(u8* info) override {
    if (!info || m_BadBlockInfo_p.empty() || s64{m_last_table_page} != s64{m_dwNumHeaderCpy} - 1)
      return false;
    std::memcpy(info, m_BadBlockInfo_p.get(), m_dev_blocks);
    return true;
  }

  u32 CalculateChecksumI4(u8* buf, int len) { return ::CalculateChecksumI4(buf, len); }
  // The first active partition holding `block` in its data blocks, or -1.
  int FindFSPartition(int block) {
    const u64 b = static_cast<u32>(block);
    for (u32 i = 0; i < kPartitions; ++i)
      if (Active(i) && m_fs_start[i] <= b && b < u64{m_fs_start[i]} + m_fs_blocks[i])
        return static_cast<int>(i);
    return -1;
  }

  u32 m_rba_start = 0;
  u32 m_rba_size = 0;
  u32 m_uba_start = 0;
  u32 m_uba_size = 0;
  s32 m_last_table_page = -1;                // the last table page accepted; -1 before the first
  bbm::kit::HostArray<u8> m_BadBlockInfo_p;  // per device block: bit s = bad on socket s
  u32 m_dwNumHeaderCpy = 4;
  u32 m_dwMaxBBallowedWithinHeaderArea = 0;
  u32 m_dwBootCodeBlocks = 1;
  u32 m_dwBootCodeCopies = 4;
  u32 m_dwImageFSStartBlock = 16;
  u32 m_fs_start[kPartitions] = {};
  u32 m_fs_blocks[kPartitions] = {};
  s32 m_fs_bb_max[kPartitions] = {};
  u32 m_boot_bb_max = 0;
  bbm::kit::PerSocket<bbm::kit::HostArray<u8>> m_hdr_page_p;  // the header page
  bbm::kit::PerSocket<bbm::kit::HostArray<u8>> m_bbt_page_p;  // the bitmap page
  bbm::kit::PerSocket<bbm::kit::HostArray<u8>> m_ecc_page_p;  // the page with its codes

 protected:
  bool Active(u32 i) { return NumBlocksProgGet() > m_fs_start[i] && m_fs_blocks[i] != 0; }
  // To the page's byte view on a 16-bit bus and back (the two bytes of every unit exchanged).
  void ByteView(u8* page) {
    if (m_dev_word_size == 2) BBMgr_SwapEndian(page, m_page_sz_bytes, nullptr, 16);
  }

 private:
  Self& self() { return *static_cast<Self*>(this); }
  static int ToInt(u32 v) { return static_cast<int>(v); }
};

template <class Self>
u32 IceraBootLayout<Self>::Initialize() {
  const char* name = Self::kClassName;
  const char* file = Self::kSchemeFile;
  LM_Phapi::fc_printf("%s::Initialize ()\n", name);
  LM_Phapi::fc_printf("m_mainarea_sz_bytes = #%d, m_spare_sz_bytes = #%d, m_page_sz_bytes = #%d\n",
                      ToInt(m_mainarea_sz_bytes), ToInt(m_spare_sz_bytes), ToInt(m_page_sz_bytes));
  BadBlockMgr::Initialize();
  // The pages must hold the header fields, the page codes and a bit for every block.
  kIceraHeaderLayout.Check(*this, file);
  self().CheckPageCode();
  if (m_dev_blocks > u64{m_mainarea_sz_bytes} * 8)
    Raise(553, __LINE__, file, "Too many device blocks for the bad block table page!");

  m_dwNumHeaderCpy = 4;
  m_dwBootCodeBlocks = 1;
  m_dwBootCodeCopies = 4;
  m_dwImageFSStartBlock = 16;
  m_dwMaxBBallowedWithinHeaderArea = 0;
  ReadParam(m_api_p, "ICERA: Header Copies", m_dwNumHeaderCpy);
  ReadParam(m_api_p, "ICERA: Boot Code Blocks", m_dwBootCodeBlocks);
  ReadParam(m_api_p, "ICERA: Boot Code Copies", m_dwBootCodeCopies);
  ReadParam(m_api_p, "ICERA: Filesystem Start Block", m_dwImageFSStartBlock);
  ReadParam(m_api_p, "ICERA: Max BB in Header Area", m_dwMaxBBallowedWithinHeaderArea);
  // Without a header block the table read-back would be complete before any page was read.
  if (m_dwNumHeaderCpy == 0)
    Raise(553, __LINE__, file, "the value of 'ICERA: Header Copies' is over range!");
  // The boot area is selected block by block up to the file system's start: a start past the
  // device would select blocks that do not exist, up to four billion of them.
  if (m_dwImageFSStartBlock > m_dev_blocks)
    Raise(553, __LINE__, file, "the value of 'ICERA: Filesystem Start Block' is over range!");
  if (m_dwMaxBBallowedWithinHeaderArea >= m_dwNumHeaderCpy - 1)
    Raise(553, __LINE__, file, "Too many BB allowed in header area!");

  const u32 n = NumBlocksProgGet();
  for (u32 i = 0; i < kPartitions; ++i) {
    u32 v = 0;
    if (i == 0)
      m_fs_start[0] = m_dwImageFSStartBlock;
    else
      m_fs_start[i] =
          m_api_p->ParamValueGet(kIceraStartNames[i], &v) && m_fs_start[i - 1] < v && v < n ? v : n;
    m_fs_blocks[i] = n - m_fs_start[i];
    if (m_api_p->ParamValueGet(kIceraBlockNames[i], &v) && v != 0 && v < n - m_fs_start[i])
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
            ToInt(i), ToInt(m_fs_start[i]), ToInt(m_fs_blocks[i]), static_cast<int>(room));
        LM_Phapi::fc_printf("ERROR, next FS partition[#%d], start blok = #%d\n", ToInt(j),
                            ToInt(m_fs_start[j]));
        Raise(553, __LINE__, file, "FS partition settings overlapped!");
      }
      m_fs_bb_max[i] = static_cast<s32>(std::min<s64>(room, 0x7FFFFFFF));
      break;
    }
  }

  const u64 boot_area = u64{m_dwNumHeaderCpy} + u64{m_dwBootCodeBlocks} * m_dwBootCodeCopies;
  if (m_dwImageFSStartBlock < boot_area) Raise(553, __LINE__, file, "Filesystem start block error");
  // The header copies and the boot-code copies are programmed only below the device's last
  // m_blk_bad_max blocks: a copy at or past them would be written on no socket.
  RefusePastSkipLimit(*this, m_dwNumHeaderCpy,
                      hostif::Format("ICERA: Header Copies = %u", m_dwNumHeaderCpy), file);
  RefusePastSkipLimit(*this, boot_area,
                      hostif::Format("ICERA: Boot Code Blocks = %u in %u copies from block %u",
                                     m_dwBootCodeBlocks, m_dwBootCodeCopies, m_dwNumHeaderCpy),
                      file);
  m_boot_bb_max = m_dwImageFSStartBlock - static_cast<u32>(boot_area);

  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
    for (auto* page : {&m_hdr_page_p[s], &m_bbt_page_p[s], &m_ecc_page_p[s]})
      if (page->empty() && !page->Alloc(m_api_p, m_page_sz_bytes))
        Raise(553, __LINE__, file, "No Enough memory allocated\n");

  SelectAscending(m_api_p, 1, m_dwImageFSStartBlock - m_boot_bb_max, m_dwImageFSStartBlock, 0);
  for (u64 b = m_dwImageFSStartBlock; b < n; ++b)
    if (FindFSPartition(static_cast<int>(b)) < 0) m_api_p->BlockSelect(1, static_cast<u32>(b), 0);
  for (auto& c : m_bb_count) c = 0;

  m_rba_start = m_dev_blocks - m_blk_bad_max;
  m_rba_size = m_blk_bad_max;
  m_uba_start = 0;
  if (m_img_blocks > m_dev_blocks) Raise(553, __LINE__, file, "Image blks exceed device blks");
  if (m_uba_start >= m_dev_blocks) Raise(553, __LINE__, file, "UBA area exceeds device size.");
  if (u64{m_rba_start} + m_rba_size > m_dev_blocks)
    Raise(553, __LINE__, file, "RBA area exceeds device size.");
  if (m_rba_start <= m_uba_start && m_uba_start <= u64{m_rba_start} + m_rba_size)
    Raise(553, __LINE__, file, "UBA start block is in RBA area.");
  m_uba_size = m_rba_start > m_uba_start ? m_img_blocks - (m_rba_size + m_uba_start)
                                         : m_img_blocks - m_uba_start;
  m_api_p->BlockSelectDone();

  if (m_BadBlockInfo_p.empty() && !m_BadBlockInfo_p.Alloc(m_api_p, m_dev_blocks))
    ExcErrorMsg(32, __LINE__, file, "assert failed: m_BadBlockInfo_p");

  LM_Phapi::fc_printf("%s:\n", name);
  LM_Phapi::fc_printf("m_dwNumHeaderCpy = #%d, m_dwMaxBBallowedWithinHeaderArea = #%d\n",
                      ToInt(m_dwNumHeaderCpy), ToInt(m_dwMaxBBallowedWithinHeaderArea));
  LM_Phapi::fc_printf(
      "m_dwBootCodeBlocks = #%d, m_dwBootCodeCopies = #%d, m_dwImageFSStartBlock = #%d\n",
      ToInt(m_dwBootCodeBlocks), ToInt(m_dwBootCodeCopies), ToInt(m_dwImageFSStartBlock));
  for (u32 i = 0; i < kPartitions; ++i)
    if (Active(i))
      LM_Phapi::fc_printf(
          "FS partition[#%d], start blok = #%d, used data blocks = #%d, bb max = #%d\n", ToInt(i),
          ToInt(m_fs_start[i]), ToInt(m_fs_blocks[i]), static_cast<int>(m_fs_bb_max[i]));
  return 0;
}

template <class Self>
void IceraBootLayout<Self>::BlockNumTranslate(u32 logical, u32* phys) {
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = logical;
  if (logical < m_dwNumHeaderCpy) return;
  if (logical < m_dwImageFSStartBlock) {
    BlockNumTranslate_Skip(logical, phys, m_dwNumHeaderCpy);
    return;
  }
  const int i = FindFSPartition(static_cast<int>(logical));
  BlockNumTranslate_Skip(logical, phys, i >= 0 ? m_fs_start[i] : m_dwImageFSStartBlock);
}

template <class Self>
int IceraBootLayout<Self>::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                       ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  if (blk >= m_dwNumHeaderCpy) return 0;
  const PageGeometry g = PageGeometryOf(*this);
  if (page == 0) {
    mode = per_socket;
    // The first blocks of copies 0-3 and the last block of copy 3, per socket.
    u32 copies[5][MAX_SOCKET_NUM] = {};
    for (u32 k = 0; k < Self::kCopyFields; ++k) {
      const u64 logical = m_dwNumHeaderCpy + u64{k} * m_dwBootCodeBlocks - (k == 4 ? 1 : 0);
      if (logical > 0xFFFFFFFFu) Raise(40, __LINE__, Self::kSchemeFile);
      for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) copies[k][s] = static_cast<u32>(logical);
      if (logical >= m_dwNumHeaderCpy)
        BlockNumTranslate_Skip(static_cast<u32>(logical), copies[k], m_dwNumHeaderCpy);
    }
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
      u8* hdr = m_hdr_page_p[s].get();
      std::memcpy(hdr, data[s], m_page_sz_bytes);
      ByteView(hdr);
      const u32 values[] = {m_dev_blocks, blk & 0xFFu,  copies[0][s], copies[1][s],
                            copies[2][s], copies[3][s], copies[4][s]};
      kIceraHeaderLayout.Apply(hdr, g, std::span<const u32>(values, 2 + Self::kCopyFields));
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
      for (const auto& e : BadList::Of(*this, s))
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
      self().PageCode(out);
      ByteView(out);
      data[s] = out;
    }
  }
  if (m_dwMaxBBallowedWithinHeaderArea != 0) {
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
      if (!BadList::Of(*this, s).Contains(blk)) continue;
      mode = per_socket;
      data[s] = nullptr;
    }
  }
  return 0;
}

template <class Self>
bool IceraBootLayout<Self>::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return true;
  bool failed = false;
  auto report = [&](u32 s, const std::string& text) {
    m_api_p->LogWrite(text.c_str());
    if (SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1)) failed = true;
  };
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    const BadList list = BadList::Of(*this, s);
    const int dut = ToInt(SocketNumChange(s + 1));
    if (Self::kTotalCheck && m_bb_count[s] > m_blk_bad_max) {
      report(s, hostif::Format("Found too many bad blocks: %d, on DUT%d, max allowed is %d \n",
                               ToInt(m_bb_count[s]), dut, ToInt(m_blk_bad_max)));
      continue;
    }
    // Once the host said stop, the other sockets get only the check above.
    if (failed) continue;
    const u32 header = m_dwNumHeaderCpy ? list.CountInRange(0, m_dwNumHeaderCpy - 1) : 0;
    const u32 boot = m_dwImageFSStartBlock > m_dwNumHeaderCpy
                         ? list.CountInRange(m_dwNumHeaderCpy, m_dwImageFSStartBlock - 1)
                         : 0;
    if (header > m_dwMaxBBallowedWithinHeaderArea) {
      report(s, hostif::Format("There are too many bad blocks(%d) within header copy area on "
                               "DUT%d, only #%d BB allowed\n",
                               ToInt(header), dut, ToInt(m_dwMaxBBallowedWithinHeaderArea)));
      continue;
    }
    if (boot > m_boot_bb_max) {
      report(s, hostif::Format("There are too many bad blocks(%d) within boot code copy area on "
                               "DUT%d, only #%d BB allowed\n",
                               ToInt(boot), dut, ToInt(m_boot_bb_max)));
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
                                 ToInt(bad), ToInt(i), dut, static_cast<int>(m_fs_bb_max[i])));
    }
  }
  return failed;
}

template <class Self>
bool IceraBootLayout<Self>::BB_TableAnalyzeResult(int index, u16** pages) {
  if (static_cast<u32>(index) >= m_dwNumHeaderCpy || m_BadBlockInfo_p.empty()) return false;
  const u32 active = ActiveSockets();
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!(active & (1u << s)) || !pages[s]) continue;
    u8* buf = m_ecc_page_p[s].get();
    std::memset(buf, 0xFF, m_page_sz_bytes);
    BBTable_Flexmemcpy(buf, reinterpret_cast<u8*>(pages[s]), m_page_size + m_spare_size, 0);
    ByteView(buf);
    if (!self().PageCodeOk(buf, index, s)) {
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

}  // namespace bbm::kit
