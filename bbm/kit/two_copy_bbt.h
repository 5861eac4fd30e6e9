// The two-copy bad-block table of the top-block skip schemes, kept in the host work space.
// Socket s owns four full pages (data then spare area) from offset 4 * s pages: page 0 and 1 of
// copy 0, then page 0 and 1 of copy 1. Page 0 is the header ("BBT\0", 0, the copy number,
// 00 02 00 00, the socket's bad-block count, 11 zero bytes, then 0xFF; values least significant
// byte first), page 1 the 2-bit block states (block b in byte b / 4 at bits 2 (b mod 4) and up;
// 11 good, 00 bad). With the software code, spare bytes 2l and 2l + 1 of every table page hold
// the code (bbm/ecc/ecc1.h) of data chunk l (l = 0..7), low byte first. Copy 0 goes into image
// block D - 1, copy 1 into image block D - 2.
#pragma once

#include "bbm/BadBlockMgr.h"
#include "bbm/kit/host_mem.h"

namespace bbm::kit {

class TwoCopyBbt {
 public:
  static constexpr u32 kMinWorkSpace = 33792;  // 16 pages of 2112 bytes
  static constexpr u32 kMaxBlocks = 8192;      // blocks the 2048-byte state page covers
  static constexpr u32 kHeaderBytes = 31;

  // Takes the table pages from `work_space` with pages of `data_bytes` + `spare_bytes`.
  void Attach(u8* work_space, u32 data_bytes, u32 spare_bytes);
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

// Fails (SocketFail, after a log line naming the socket) every socket whose upward data walk
// reaches the blocks of its two tables: `last_up` is the last image block of the walk, the maps
// hold the tables at D - 1 and D - 2. True when the host answered "stop".
bool FailWhereTablesMeetData(const BadBlockMgr& m, const PerSocket<BlockMap>& maps, u32 last_up,
                             const PerSocket<s64>& lowest_table);

}  // namespace bbm::kit
