// The two-copy bad-block table of the top-block skip schemes, kept in the host work space.
// Socket s owns four full pages (data then spare area) from offset 4 * s pages: page 0 and 1 of
// copy 0, then page 0 and 1 of copy 1. Page 0 is the header ("BBT\0", 0, the copy number,
// 00 02 00 00, the socket's bad-block count, 11 zero bytes, then 0xFF; values least significant
// byte first), page 1 the 2-bit block states (block b in byte b / 4 at bits 2 (b mod 4) and up;
// 11 good, 00 bad). With the software code, spare bytes 2l and 2l + 1 of every table page hold
// the code (bbm/ecc/ecc1.h) of data chunk l (l = 0..7), low byte first. Copy 0 goes into image
// block D - 1, copy 1 into image block D - 2.
#pragma once

#include <string>

#include "bbm/BadBlockMgr.h"
#include "bbm/kit/host_mem.h"

namespace bbm::kit {

class TwoCopyBbt {
 public:
  static constexpr u32 kMinWorkSpace = 33792;  // 16 pages of 2112 bytes
  static constexpr u32 kMaxBlocks = 8192;      // blocks the 2048-byte state page covers
  static constexpr u32 kHeaderBytes = 31;

  // Takes the table pages from the host work space with pages of `data_bytes` + `spare_bytes`.
  // A work space below 33792 bytes or below the 16 pages: error 545 with `text` (the "ECC
  // config" line) followed by "Work Space not large enough, check Database !!!".
  void AttachWorkSpace(const BadBlockMgr& m, const char* file, std::string text, u32 data_bytes,
                       u32 spare_bytes);
  bool attached() const { return m_ws != nullptr; }
  u32 page_bytes() const { return m_data + m_spare; }
  // Bytes the tables of the four sockets take.
  u32 bytes() const { return 4 * kMaxSockets * page_bytes(); }

  // Every socket's header bytes to 0, the rest of its pages to 0xFF.
  void Reset() const;
  // Socket s's headers and states from its bad-block list; with `soft_code` the spare-area codes.
  void Build(const BadBlockMgr& m, u32 s, bool soft_code) const;
  // For pages 0 and 1 of image blocks D - 1 and D - 2: the four sockets' table pages into data;
  // false (data untouched) for every other page.
  bool Serve(u32 dev_blocks, u32 blk, u32 page, u8** data) const;

  u8* Page(u32 s, u32 copy, u32 page) const {
    return m_ws + (4 * s + 2 * copy + page) * page_bytes();
  }

 private:
  u8* m_ws = nullptr;
  u32 m_data = 0;
  u32 m_spare = 0;
};

// "Hardware ECC" (required: 553 "Missing parameter: %s") and its line "ECC config for BBT %d \n"
// to the event log; `text` receives the line.
u32 ReadHardwareEcc(BadBlockMgr& m, const char* file, std::string& text);

// Refuses (553) devices the tables cannot describe: more blocks than the state page covers
// (8192 on 2048 data bytes), fewer than 3 blocks or not more than the bad-block allowance, and,
// with the software code, pages other than 2048 data bytes or fewer than 16 spare bytes. `name`
// is the scheme's name in the texts.
void CheckTableDevice(const BadBlockMgr& m, const char* file, const char* name, bool soft_code,
                      u32 data_bytes, u32 spare_bytes);

// Image blocks D - 1 and D - 2 of each socket onto its highest and next lower good block (the
// walk down from D - 1); returns per socket the lower one, -1 when either finds none (its entry
// is then 0xFFFFFFFF).
PerSocket<s64> MapTopTwo(const BadBlockMgr& m, PerSocket<BlockMap>& maps);

// Logs "The BBT blocks of SKT%d meet its data blocks" for socket s and fails it (SocketFail 6);
// true when the host answered "stop".
bool FailTablesMeetData(const BadBlockMgr& m, u32 s);
// Fails (SocketFail, after a log line naming the socket) every socket whose highest data block
// `data_top[s]` reaches the lower of its two table blocks (`lowest_table[s]`, -1: none). True
// when the host answered "stop".
bool FailWhereTablesMeet(const BadBlockMgr& m, const PerSocket<u32>& data_top,
                         const PerSocket<s64>& lowest_table);

}  // namespace bbm::kit
