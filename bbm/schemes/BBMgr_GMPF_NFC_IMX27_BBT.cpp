/*
 * Keeps each socket's bad blocks in a table stored in the device's own last blocks, and reads such
 * tables back at a later power-up. Initialize settles partitions, selection and buffers;
 * BadBlocksReadNotify then builds the block maps, which GetPreProgBlock needs to place the two
 * table blocks that PageDataGet fills. BB_TableAnalyzeResult works in the opposite direction and
 * gathers its findings in m_read, whose stop answer BadBlocksReadNotify passes on. Writing and
 * reading both take the header position from TableBytes, so a layout change must reach both.
 */
#include "bbm/schemes/BBMgr_GMPF_NFC_IMX27_BBT.h"

#include <cstring>

#include "bbm/kit/banner.h"
#include "bbm/kit/imx_table.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"

namespace {

constexpr const char* kNoMemory = "Malloc is not successful.";

}  // namespace

// The level changes only when ParamValueGet succeeds; otherwise the previous one stays in force,
// at first 0.
void BBMgr_GMPF_NFC_IMX27_BBT::ReadDebug() {
  u32 v = 0;
  if (m_api_p->ParamValueGet("Debug Messages in Eventlog", &v)) alg_debug = v;
}

u32 BBMgr_GMPF_NFC_IMX27_BBT::Initialize() {
  m_api_p->LogWrite(hostif::Format("BBMgr_GMPF_NFC_IMX27_BBT was built on %s %s",
                                   bbm::kit::BuildDate(), bbm::kit::BuildTime())
                        .c_str());
  BadBlockMgr::Initialize();
  // The table must end before its header and the codes cover the page's first 512 bytes.
  const u32 h = TableBytes();
  // With m_page_size 2048, h is 512 and the last code byte lies at 522, so the page needs 523
  // bytes. The separate 512-byte floor matters for small h, since the first code spans bytes 0 to
  // 511 whatever h is.
  if (m_page_sz_bytes < 512 || m_page_sz_bytes < h + 11)
    Raise(553, __LINE__, kSchemeFile, "Page Size is not supported");
  // One table byte describes four blocks, so h = 512 covers at most 2048 blocks.
  bbm::kit::RefuseLargerDevice(*this, 4 * h, kSchemeFile);
  AllocTableBuffers(kNoMemory);

  // A Length above its window is refused: the data selection runs from Start for Length blocks,
  // so the blocks past End would stay selected on the identity map, on a block another image
  // block takes or on a block that is bad, and the shortage count would never catch it.
  bbm::kit::QmpChecks checks;
  checks.overlapWhenStart = true;
  bbm::kit::ReadQmp(*this, m_parts, kPartitions, checks, kSchemeFile);
  m_num_partitions = bbm::kit::UsedEntries(m_parts);
  // When no entry is used, max_partitions keeps its earlier count, and the checks, selection and
  // maps that follow run with that.
  if (m_num_partitions > 0) max_partitions = m_num_partitions;
  // The last four blocks are the table area. Without a used entry there is nothing to test.
  if (max_partitions > 0 &&
      static_cast<s64>(m_parts[max_partitions - 1].end) > static_cast<s64>(m_dev_blocks) - 5)
    Raise(553, __LINE__, kSchemeFile, "There are no enough blocks for BBTs.");
  bbm::kit::SelectQmpData(m_api_p, m_parts, max_partitions, m_dev_blocks);
  // Image blocks D - 1 and D - 2 lie outside the partitions and so need selecting on their own,
  // before BlockSelectDone. The size test keeps the unsigned subtraction from wrapping.
  if (m_dev_blocks >= 2) {
    m_api_p->BlockSelect(1, m_dev_blocks - 1, 1);
    m_api_p->BlockSelect(1, m_dev_blocks - 2, 1);
  }
  m_api_p->BlockSelectDone();
  AllocMaps(kNoMemory);
  // The mark codes are built once; a repeated Initialize reuses them.
  if (m_special_mark_p.empty())
    bbm::kit::BuildMarkCodes(*this, m_special_mark_p, kMarkRules, kSchemeFile);
  return 0;
}

// The first two good blocks of D - 1 .. D - 4, counted down, for the main table and its mirror.
bool BBMgr_GMPF_NFC_IMX27_BBT::MapTableBlocks(u32 s, bbm::kit::BlockMap& map) {
  const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, s);
  u32 found[2] = {};
  u32 n = 0;
  // The second bound keeps the subtraction from passing block 0 on a tiny device.
  for (u32 k = 1; k <= 4 && k <= m_dev_blocks && n < 2; ++k)
    if (!list.Contains(m_dev_blocks - k)) found[n++] = m_dev_blocks - k;
  // With 2048 blocks and 2047 bad, image block 2047 goes to 2046 and 2046 to 2045. If fewer than
  // two good blocks were found, the remaining entries are not touched here and the socket fails
  // below.
  for (u32 i = 0; i < n; ++i) map[m_dev_blocks - 1 - i] = found[i];
  const int dut = static_cast<int>(bbm::kit::SktNumber(s));
  if (n == 2) {
    m_api_p->LogWrite(hostif::Format("SKT:%d BBT[0] mapped %d --> %d, BBT[1] mapped %d --> %d\n",
                                     dut, static_cast<int>(m_dev_blocks - 1),
                                     static_cast<int>(found[0]), static_cast<int>(m_dev_blocks - 2),
                                     static_cast<int>(found[1]))
                          .c_str());
    return false;
  }
  // On a device of at least four blocks, reaching this point means all four candidates were tried,
  // so 4 - n is the exact number of bad ones, 3 or 4.
  m_api_p->LogWrite(hostif::Format("Too many bad (%d) blocks in BBTs reserved blocks on DUT%d",
                                   static_cast<int>(4 - n), dut)
                        .c_str());
  return bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 4 - n, 0x5555);
}

bool BBMgr_GMPF_NFC_IMX27_BBT::MapBlocks() {
  ReadDebug();
  bbm::kit::MapRules rules;
  rules.presetIdentity = true;
  rules.partitionLimit = max_partitions;
  // No partition reaches the table area, so this hook supplies the map entries for the two table
  // blocks and hands back a stop answer from their failure.
  rules.socketDone = [this](u32 s, bbm::kit::BlockMap& map) { return MapTableBlocks(s, map); };
  return BuildMaps(m_parts, rules, "Not enough blocks in partition %d on DUT%d \n");
}

bool BBMgr_GMPF_NFC_IMX27_BBT::BadBlocksReadNotify() {
  if (const bool failed = BadBlockMgr::BadBlocksReadNotify()) return failed;
  // The maps are rebuilt before m_read.stop() is consulted, so they are current even when the
  // read-back has already been answered with a stop.
  const bool stop = MapBlocks();
  ReadDebug();
  if (alg_debug != 0) bbm::kit::LogPartitionTable(m_api_p, m_parts, max_partitions, m_block_map_p);
  return stop || m_read.stop();
}

u32 BBMgr_GMPF_NFC_IMX27_BBT::GetPreProgBlock(u32 index, u32* phys) {
  // With 2048 blocks, index 0 gives 2047 and index 1 gives 2046. The return value is the image
  // block, while phys receives the translated numbers, so the maps must be built first.
  const u32 block = m_dev_blocks - index - 1;
  BlockNumTranslate(block, phys);
  m_api_p->LogWrite(
      hostif::Format("GMPF_NFC_IMX_ECC- PreProgram (BB-table) Block # %d ", static_cast<int>(block))
          .c_str());
  return block;
}

int BBMgr_GMPF_NFC_IMX27_BBT::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                          ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  mode = common;
  if (blk < m_dev_blocks - 2) return 0;
  // Whatever the image itself holds in the two table blocks is dropped here; pages other than 0
  // leave with no data.
  data[0] = nullptr;
  if (page != 0) return 0;
  mode = per_socket;
  const u32 h = TableBytes();
  const bbm::kit::FlashBbtLayout at{.header = h};
  for (u32 s = 0; s < kMaxSockets; ++s) {
    u8* buf = m_page_buf[s].get();
    // The same buffer serves the main table and the mirror in turn, so leftovers of the previous
    // page must be cleared first.
    m_page_buf[s].FillBytes(0xFF);
    bbm::kit::WriteFlashBbt(buf, m_page_sz_bytes, at, blk == m_dev_blocks - 2,
                            bbm::kit::BadList::Of(*this, s));
    // The exchange comes before the codes, which therefore cover the bytes in their exchanged
    // order and are stored unexchanged themselves. Swapping afterwards would move the code bytes
    // and leave them computed over a different order.
    if (m_dev_word_size == 2)
      for (u32 i = 0; i + 1 < m_page_sz_bytes; i += 2) std::swap(buf[i], buf[i + 1]);
    bbm::kit::StoreImxTableCodes(buf, h);
    data[s] = buf;
  }
  return 0;
}

bool BBMgr_GMPF_NFC_IMX27_BBT::BB_TableAnalyzeResult(int index, u16** pages) {
  if (index == 0)
    m_api_p->LogWrite(
        hostif::Format("GMPF_NFC_IMX_ECC- Searching BBTABLE pageindex:#%d %x", index, m_page_size)
            .c_str());
  ReadDebug();
  if (index < 0 || index > 3) return false;
  // The index walks upwards: with 2048 blocks, 0 reads 2044 and 3 reads 2047. The mirror's usual
  // place is thus read before the main table's.
  const u32 reading = m_dev_blocks - 4 + static_cast<u32>(index);
  const bbm::kit::FlashBbtLayout layout{.header = TableBytes()};
  for (u32 s = 0; s < kMaxSockets; ++s) {
    const u8* p = ReadPage(s, pages, "Flexmemcpy Error\n");
    if (!p) continue;
    const bbm::kit::FlashBbtCopy copy = bbm::kit::FlashBbtHeader(p, m_page_sz_bytes, layout.header);
    // The mirror counts only while the socket has shown no table.
    if (copy == bbm::kit::FlashBbtCopy::kNone ||
        (copy == bbm::kit::FlashBbtCopy::kMirror && m_read.m_bbt_block[s] != 0))
      continue;
    const int dut = static_cast<int>(bbm::kit::SktNumber(s));
    if (alg_debug > 1)
      m_api_p->LogWrite(hostif::Format("BB-Signature found in device: %d  block: %d  index: %d",
                                       dut, static_cast<int>(reading), index)
                            .c_str());
    m_read.Take(m_dev_blocks, s, index, reading, p, m_page_sz_bytes, layout, m_mainarea_sz_bytes,
                [&](u32 b) {
                  // Level 0 leaves the block selection alone, level 1 clears it with v = 0, and
                  // higher levels set it with v = 1, so this debug level changes more than the
                  // log.
                  if (alg_debug == 0) return;
                  const u32 v = alg_debug == 1 ? 0 : 1;
                  m_api_p->LogWrite(
                      hostif::Format(v == 0 ? "BBmark found: s:%d b:%d i:%d, Disabling Erase & "
                                              "Program for BBTABLE block."
                                            : "BBmark found: s:%d b:%d i:%d, Enabling Erase & "
                                              "Program for BBTABLE block.",
                                     dut, static_cast<int>(b), index)
                          .c_str());
                  m_api_p->BlockSelect(0, m_dev_blocks - 1, v);
                  m_api_p->BlockSelect(1, m_dev_blocks - 1, v);
                  m_api_p->BlockSelectDone();
                });
  }
  // Inactive sockets are left out, so an empty one does not count as still lacking a table.
  const u32 active = ::ActiveDUTMaskGet();
  for (u32 s = 0; s < kMaxSockets; ++s)
    if ((active & (1u << s)) && m_read.m_bbt_block[s] == 0) return true;
  return false;
}

BBM_SCHEME(BBMgr_GMPF_NFC_IMX27_BBT, "Generic MPF IMX27 BBT", 270, "BBMgr_GMPF_NFC_IMX27_BBT");
