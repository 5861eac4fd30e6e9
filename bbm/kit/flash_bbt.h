// The "Bbt0"/"1tbB" flash bad-block table: a main copy with the signature "Bbt0" and a mirror
// with "1tbB", each in page 0 of a table block, two bits per device block (block b in table
// byte b / 4, bits 2 (b mod 4) and 2 (b mod 4) + 1; 11 good, 00 bad), the signature followed by
// the version 01.
//
// The controllers differ in where the signature lies and whether the table bytes skip a
// sector's spare bytes; FlashBbtLayout says both:
//
//   constexpr bbm::kit::FlashBbtLayout kLayout{.header = 512, .gapFrom = 512, .gap = 16};
//   page.FillBytes(0xFF);
//   bbm::kit::WriteFlashBbt(page, pageBytes, kLayout, mirror, bbm::kit::BadList::Of(*this, s));
//
// FlashBbtReader is the read-back of such tables by the table scan style (BBMARK_TABLE): each
// page read is copied from its bus words and put in device byte order (CopyPage), its header
// tested (FlashBbtHeader), the socket's table taken (Take), and at the end the blocks the
// tables mark bad handed over; an active socket without a table among sockets with one is
// failed ("Fresh and Reprogram devices are mixed %x", code 0x4242).
#pragma once

#include <array>
#include <functional>
#include <initializer_list>

#include "bbm/kit/bad_list.h"
#include "bbm/kit/host_mem.h"
#include "bbm/kit/page_buffers.h"
#include "bbm/kit/raise.h"
#include "hw/lm_phapi.h"

namespace bbm::kit {

inline constexpr u8 kBbt0Signature[4] = {0x42, 0x62, 0x74, 0x30};  // "Bbt0"
inline constexpr u8 k1tbBSignature[4] = {0x31, 0x74, 0x62, 0x42};  // "1tbB"
inline constexpr u8 kFlashBbtVersion = 0x01;

struct FlashBbtLayout {
  u32 header = 0;             // page offset of the signature; the version follows it
  u32 gapFrom = 0xFFFFFFFFu;  // table bytes from this one on lie `gap` bytes further on
  u32 gap = 0;
  // Page offset of table byte i.
  constexpr u64 Offset(u32 i) const { return i >= gapFrom ? u64{i} + gap : u64{i}; }
};

// The signature and version at layout.header (nothing else of the page is touched there), then
// the two bits of every listed block cleared, for the blocks whose table byte lies inside the
// page's `pageBytes` bytes; `entered(block, offset)` after each. Nothing is written outside
// the page.
void WriteFlashBbt(u8* page, u32 pageBytes, const FlashBbtLayout& layout, bool mirror,
                   const BadList& list,
                   const std::function<void(u32 block, u32 offset)>& entered = {});

// Error 553 "The bad block table holds %u blocks; the device has %u" when the device has more
// blocks than a table of `capacity` blocks can hold (their bits would reach past the table).
void RefuseLargerDevice(const BadBlockMgr& m, u32 capacity, const char* file);

// The image blocks of a table area [start, end] that keep their own number although the socket
// lists that block bad, or a table copy was placed there (`copies`: the image blocks the layout
// moved), get no block (0xFFFFFFFF): neither a bad block nor a table block is programmed with
// another image block's data.
void UnplaceTableAreaClashes(BlockMap& map, const BadList& list, u32 start, u32 end,
                             std::initializer_list<u32> copies);

enum class FlashBbtCopy : u8 { kNone, kMain, kMirror };
// Which copy's header the page holds at `at`: the signature, 01 and FF.
FlashBbtCopy FlashBbtHeader(const u8* page, u32 pageBytes, u32 at);

class FlashBbtReader {
 public:
  // The block flags (devBlocks bytes) while they are missing; false when the host refuses.
  bool Alloc(FlashProgAPI* api, u32 devBlocks);
  // A new scan: no table page found, no block flagged (the sockets' table blocks stay).
  void Begin();
  // A new set of devices: no socket has shown a table.
  void Forget() { m_bbt_block.fill(0); }

  // Socket s's page as read (bus words) into `buf` as bytes in device byte order: a whole page
  // through ImxFlexmemcpy at the bus width (a bus neither 8 nor 16 bits wide raises 553 with
  // `error` naming `file`), then the base's BBMgr_SwapEndian.
  static u8* CopyPage(BadBlockMgr& m, u8* buf, const u16* words, const char* error,
                      const char* file);

  // Socket s's table in `page`, read from block `reading` at table page `index`: table byte i
  // for i < tableBytes and 4 i < m_dev_blocks (at layout.Offset(i), inside `pageBytes`); each
  // block whose two bits read 00 sets bit s of its flag, except the block being read, which goes
  // to own(block) instead. Then the socket's table block is `reading` and the table page index
  // `index`.
  void Take(u32 devBlocks, u32 s, int index, u32 reading, const u8* page, u32 pageBytes,
            const FlashBbtLayout& layout, u32 tableBytes, const std::function<void(u32)>& own = {});

  // BB_GetBadBlockInfo: false when `out` is null or no socket showed a table; otherwise each
  // active socket without a table is logged with `text` (the table page index) and failed
  // (SocketFail(6, 1 << s, 0x4242, 1)), and `out` gets the devBlocks flag bytes.
  bool Info(BadBlockMgr& m, u8* out, const char* text = "Fresh and Reprogram devices are mixed %x");
  // A socket failure of the last Info was answered "stop".
  bool stop() const { return stop_; }

  s32 m_bbt_page_idx = -1;                     // the last index a table was found at; -1 none
  HostArray<u8> m_bb_flags;                    // per block: bit s = socket s's table marks it bad
  std::array<u32, kMaxSockets> m_bbt_block{};  // per socket: the block its table was found in

 private:
  bool stop_ = false;
};

// The table-style scan of a scheme whose tables lie in page 0 of the last four blocks: the
// reader's state, one page buffer per socket, the four table pages, a new scan and a new set of
// devices, and the hand-over of the tables' bad blocks.
//
//   class BBMgr_X : public bbm::kit::QmpCore<BBMgr_X, bbm::kit::FlashBbtScan<BBMgr_X,
//                                                                           BBMgr_Qualcomm>> {
//     bool BB_TableAnalyzeResult(int index, u16** pages) override;  // ReadPage, header, Take
//   };
template <class Self, class Base>
class FlashBbtScan : public Base {
 public:
  static constexpr u32 kTablePages = 4;

  using Base::Base;

  void NewDevicesNotify() override {
    Base::NewDevicesNotify();
    // A table seen on the last set of devices says nothing about this one.
    m_read.Forget();
  }
  bool BB_InitialHandleBBMark() override {
    m_read.Begin();
    return true;
  }
  // Index 0 .. 3: page 0 of block m_dev_blocks - 4 + index; nothing else.
  int BB_TableQueryPage(int index, int& block, int& page) override {
    if (index < 0 || static_cast<u32>(index) >= kTablePages) return 0;
    block = static_cast<int>(this->m_dev_blocks - kTablePages + static_cast<u32>(index));
    page = 0;
    return 1;
  }
  int BB_TableGetNumPages() override { return kTablePages; }
  bool BB_GetBadBlockInfo(u8* info) override { return m_read.Info(*this, info); }

  PageBuffers m_page_buf;  // per socket: the table page built or read back
  FlashBbtReader m_read;   // m_bbt_page_idx, m_bb_flags, m_bbt_block

 protected:
  // The page buffers (a page each, 0xFF) and the block flags while missing; error 553 `text`
  // when the host has no memory for them.
  void AllocTableBuffers(const char* text) {
    if (!AllocPageBuffers(m_page_buf, this->m_api_p, this->m_page_sz_bytes, 0xFF) ||
        !m_read.Alloc(this->m_api_p, this->m_dev_blocks))
      RaiseFor(*this, 553, __LINE__, Self::kSchemeFile, text);
  }
  // Socket s's page of the scan, in byte order in m_page_buf[s]; null for a socket that is not
  // active or has no page. `flexText`: the 553 text of a bus neither 8 nor 16 bits wide.
  const u8* ReadPage(u32 s, u16** pages, const char* flexText) {
    if (!((::ActiveDUTMaskGet() >> s) & 1u) || !pages || !pages[s] || m_page_buf[s].empty())
      return nullptr;
    return FlashBbtReader::CopyPage(*this, m_page_buf[s].get(), pages[s], flexText,
                                    Self::kSchemeFile);
  }
};

}  // namespace bbm::kit
