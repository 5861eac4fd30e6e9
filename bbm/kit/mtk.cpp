/*
 * Places a file-system area around each socket's bad blocks, writes the resulting addresses and
 * spare values into page images, and keeps the per-socket maps and page copies. CheckMtkFsArea
 * comes first, since later capacity sums rely on its limits; ReadMtkFsTable then tries the table
 * against a device without bad blocks, and MapMtkFsArea runs the same placement on a socket's real
 * list. MtkMaps needs Alloc before its maps are filled; FailClashes looks for programmed blocks
 * that share a physical block, and Translate and Build turn the finished maps into addresses and
 * per-socket pages.
 */
#include "bbm/kit/mtk.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "bbm/ecc/mtk_ecc.h"
#include "bbm/kit/bad_list.h"
#include "bbm/kit/image_read.h"
#include "bbm/kit/raise.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"
#include "hw/lm_phapi.h"

namespace bbm::kit {

namespace {

// Units start 256 blocks apart, but only 244 blocks of each count as capacity.
constexpr u32 kUnitBlocks = 256;
constexpr u32 kUsable = 244;

int AsInt(u64 v) { return static_cast<int>(static_cast<u32>(v)); }

bool LargePage(const BadBlockMgr& m) { return m.m_page_size == 2048; }

}  // namespace

u32 MtkFsArea::CountBad(const BadBlockMgr& m, u32 socket) const {
  const u64 hi = u64{start} + u64{kUnitBlocks} * units;
  return BadList::Of(m, socket).CountInRange(start,
                                             static_cast<u32>(std::min<u64>(hi, 0xFFFFFFFFu)));
}

void CheckMtkFsArea(const BadBlockMgr& m, const MtkFsArea& a, const char* field, const char* file) {
  // Two units take at most 488 data blocks. The 64-bit products keep a huge unit count from
  // wrapping past the test.
  if (u64{a.dataBlocks} > u64{kUsable} * a.units)
    RaiseFor(
        m, 553, __LINE__, file,
        hostif::Format("%s: %d file-system blocks exceed the %d usable blocks of %d units", field,
                       AsInt(a.dataBlocks), AsInt(u64{kUsable} * a.units), AsInt(a.units))
            .c_str());
  if (u64{a.start} + u64{kUnitBlocks} * a.units > m.m_dev_blocks)
    RaiseFor(m, 553, __LINE__, file,
             hostif::Format("%s: %d units from block %d exceed the device", field, AsInt(a.units),
                            AsInt(a.start))
                 .c_str());
}

namespace {

// Why a placement stopped: a unit without a good block for its header, a table value that
// names no unit (past the area, or back to a unit already filled), a data block past its unit.
struct FsFault {
  enum Kind { kNone, kHeader, kUnit, kOverfill } kind = kNone;
  u32 k = 0, unit = 0, value = 0, prev = 0;
};

std::vector<u32> UnitBad(const BadList& list, const MtkFsArea& a) {
  std::vector<u32> bad(a.units, 0);
  for (u32 u = 0; u < a.units; ++u)
    bad[u] =
        list.CountInRange(a.start + kUnitBlocks * u, a.start + kUnitBlocks * u + kUnitBlocks - 1);
  return bad;
}

// The placement of `table` over the bad blocks `list` (counted per unit in `bad`): each header
// and data block through put(logical, physical, header), until the first fault.
FsFault PlaceFsArea(const BadBlockMgr& m, const BadList& list, const MtkFsArea& a,
                    const std::vector<u32>& table, const std::vector<u32>& bad,
                    const std::function<void(u32 logical, u32 phys, bool header)>& put) {
  const u32 dev = m.m_dev_blocks;
  const auto unit_start = [&](u32 u) { return a.start + kUnitBlocks * u; };
  std::vector<s64> cap(a.units, 0);
  // Running total of the data blocks that fit up to and including unit u. With 3 bad blocks in
  // unit 0 and none in unit 1 the totals are 241 and 485, so table value 240 falls in unit 0 and
  // 241 in unit 1. Signed, because more than 244 bad blocks make a unit's share negative.
  for (u32 u = 0; u < a.units; ++u) cap[u] = (u ? cap[u - 1] : 0) - bad[u] + kUsable;
  FsFault fault;
  const auto header = [&](u32 u) {
    const u64 h = list.NextGoodUp(unit_start(u));
    if (h >= u64{unit_start(u)} + kUnitBlocks || h >= dev) {
      fault = {FsFault::kHeader, 0, u};
      return false;
    }
    put(a.HeaderBlock(u), static_cast<u32>(h), true);
    return true;
  };
  u32 prev = 0;
  u32 count = 0;
  for (u32 k = 0; k < a.dataBlocks; ++k) {
    const u32 v = table[k];
    u32 unit = 0;
    while (unit < a.units && cap[unit] <= s64{v}) ++unit;
    // A unit past the area, or one before the unit being filled, would put two blocks into one.
    if (unit >= a.units || unit < prev) return {FsFault::kUnit, k, unit, v, prev};
    // Units the table jumps over still get a header: going from unit 0 to 2 places unit 1's here,
    // and the reset count makes the next test place unit 2's.
    if (unit > prev) {
      count = 0;
      for (u32 u = prev + 1; u < unit; ++u)
        if (!header(u)) return fault;
    }
    if (count == 0 && !header(unit)) return fault;
    ++count;
    // count is already 1 for a unit's first data block, which leaves the first good position to
    // the header.
    const u64 p = list.SkipUp(unit_start(unit) + count, unit_start(unit));
    if (p >= u64{unit_start(unit)} + kUnitBlocks || p >= dev)
      return {FsFault::kOverfill, k, unit, v};
    put(a.start + k, static_cast<u32>(p), false);
    prev = unit;
  }
  // The units after the last one used (all but unit 0 when there is no data).
  for (u32 u = prev + 1; u < a.units; ++u)
    if (!header(u)) return fault;
  return fault;
}

}  // namespace

std::vector<u32> ReadMtkFsTable(const BadBlockMgr& m, const MtkFsArea& a, const char* file) {
  const u64 block_bytes = u64{m.m_page_sz_bytes} * m.m_pages_per_block;
  const u64 at = a.TableBlock() * block_bytes;
  std::vector<u32> table(a.dataBlocks);
  for (u32 k = 0; k < a.dataBlocks; ++k) {
    u8 word[4];
    if (!ReadImage(m, at + 4 * u64{k}, word, 4))
      RaiseFor(
          m, 553, __LINE__, file,
          hostif::Format("File-system placement table entry %d not delivered", AsInt(k)).c_str());
    table[k] = load_le32(word);
  }
  // The values are the image's: those that a device without bad blocks cannot place are the
  // image's fault, whatever each socket's bad blocks.
  const BadList none(nullptr, 0);
  const FsFault f = PlaceFsArea(m, none, a, table, UnitBad(none, a), [](u32, u32, bool) {});
  if (f.kind == FsFault::kUnit)
    RaiseFor(m, 553, __LINE__, file,
             hostif::Format("File-system placement table entry %d = %u names unit %d (%d units, "
                            "unit %d being filled)",
                            AsInt(f.k), f.value, AsInt(f.unit), AsInt(a.units), AsInt(f.prev))
                 .c_str());
  if (f.kind == FsFault::kOverfill)
    RaiseFor(m, 553, __LINE__, file,
             hostif::Format("File-system placement table entry %d = %u puts more blocks into unit "
                            "%d than it holds",
                            AsInt(f.k), f.value, AsInt(f.unit))
                 .c_str());
  return table;
}

std::string MapMtkFsArea(const BadBlockMgr& m, u32 socket, u32* map, const MtkFsArea& a,
                         const std::vector<u32>& table, std::vector<u32>& unitBad, bool print) {
  const BadList list = BadList::Of(m, socket);
  unitBad = UnitBad(list, a);
  if (print)
    for (u32 u = 0; u < a.units; ++u)
      LM_Phapi::fc_printf("m_BadBlksInRegion[%d][%d] = %d\n", AsInt(socket), AsInt(u),
                          AsInt(unitBad[u]));
  // On a fault the map keeps the blocks placed before it; the caller learns of the failure from
  // the returned text, which is empty on success.
  const FsFault f = PlaceFsArea(m, list, a, table, unitBad, [&](u32 l, u32 p, bool header) {
    if (l < m.m_dev_blocks) map[l] = p;
    if (header && print) LM_Phapi::fc_printf("Make Pattern blk %d ==> %d\n", AsInt(l), AsInt(p));
  });
  const int dut = AsInt(BadBlockMgr::SocketNumChange(socket + 1));
  switch (f.kind) {
    case FsFault::kNone:
      return {};
    case FsFault::kHeader:
      return hostif::Format("No good block for the header of file-system unit %d on DUT%d \n",
                            AsInt(f.unit), dut);
    case FsFault::kUnit:
      return hostif::Format("File-system placement table entry %d = %u fits no unit on DUT%d \n",
                            AsInt(f.k), f.value, dut);
    case FsFault::kOverfill:
      break;
  }
  return hostif::Format("File-system unit %d holds no good block for data block %d on DUT%d \n",
                        AsInt(f.unit), AsInt(f.k), dut);
}

bool MtkFailSocket(const BadBlockMgr& m, u32 socket, const std::string& text) {
  m.m_api_p->LogWrite(text.c_str());
  return SocketFailStops(m.m_api_p, AlgorithmTypes::DEV_OP_MISC, socket, 0, 1);
}

// True means this socket failed; stop is only ever set, never cleared, so one flag can gather the
// answers of several sockets.
bool MtkFsAllowance(const BadBlockMgr& m, u32 socket, const MtkFsArea& a, bool& stop) {
  const u32 bad = a.CountBad(m, socket);
  // Bad blocks may use up what the data leaves: 2 units with 480 data blocks allow 488 - 480 = 8.
  // CheckMtkFsArea rules out a negative result.
  const u32 allowed = kUsable * a.units - a.dataBlocks;
  if (bad <= allowed) return false;
  if (MtkFailSocket(
          m, socket,
          hostif::Format("Found too many bad blocks in FS area: %d, on DUT%d, max allowed is %d \n",
                         AsInt(bad), AsInt(BadBlockMgr::SocketNumChange(socket + 1)),
                         AsInt(allowed))))
    stop = true;
  return true;
}

void MtkBootHeader(u8* page, const MtkMap& map, u32 size0) {
  // Eight copies, 64 bytes apart, each with six 16-bit addresses at bytes 50 to 61. With size0 4,
  // entries 1 to 3 are mapped and 4 to 6 are 0; an unmapped 0xFFFFFFFF is cut to 0xFFFF.
  for (u32 g = 0; g < 8; ++g)
    for (u32 j = 1; j <= 6; ++j)
      store_le16(page + 64 * g + 50 + 2 * (j - 1), size0 > j ? static_cast<u16>(map(j)) : 0);
}

void MtkPartitionRecords(u8* page, const MtkMap& map, const u32* starts, const u32* flags,
                         u32 first, u32 last, u32 index, bool reserved) {
  for (u32 k = first; k <= last; ++k) {
    // Records count from first: with first 20, record 22 starts at byte 32, its address at 40 and
    // its tag at 44. A flag without a tag leaves those four bytes as they were.
    u8* rec = page + 16 * (k - first);
    store_le32(rec + 8, k < index ? map(starts[k]) : 0);
    if (flags[k] == 1) std::memcpy(rec + 12, "ENFB", 4);
    if (reserved && flags[k] == 2) std::memcpy(rec + 12, "RESB", 4);
  }
}

bool MtkBlockList(u8* page, const MtkMap& map, u32 start, u32 size, u32 pageIndex,
                  u32 entriesPerPage) {
  const u64 first = u64{pageIndex} * entriesPerPage;
  // When first equals size the result is true with nothing written; on a partly filled page the
  // entries beyond n keep their old bytes.
  if (entriesPerPage == 0 || first > size) return false;
  const u64 n = std::min<u64>(entriesPerPage, size - first);
  for (u64 j = 0; j < n; ++j) {
    // The list begins with the block after start: start 100, size 10, 4 entries per page, page 2
    // gives 109 and 110. The 64-bit sum makes an overflow visible, and it is stored as all ones.
    const u64 logical = u64{start} + first + j + 1;
    store_le32(page + 4 * j, logical <= 0xFFFFFFFFu ? map(static_cast<u32>(logical)) : 0xFFFFFFFFu);
  }
  return true;
}

void MtkSpareV1(const BadBlockMgr& m, u8* page, bool header, u32 value) {
  const u32 main = m.m_mainarea_sz_bytes;
  u8* spare = page + main;
  const bool large = LargePage(m);
  const u32 sectors = large ? (header ? 2 : 4) : 1;
  for (u32 i = 0; i < sectors; ++i) {
    const u32 at = header ? (large ? 8 + 16 * i : 0) : (large ? 44 + 4 * i : 8);
    GetECCVal(page + 512 * i, spare + at);
  }
  if (header) {
    store_le32(spare + (large ? 4 : 12), value);
  } else {
    const u32 h = m.m_spare_sz_bytes / 2;
    // Comes after the loop because the sum is taken over the spare area with the new ECC values
    // already in it.
    store_le16(spare + m.m_spare_size - 2, MtkSpareSum(spare, h ? h - 1 : 0));
  }
}

void MtkSpareV2(const BadBlockMgr& m, u8* page, bool header) {
  u8* spare = page + m.m_mainarea_sz_bytes;
  const u32 sectors = LargePage(m) ? (header ? 2 : 4) : 1;
  for (u32 i = 0; i < sectors; ++i) {
    // Each 16-byte chunk serves 512 main bytes: one ECC per 256-byte half at 8 and 11, and on a
    // header page one over the chunk's own start at 14.
    u8* chunk = spare + 16 * i;
    make_ecc_256_ECC2(chunk + 8, page + 512 * i);
    make_ecc_256_ECC2(chunk + 11, page + 512 * i + 256);
    if (header) make_ecc_8_ECC2(chunk + 14, chunk);
  }
}

void CheckMtkPage(const BadBlockMgr& m, bool v2, const char* file) {
  // The furthest main and spare bytes the spare values and the table pages touch.
  const bool large = LargePage(m);
  const u32 main_need = std::max<u32>(large ? 2048 : 512, 324);  // the header value at 320
  const u32 spare_need = large ? (v2 ? 64 : 60) : 16;
  if (m.m_mainarea_sz_bytes < main_need || m.m_spare_sz_bytes < spare_need || m.m_spare_size < 2)
    RaiseFor(m, 553, __LINE__, file,
             hostif::Format("MTK page layout does not fit a page of %d main and %d spare bytes",
                            AsInt(m.m_mainarea_sz_bytes), AsInt(m.m_spare_sz_bytes))
                 .c_str());
}

// Returns the first logical block whose physical block is already used, or -1: with 5 and 9 both
// mapped to 40 the answer is 9. When sink lies inside the device, blocks without a place there all
// go to it, so two of them clash, and one alone does when sinkTaken is set.
s64 MtkMapClash(const u32* map, u32 blocks, u32 devBlocks,
                const std::function<bool(u32 logical)>& programmed, u32 sink, bool sinkTaken) {
  std::vector<u8> used(devBlocks, 0);
  if (sink < devBlocks && sinkTaken) used[sink] = 1;
  for (u32 l = 0; l < blocks; ++l) {
    if (!programmed(l)) continue;
    u32 p = map[l];
    if (p >= devBlocks) {
      if (sink >= devBlocks) continue;  // unmapped or past the device: the translation decides
      p = sink;
    }
    if (used[p]) return l;
    used[p] = 1;
  }
  return -1;
}

s64 MtkSinkClash(const BadBlockMgr& m, u32 s, const u32* map, u32 blocks,
                 const std::function<bool(u32 logical)>& programmed) {
  if (m.m_dev_blocks == 0) return -1;
  const u32 last = m.m_dev_blocks - 1;
  // Translate sends unmapped blocks to the last device block, so that block is the sink here; if
  // it is bad, it counts as taken from the start.
  return MtkMapClash(map, blocks, m.m_dev_blocks, programmed, last,
                     BadList::Of(m, s).Contains(last));
}

void MtkMaps::Alloc(const BadBlockMgr& m, const char* text, const char* file) {
  for (u32 s = 0; s < kMaxSockets; ++s) {
    // A repeated call leaves existing maps alone; only a new map is set to all ones, the unmapped
    // value.
    if (map_[s].empty()) {
      if (!map_[s].Alloc(m.m_api_p, m.m_dev_blocks)) RaiseFor(m, 553, __LINE__, file, text);
      map_[s].FillBytes(0xFF);
    }
    if (page_[s].size() != m.m_page_bytes) page_[s].assign(m.m_page_bytes, 0xFF);
  }
}

u32 MtkMaps::Mapped(u32 s, u32 logical) const {
  // A map not yet allocated has size 0, so it reads as unmapped.
  return logical < map_[s].size() ? map_[s][logical] : 0xFFFFFFFFu;
}

void MtkMaps::Translate(const BadBlockMgr& m, u32 logical, u32* phys) const {
  for (u32 s = 0; s < kMaxSockets; ++s) {
    phys[s] = Mapped(s, logical);
    if (phys[s] != 0xFFFFFFFFu) continue;
    LM_Phapi::fc_printf("unused %d blk in %d has called\n", AsInt(logical), AsInt(s));
    phys[s] = m.m_dev_blocks - 1;
  }
}

bool MtkMaps::FailClashes(const BadBlockMgr& m, u32 blocks,
                          const std::function<bool(u32 logical)>& programmed, u32 failed) {
  bool stop = false;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    // Bit s of failed leaves socket s out of the check: 5 skips sockets 0 and 2.
    if (map_[s].empty() || ((failed >> s) & 1u)) continue;
    if (MtkSinkClash(m, s, map_[s].get(), std::min(blocks, map_[s].size()), programmed) < 0)
      continue;
    if (MtkFailSocket(m, s,
                      hostif::Format("Not enough good blocks for the MTK layout on DUT%d \n",
                                     AsInt(BadBlockMgr::SocketNumChange(s + 1)))))
      stop = true;
  }
  return stop;
}

void MtkMaps::Build(const BadBlockMgr& m, u8** data, BadBlockMgr::DATA_MODE_E& mode,
                    const Fields& fields) {
  // The new pointers are collected here and handed over only when every socket has its page, so an
  // early return leaves data and mode unchanged. Afterwards data points into page_, which the next
  // Build overwrites.
  u8* built[kMaxSockets] = {};
  for (u32 s = 0; s < kMaxSockets; ++s) {
    if (page_[s].size() < m.m_page_bytes || !data[s]) return;
    u8* buf = page_[s].data();
    std::memcpy(buf, data[s], m.m_page_bytes);
    if (!fields(s, buf, [this, s](u32 l) { return Mapped(s, l); })) return;
    built[s] = buf;
  }
  for (u32 s = 0; s < kMaxSockets; ++s) data[s] = built[s];
  mode = BadBlockMgr::per_socket;
}

}  // namespace bbm::kit
