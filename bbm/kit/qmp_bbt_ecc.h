// The QMP flash-table schemes of the "Generic MPF NFC BBT ECC" family (the Xilinx, MPC8313 and
// BCH24_45 controllers): the QMP partitions of the "MPF IECC" core, and with "BBT Enabled" 0
// the last used entry as the table area, which must end on the device's last block and select
// at least one block (553 otherwise). Its Length blocks counted down from its End are
// selected; image block D - 1 (main table, "Bbt0") goes to the highest good block at or below
// End, image block D - 2 (mirror, "1tbB") to the next good block below it inside the area, and
// page 0 of each becomes every active socket's two-bit table page (bbm/kit/flash_bbt.h) in the
// format's layout: the signature at format.layout.header, version 01, and the sector code of
// each 512-byte unit n at format.codeAt + 3 n (none for a format with codeAt kNoCode). The
// area's other selected blocks keep their place; one whose place is bad or holds a copy fails
// its socket, as its data would go nowhere. With "BBT Enabled" 1 the last entry is a partition like
// the others and the table blocks carry the image. The scheme never takes bad blocks from a table
// already on the device: its table scan reads one page and hands over nothing.
//
//   class BBMgr_X : public bbm::kit::QmpBbtEcc<BBMgr_X, BBMgr_Qualcomm> {
//    public:
//     static constexpr bbm::kit::BbtEccFormat kFormat{...};
//     using QmpBbtEcc::QmpBbtEcc;
//     BBM_SCHEME_MEMBERS;
//   };
#pragma once

#include <algorithm>

#include "bbm/kit/banner.h"
#include "bbm/kit/flash_bbt.h"
#include "bbm/kit/map_lookup.h"
#include "bbm/kit/partition_checks.h"
#include "bbm/kit/qmp_core.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"

namespace bbm::kit {

inline constexpr u32 kNoCode = 0xFFFFFFFFu;

struct BbtEccFormat {
  const char* name;       // the class, in the banner
  FlashBbtLayout layout;  // where the signature lies
  u32 maxBlocks;          // blocks the table bytes hold in front of the spare area
  u32 minPage, maxPage;   // page bytes the layout fits (both included)
  void (*code)(const u8* page, u8* ecc, u32 offset);  // a 512-byte unit's 3 bytes; null: none
  u32 codeAt;                                         // unit n's code at codeAt + 3 n
  bool hostMaySwap;  // on a 16-bit bus the pairs are exchanged only when the host does not
};

template <class Self, class Base>
class QmpBbtEcc : public QmpCore<Self, FlashBbtScan<Self, Base>> {
  using Core = QmpCore<Self, FlashBbtScan<Self, Base>>;

 public:
  using Core::Core;

  // "BBT Enabled" (required, 0 or 1), "Debug Messages in Eventlog" (1 when absent), the
  // banner, the layout's geometry, the buffers, the QMP keys with their four checks, the
  // selection, the maps and, on the first call, the mark list.
  u32 Initialize() override {
    const BbtEccFormat& f = Self::kFormat;
    this->SFValueGetPrivate("BBT Enabled", &m_bbt_enabled, __LINE__, Self::kSchemeFile);
    if (m_bbt_enabled > 1)
      Refuse(hostif::Format("BBT Enabled = %u must be 0 or 1", m_bbt_enabled).c_str());
    m_debug_msgs = 1;
    if (!this->m_api_p->ParamValueGet("Debug Messages in Eventlog", &m_debug_msgs))
      m_debug_msgs = 1;
    Log(hostif::Format("%s was built on %s %s    Bbt-P?:%d dbg:%d", f.name, BuildDate(),
                       BuildTime(), static_cast<int>(m_bbt_enabled),
                       static_cast<int>(m_debug_msgs)));
    BadBlockMgr::Initialize();
    if (m_bbt_enabled == 0) {
      if (this->m_page_sz_bytes < f.minPage || this->m_page_sz_bytes > f.maxPage)
        Refuse("Page Size is not supported");
      RefuseLargerDevice(*this, f.maxBlocks, Self::kSchemeFile);
    }
    this->AllocTableBuffers(kNoMemory);
    ReadQmp(*this, this->m_parts, Core::kPartitions, QmpChecks::All(), Self::kSchemeFile);
    const u32 n = UsedEntries(this->m_parts);
    this->m_num_partitions = n;
    // The copies are image blocks D - 1 and D - 2, selected only from the area's End down, its
    // Length blocks: an area ending lower, or of Length 0, would leave every socket without a
    // table.
    if (TableArea() && this->m_dev_blocks > 0) {
      RefuseEndBelow(*this, this->m_parts, n - 1, this->m_dev_blocks - 1, Self::kSchemeFile);
      if (this->m_parts[n - 1].length == 0)
        Refuse(hostif::Format("%s = 0 selects no block for the bad block tables",
                              this->m_parts.LengthName(n - 1))
                   .c_str());
    }
    FlashProgAPI* api = this->m_api_p;
    SelectQmpData(api, this->m_parts, Walked(), this->m_dev_blocks);
    if (TableArea() && this->m_dev_blocks > 0) {
      // Its Length blocks from End down, only those the device has (an End past the device
      // or a Length past Start names no more blocks).
      const Window& w = this->m_parts[n - 1];
      const u32 d = this->m_dev_blocks;
      const u64 first = w.end >= d ? u64{w.end} - (d - 1) : 0;  // the first j naming a block
      for (u64 j = first; j < w.length && j <= w.end; ++j)
        api->BlockSelect(1, static_cast<u32>(w.end - j), 1);
    }
    api->BlockSelectDone();
    this->AllocMaps(kNoMemory);
    if (this->m_special_mark_p.empty())
      BuildMarkCodes(*this, this->m_special_mark_p, Core::kMarkRules, Self::kSchemeFile);
    return 0;
  }

  // The framework's checks, the maps, the partition tables and where each socket's bad blocks
  // went. True when a socket failure was answered "stop".
  bool BadBlocksReadNotify() override {
    return this->NotifyAndLog(SameBlock::kNotUsed) || this->m_read.stop();
  }

  u32 GetNumBlocksPreProg() override { return 0; }
  u32 GetPreProgBlock(u32 index, u32* phys) override {
    (void)index;
    const u32 top = this->m_dev_blocks - 1;
    this->BlockNumTranslate(top, phys);
    Log(hostif::Format("PreProgram (BB-table) Block # %d ", static_cast<int>(top)));
    return top;
  }
  // The scan ends at its first page, and nothing is handed over.
  bool BB_TableAnalyzeResult(int, u16**) override { return false; }
  bool BB_GetBadBlockInfo(u8*) override { return false; }

  // Page 0 of image blocks D - 2 and D - 1 with "BBT Enabled" 0: each active socket's table
  // page (mode per_socket; an inactive socket keeps the image page); the image elsewhere.
  int PageDataGet(u32 blk, u32 page, BadBlockMgr::DATA_MODE_E& mode, u8** data,
                  ImagePageInfo& info) override {
    BadBlockMgr::PageDataGet(blk, page, mode, data, info);
    mode = BadBlockMgr::common;
    const u32 d = this->m_dev_blocks;
    if (blk < d - 2 || page != 0) return 0;
    const u32 pb = this->m_page_sz_bytes;
    Log(hostif::Format("PageDataGet Blk:%d P:%d S:%d BBT-enabled? %X", static_cast<int>(blk),
                       static_cast<int>(page), static_cast<int>(pb), m_bbt_enabled));
    if (m_bbt_enabled != 0) return 0;
    mode = BadBlockMgr::per_socket;
    for (u32 s = 1; s < kMaxSockets; ++s) data[s] = data[0];
    for (auto& b : this->m_page_buf) b.FillBytes(0xFF);
    const u32 active = ::ActiveDUTMaskGet();
    for (u32 s = 0; s < kMaxSockets; ++s)
      if (active & (1u << s)) data[s] = BuildTablePage(s, d - blk);
    if (m_debug_msgs != 0 && data[0] && pb >= 514)
      Log(hostif::Format("Added BB-TABLE in image.bin %d %d %x %x", static_cast<int>(blk),
                         static_cast<int>(page), data[0][512], data[0][513]));
    return 0;
  }

  // Rebuilds the maps: the entries below the table area walked, the table area's two blocks
  // from its End down. True when the host asked to stop.
  bool MapBlocks() {
    MapRules rules;
    rules.presetIdentity = true;
    rules.partitionLimit = Walked();
    if (TableArea())
      rules.socketDone = [this](u32 s, BlockMap& map) { return MapTableArea(s, map); };
    return this->BuildMaps(this->m_parts, rules, "Not enough blocks in partition %d on DUT%d \n");
  }

  u32 m_bbt_enabled = 0;                       // "BBT Enabled"
  u32 m_debug_msgs = 1;                        // "Debug Messages in Eventlog"
  std::array<u32, kMaxSockets> m_table_bad{};  // per socket: listed bad blocks in the table area

 private:
  static constexpr const char* kNoMemory = "Malloc is not successful.";

  void Log(const std::string& text) { this->m_api_p->LogWrite(text.c_str()); }
  [[noreturn]] void Refuse(const char* text) {
    RaiseFor(*this, 553, __LINE__, Self::kSchemeFile, text);
  }
  bool TableArea() const { return m_bbt_enabled == 0 && this->m_num_partitions > 0; }
  // The entries walked like any partition: all used ones, but the table area.
  u32 Walked() const { return TableArea() ? this->m_num_partitions - 1 : this->m_num_partitions; }

  bool TooManyBad(u32 s, u32 i) {
    Log(hostif::Format("Too many bad (%d) blocks in partition %d on DUT%d",
                       static_cast<int>(m_table_bad[s]), static_cast<int>(i),
                       static_cast<int>(SktNumber(s))));
    return SocketFailStops(this->m_api_p, AlgorithmTypes::DEV_OP_MISC, s, m_table_bad[s], 0x4444);
  }

  // Socket s's table area: its shortage test, then image block D - 1 on the highest good block
  // at or below End and, when the area's selection holds the mirror too, image block D - 2 on
  // the next good block below that one inside the area (neither copy on the other's or a bad
  // block). An area whose End is not above its Start, without a good block for a copy, or
  // whose other selected blocks lose their place to a bad block or a copy, fails the socket.
  bool MapTableArea(u32 s, BlockMap& map) {
    const u32 i = this->m_num_partitions - 1;
    const Window& w = this->m_parts[i];
    const BadList list = BadList::Of(*this, s);
    const u32 d = this->m_dev_blocks;
    bool stop = false;
    m_table_bad[s] = list.CountInRange(w.start, w.end);
    if (m_table_bad[s] > w.size() - w.length) {
      Log(hostif::Format("Not enough blocks in partition %d on DUT%d \n", static_cast<int>(i),
                         static_cast<int>(SktNumber(s))));
      if (SocketFailStops(this->m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1)) stop = true;
    }
    if (static_cast<s32>(w.end) <= static_cast<s32>(w.start)) return TooManyBad(s, i) || stop;
    const s64 main = list.NextGoodDown(std::min<s64>(w.end, d - 1));
    if (main < static_cast<s64>(w.start)) return TooManyBad(s, i) || stop;
    map[d - 1] = static_cast<u32>(main);
    if (static_cast<u32>(main) != d - 1)
      Log(hostif::Format("Mapped socket: %d  BB/PP-table blocks to: %d ",
                         static_cast<int>(SktNumber(s)), static_cast<int>(main)));
    if (w.length >= 2 && d >= 2) {
      const s64 mirror = list.NextGoodDown(main - 1);
      if (mirror < static_cast<s64>(w.start)) {
        if (TooManyBad(s, i)) stop = true;
      } else {
        map[d - 2] = static_cast<u32>(mirror);
      }
    }
    UnplaceTableAreaClashes(map, list, w.start, w.end, {d - 1, d - 2});
    // The area's other selected blocks carry image data in their own place: one whose place is
    // bad or holds a copy has no block, and its socket fails.
    for (u64 l = w.start; l <= std::min<u64>(w.end, d - 1); ++l) {
      const u32 b = static_cast<u32>(l);
      if (b + 2 >= d || map[b] != kNoBlock || !this->m_api_p->BlockSelected(1, b)) continue;
      Log(
          hostif::Format("Image block %d of DUT%d has no block: its place in the table area is "
                         "bad or holds a table",
                         static_cast<int>(b), static_cast<int>(SktNumber(s))));
      if (SocketFailStops(this->m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1)) stop = true;
      break;
    }
    return stop;
  }

  // Socket s's table page of copy `copy` (1 main, 2 mirror) in its page buffer.
  u8* BuildTablePage(u32 s, u32 copy) {
    const BbtEccFormat& f = Self::kFormat;
    const u32 pb = this->m_page_sz_bytes;
    u8* p = this->m_page_buf[s].get();
    WriteFlashBbt(p, pb, f.layout, copy == 2, BadList::Of(*this, s), [&](u32 b, u32 at) {
      if (m_debug_msgs > 1)
        Log(hostif::Format("Dut: %x Tbl:%x: Adding B.Blk# %4d loc:%4x dat:%2x %2x", SktNumber(s),
                           copy, static_cast<int>(b), at, p[at], b % 4));
    });
    const bool swap = this->m_dev_word_size == 2 && !(f.hostMaySwap && this->m_api_p->OptionGet(8));
    if (swap)
      for (u32 k = 0; k + 1 < pb; k += 2) std::swap(p[k], p[k + 1]);
    if (f.codeAt == kNoCode) return p;
    for (u32 n = 0; n < pb / 512 && f.codeAt + 3 * (n + 1) <= pb; ++n) {
      u8* e = p + f.codeAt + 3 * n;
      f.code(p, e, 512 * n);
      if (m_debug_msgs != 0)
        Log(hostif::Format("ecc-tbl0Check %X %X %X %X   %X %X %X", p[0], p[1], p[2], p[3], e[0],
                           e[1], e[2]));
    }
    return p;
  }
};

}  // namespace bbm::kit
