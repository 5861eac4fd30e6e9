// What the i.MX multiple-partition table schemes share (the NFC table-page scheme and its i.MX35
// form, each on BBMgr_Qualcomm): sixteen "QMP Partition" windows over a whole-device image, each
// socket's map (identity, the partitions below the table partition skip their bad blocks), the
// table partition on top, one pre-programmed table block, the special mark list of 64 codes and
// the table-style scan over the first pages of the last four blocks.
//
//   class BBMgr_GMPF_NFC_IMX_ECC_BBT
//       : public bbm::kit::ImxTableScheme<BBMgr_GMPF_NFC_IMX_ECC_BBT, BBMgr_Qualcomm> { ... };
//
// Self gives kSchemeFile and kPreProgText (the pre-program log line, one %d). The mixin adds no
// destructor line; its members keep their names in the schemes.
#pragma once

#include <algorithm>
#include <array>
#include <cstring>

#include "bbm/kit/bad_list.h"
#include "bbm/kit/imx_table.h"
#include "bbm/kit/mark_codes.h"
#include "bbm/kit/page_buffers.h"
#include "bbm/kit/partition.h"
#include "bbm/kit/socket_fail.h"
#include "bbm/kit/two_bit_scan.h"
#include "hostif/format.h"

namespace bbm::kit {

inline constexpr PartitionFormat kImxQmpPartitions{{"QMP Partition %d Start"},
                                                   {"QMP Partition %d End"},
                                                   {"QMP Partition %d Length"},
                                                   {},
                                                   1,
                                                   false};

template <class Self, class Base>
class ImxTableScheme : public Base {
 public:
  static constexpr u32 kPartitions = 16;
  static constexpr u32 kTablePages = 4;  // the first pages of the last four blocks
  // The log line of a socket whose partition cannot hold its data (partition, DUT number).
  static constexpr const char* kNotEnoughText = "Not enough blocks in partition %d on DUT%d \n";

  using Base::Base;

  // phys[s] = socket s's map entry; error 552 "Wrong Block # Passed In" past the device.
  void BlockNumTranslate(u32 block, u32* phys) override {
    if (block > this->m_dev_blocks - 1)
      this->Raise(552, __LINE__, Self::kSchemeFile, "Wrong Block # Passed In");
    m_blockMap.Translate(block, phys);
  }
  using Base::BlockNumTranslate;
  u32 NumBlocksProgGet() override { return this->m_dev_blocks; }
  u32 NumBlocksReadGet() override { return this->NumBlocksProgGet(); }
  bool HasSpecialBBmark() override { return true; }
  u16* GetSpecialBBmark() override { return m_specialBBMark.get(); }
  u32 GetNumBlocksPreProg() override { return 1; }
  // The table block (image block D - 1) with its place in each socket.
  u32 GetPreProgBlock(u32 index, u32* phys) override {
    (void)index;
    const u32 top = this->m_dev_blocks - 1;
    this->BlockNumTranslate(top, phys);
    Log(hostif::Format(Self::kPreProgText, static_cast<int>(top)));
    return top;
  }
  int BB_QueryStyle() override { return BadBlockMgr::BBMARK_TABLE; }
  bool BB_InitialHandleBBMark() override {
    m_foundIndex = -1;
    m_bbInfo.FillBytes(0);
    m_foundBlock.fill(0);
    m_infoStop = false;
    return true;
  }
  int BB_TableQueryPage(int index, int& block, int& page) override {
    if (index < 0 || static_cast<u32>(index) >= kTablePages) return 0;
    block = static_cast<int>(static_cast<u32>(index) + this->m_dev_blocks - kTablePages);
    page = 0;
    return 1;
  }
  int BB_TableGetNumPages() override { return kTablePages; }
  // The scan's picture when some socket held a table; an active socket without one fails
  // ("Fresh and Reprogram devices are mixed %x"; a "stop" answer sets m_infoStop, which the
  // scheme's BadBlocksReadNotify returns).
  bool BB_GetBadBlockInfo(u8* info) override {
    if (!info || m_foundIndex == -1 || m_bbInfo.empty()) return false;
    if (FailSocketsWithoutTable(this->m_api_p, m_foundBlock, static_cast<u32>(m_foundIndex),
                                "Fresh and Reprogram devices are mixed %x"))
      m_infoStop = true;
    std::memcpy(info, m_bbInfo.get(), this->m_dev_blocks);
    return true;
  }

  bool IsPartitionUsed(u32 p) const { return p < kPartitions && m_parts[p].used(); }

  PartitionSet m_parts{kImxQmpPartitions, kPartitions};
  s32 m_maxPartitions = 0;  // the last used partition's index + 1
  // Per socket: the listed bad blocks of the table partition (the others: m_blockMap.bad()).
  std::array<u32, kMaxSockets> m_lastBad{};
  MarkList m_specialBBMark;
  PartitionMaps m_blockMap;
  PageBuffers m_pageBuf;
  s32 m_foundIndex = -1;   // the last table page index in which a table was found
  HostArray<u8> m_bbInfo;  // per block: bit s = the table of socket s marks it bad
  std::array<u32, kMaxSockets> m_foundBlock{};  // per socket: the block its table was found in
  bool m_infoStop = false;  // a socket failure of the last BB_GetBadBlockInfo was answered "stop"

 protected:
  void Log(const std::string& text) { this->m_api_p->LogWrite(text.c_str()); }

  // The page buffers (a page each) and the scan's block array; `text` when the host has none.
  void AllocBuffers(const char* text) {
    if (!AllocPageBuffers(m_pageBuf, this->m_api_p, this->m_page_sz_bytes, 0xFF))
      this->Raise(553, __LINE__, Self::kSchemeFile, text);
    if (m_bbInfo.empty()) {
      if (!m_bbInfo.Alloc(this->m_api_p, this->m_dev_blocks))
        this->Raise(553, __LINE__, Self::kSchemeFile, text);
      m_bbInfo.FillBytes(0);
    }
  }
  void AllocMaps(const char* text) {
    if (!m_blockMap.Alloc(this->m_api_p, this->m_dev_blocks))
      this->Raise(553, __LINE__, Self::kSchemeFile, text);
  }
  // The 64-code list (only while there is none).
  void BuildMarks(const char* allocText) {
    if (!m_specialBBMark.empty()) return;
    MarkCodeRules rules;
    rules.entries = 64;
    rules.smallPageMarkOnly5 = true;
    rules.widthError = "device data width specified nither 16 nor 8!?";
    rules.allocError = allocText;
    BuildMarkCodes(*this, m_specialBBMark, rules, Self::kSchemeFile);
  }

  // Reads the 48 partition parameters, each partition's `check(i)` right after it, then sets
  // m_maxPartitions.
  template <class Check>
  void ReadPartitions(Check&& check) {
    m_parts.Read(*this, kPartitions, 1, Self::kSchemeFile, check);
    m_maxPartitions = 0;
    for (u32 p = 0; p < kPartitions; ++p)
      if (m_parts[p].used()) m_maxPartitions = static_cast<s32>(p + 1);
  }
  // The checks of partition p as it is read (a partition whose End is all ones is not checked):
  // End past the device, End below Start, Length above the size, Start at or below the previous
  // partition's End (an unused previous partition's End is all ones), each error 553.
  void CheckQmpWindow(u32 p) {
    const Window& w = m_parts[p];
    if (w.end == kImxNoBlock) return;
    if (w.end >= this->m_dev_blocks) Refuse("Partition End Address exceeds device size.");
    if (w.end < w.start) Refuse("Partition Start address exceeds end address.");
    if (w.size() < w.length) Refuse("Partition length exceeds partition size.");
    if (p > 0 && w.start <= m_parts[p - 1].end) Refuse("Partition overlap.");
  }
  // Error 553 `text` naming nothing more than the Part's own wording.
  [[noreturn]] void Refuse(const char* text) {
    this->Raise(553, __LINE__, Self::kSchemeFile, text);
  }

  // BlockSelect(1, b, 1) for the data run [from, from + length) of a partition, cut at the
  // device end.
  void SelectRun(u32 from, u32 length) {
    const u64 end = std::min<u64>(u64{from} + length, this->m_dev_blocks);
    for (u64 b = from; b < end; ++b) this->m_api_p->BlockSelect(1, static_cast<u32>(b), 1);
  }
  void DeselectAll() {
    for (u32 b = 0; b < this->m_dev_blocks; ++b) this->m_api_p->BlockSelect(1, b, 0);
  }

  // The maps: identity, then the partitions below `walked` counted, tested for their spare
  // blocks ("Not enough blocks in partition %d on DUT%d \n", SocketFail(6, 1 << s, 0, 1)) and
  // skip-mapped. True when the host asked to stop.
  bool MapPartitionsBelow(u32 walked) {
    MapRules rules;
    rules.presetIdentity = true;
    rules.shortage = Shortage::kOverSpare;
    rules.partitionLimit = walked;
    return m_blockMap.Build(*this, m_parts, rules, NotEnoughBlocks(this->m_api_p, kNotEnoughText),
                            Self::kSchemeFile);
  }
  // Socket s's listed bad blocks inside partition p (the table partition's are kept in
  // m_lastBad).
  u32 PartitionBad(u32 s, u32 p) const {
    return static_cast<s32>(p) == m_maxPartitions - 1 ? m_lastBad[s] : m_blockMap.bad(s, p);
  }
  // Image blocks of the table partition that stay on their own number although that block is
  // listed bad in socket s or holds one of the table blocks (`tables`, image blocks whose
  // entries the layout has moved) get no block: neither a bad block nor a table block is
  // programmed with another image block's data. When such a block is one the host programs
  // (it holds image data, which would be lost), the socket is failed as one short of blocks for
  // partition `partition`, unless `failed` says the layout failed it there already. True when
  // the host asked to stop.
  template <std::size_t N>
  bool UnplaceClashes(u32 s, u32 partition, const Window& w, const std::array<u32, N>& tables,
                      bool failed) {
    BlockMap& map = m_blockMap[s];
    const BadList list = BadList::Of(*this, s);
    const u64 top = std::min<u64>(u64{w.end} + 1, this->m_dev_blocks);
    bool lost = false;
    for (u64 l = w.start; l < top; ++l) {
      const u32 b = static_cast<u32>(l);
      bool table = false, clash = list.Contains(b);
      for (u32 t : tables) {
        if (t == l) table = true;
        if (t < map.size() && map[t] == l) clash = true;
      }
      if (table || !clash || map[b] != l) continue;
      map[b] = kImxNoBlock;
      if (this->m_api_p->BlockSelected(1, b)) lost = true;
    }
    if (!lost || failed) return false;
    return NotEnoughBlocks(this->m_api_p, kNotEnoughText)(s, partition, 0);
  }

  // The partition table of the active sockets (3 down to 0) and every socket's mapped bad
  // blocks, as the debug output gives them. `notUsed`: a bad block mapped to itself (or to no
  // block) shows "Not used".
  void LogMaps(bool notUsed) {
    const u32 active = this->ActiveSockets();
    for (u32 s = kMaxSockets; s-- > 0;) {
      if (!(active & (1u << s))) continue;
      for (u32 p = 0; p < static_cast<u32>(m_maxPartitions); ++p) {
        if (p == 0) Log("Skt P StartB EndB Size BB");
        const Window& w = m_parts[p];
        if (!w.used()) continue;
        Log(hostif::Format("%3X %1X %4d %4d %4d %4d", SktNumber(s), p, static_cast<int>(w.start),
                           static_cast<int>(w.end), static_cast<int>(w.length),
                           static_cast<int>(PartitionBad(s, p))));
      }
    }
    for (u32 s = kMaxSockets; s-- > 0;) {
      for (const auto& e : BadList::Of(*this, s)) {
        const u32 b = e.blockNum;
        const u32 to = b < m_blockMap[s].size() ? m_blockMap[s][b] : kImxNoBlock;
        if (notUsed && (to == b || to == kImxNoBlock))
          Log(hostif::Format("SKT:%d, Blocks mapped %d --> Not used", SktNumber(s),
                             static_cast<int>(b)));
        else
          Log(hostif::Format("SKT:%d, Blocks mapped %d --> %d", SktNumber(s), static_cast<int>(b),
                             static_cast<int>(to)));
      }
    }
  }

  // Socket s's table page read back, condensed to bytes and put in device byte order, in
  // m_pageBuf[s].
  u8* ReadBackPage(u32 s, u16* words) {
    u8* buf = m_pageBuf[s].get();
    this->BBTable_Flexmemcpy(buf, reinterpret_cast<u8*>(words),
                             this->m_page_size + this->m_spare_size, 0);
    this->BBMgr_SwapEndian(buf, 0, nullptr, 0);
    return buf;
  }
  // Whether m_pageBuf[s] holds the pattern at `at`.
  bool HasPattern(u32 s, u32 at) const {
    return u64{at} + sizeof(kBbtPattern) <= this->m_page_sz_bytes &&
           std::memcmp(m_pageBuf[s].get() + at, kBbtPattern, sizeof(kBbtPattern)) == 0;
  }
  // The blocks socket s's table marks bad: table byte i (i < main bytes, 8 i < 2 D) at page
  // offset offsetOf(i). The table block being read goes to ownBlock(b, offset), every other block
  // below D sets bit s of m_bbInfo.
  template <class Offset, class Own>
  void CollectBad(u32 s, int index, Offset&& offsetOf, Own&& ownBlock) {
    const u32 d = this->m_dev_blocks;
    const u32 reading = static_cast<u32>(index) + d - kTablePages;
    const u8* page = m_pageBuf[s].get();
    ForEachTableBad(
        this->m_mainarea_sz_bytes, d,
        [&](u32 i) {
          const u32 at = offsetOf(i);
          return at < this->m_page_sz_bytes ? int{page[at]} : -1;
        },
        [&](u32 b, u32 i) {
          if (b == reading)
            ownBlock(b, offsetOf(i));
          else
            FlagSocketBad(m_bbInfo, s, b, d);
        });
    m_foundBlock[s] = reading;
    m_foundIndex = index;
  }
  // One page of the table scan over the last four blocks: "<prefix>- Searching BB-tbl ..." when
  // `searching`; for each active socket its page read back ("<prefix>- Hello=>..." when `hello`)
  // and, where it carries the pattern at 512, the socket's signature line when `signature`, then
  // its bad blocks collected (the table block's own field to ownBlock(s, b, at)). False past the
  // four pages.
  template <class Own>
  bool ScanTablePage(int index, u16** pages, const char* prefix, bool searching, bool hello,
                     bool signature, Own&& ownBlock) {
    const u32 reading = static_cast<u32>(index) + this->m_dev_blocks - kTablePages;
    if (searching)
      Log(hostif::Format("%s- Searching BB-tbl pageindex:#%d Blk#:%x Psize:%X", prefix, index,
                         reading, this->m_page_size));
    if (index < 0 || static_cast<u32>(index) >= kTablePages) return false;
    const u32 active = this->ActiveSockets();
    for (u32 s = 0; s < kMaxSockets; ++s) {
      if (!(active & (1u << s)) || !pages[s]) continue;
      const u8* page = ReadBackPage(s, pages[s]);
      if (hello)
        Log(hostif::Format("%s- Hello=>Dut:%d Page:%x indx:%d p_size:%x A_dut:%x dut:%x,%X %x",
                           prefix, static_cast<int>(s), reading, index, this->m_page_size, active,
                           s, page[512], page[513]));
      if (!HasPattern(s, 512)) continue;
      if (signature)
        Log(hostif::Format("BB-Signature found in device: %d  block: %d  index: %d",
                           static_cast<int>(SktNumber(s)), static_cast<int>(reading), index));
      CollectBad(
          s, index, [](u32 i) { return Imx35TableOffset(i); },
          [&](u32 b, u32 at) { ownBlock(s, b, at); });
    }
    return true;
  }
  // Flag lists 0 and 1 of the table block (D - 1) set to `value`, committed.
  void FlagTableBlock(u32 value) {
    this->m_api_p->BlockSelect(0, this->m_dev_blocks - 1, value);
    this->m_api_p->BlockSelect(1, this->m_dev_blocks - 1, value);
    this->m_api_p->BlockSelectDone();
  }
};

}  // namespace bbm::kit
