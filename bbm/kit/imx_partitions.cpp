/*
 * Reads and validates the partition windows, then combines them with each socket's bad-block list
 * into logical-to-physical maps. Read has to run before Build, which visits only the indexes below
 * the count Read leaves behind. Alloc has to run before Build too, because Build fills the maps at
 * the size they already have. For each socket Build tests a window for enough good blocks and then
 * lets Walk lay it out; Translate and WithholdBadTargets only read the finished maps.
 */
#include "bbm/kit/imx_partitions.h"

#include "bbm/kit/bad_list.h"
#include "bbm/kit/raise.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"
#include "hw/lm_phapi.h"

namespace bbm::kit {

namespace {

constexpr u32 kNone = 0xFFFFFFFFu;

PartitionFormat FormatOf(bool attributes, ImxPartitionTable::Checks when) {
  PartitionFormat f{
      {"QMP Partition %d Start"}, {"QMP Partition %d End"}, {"QMP Partition %d Length"}};
  if (attributes) f.extra = {"QMP Partition %d Attribute"};
  // With kAfterEach, Check tests End against the device itself and can log a line first; with
  // kAfterAll it leaves that test out, so the reader has to make it.
  f.endCheck = when == ImxPartitionTable::Checks::kAfterAll;
  return f;
}

void Log(const BadBlockMgr& m, const std::string& line) { m.m_api_p->LogWrite(line.c_str()); }

}  // namespace

ImxPartitionTable::ImxPartitionTable(bool attributes, Checks when)
    : when_(when), set_(FormatOf(attributes, when), kPartitions) {}

void ImxPartitionTable::Check(BadBlockMgr& m, u32 j, const ImxPartitionTexts& t,
                              const char* file) const {
  const Window& w = set_[j];
  if (w.end == kNone) return;
  if (when_ == Checks::kAfterEach && w.end > m.m_dev_blocks) {
    if (t.endLine) Log(m, hostif::Format(t.endLine, j, m.m_dev_blocks, w.end));
    RaiseFor(m, 553, __LINE__, file, t.endError);
  }
  if (w.end < w.start) {
    if (t.startLine) Log(m, hostif::Format(t.startLine, j, m.m_dev_blocks, w.start, w.end));
    RaiseFor(m, 553, __LINE__, file, t.startError);
  }
  // Has to follow the End-below-Start test, since the window's size means something only once that
  // has passed.
  if (w.size() < w.length) {
    if (t.lengthLine) Log(m, hostif::Format(t.lengthLine, j, m.m_dev_blocks, w.start, w.end));
    RaiseFor(m, 553, __LINE__, file, t.lengthError);
  }
  // End is inclusive, so equality is an overlap: after an End of 99 the next Start must be at
  // least 100. A previous End of all ones refuses any Start here.
  if (j > 0 && w.start <= set_[j - 1].end) RaiseFor(m, 553, __LINE__, file, t.overlapError);
}

void ImxPartitionTable::Read(BadBlockMgr& m, const ImxPartitionTexts& texts, const char* file) {
  if (when_ == Checks::kAfterEach) {
    set_.Read(m, kPartitions, 1, file, [&](u32 j) { Check(m, j, texts, file); });
  } else {
    set_.Read(m, kPartitions, 1, file);
    for (u32 j = 0; j < kPartitions; ++j) Check(m, j, texts, file);
  }
  count_ = 0;
  for (u32 j = 0; j < kPartitions; ++j)
    if (set_[j].used()) count_ = j + 1;
}

bool ImxBlockMaps::Alloc(FlashProgAPI* api, u32 entries) {
  return AllocEmptyMaps(maps_, api, entries);
}

void ImxBlockMaps::Walk(const BadBlockMgr& m, u32 s, u32 j, const Window& w, bool skips,
                        const ImxMapRules& rules) {
  const BadList list = BadList::Of(m, s);
  BlockMap& map = maps_[s];
  u32 i = 0;
  while (i < list.size() && list[i].blockNum < w.start) ++i;
  u64 p = w.start;
  for (u64 l = w.start; l <= w.end && l < map.size(); ++l) {
    // One forward cursor follows the bad-block list, so the list must be in ascending order.
    // Example with skipping, window 10 to 14, blocks 11 and 12 bad: 10 maps to 10, 11 to 13, 12 to
    // 14, while 13 and 14 get no block because the candidate has passed End.
    while (i < list.size() && list[i].blockNum == p) {
      ++i;
      if (skips) ++p;
      if (rules.onBad)
        rules.onBad({s, j, i, static_cast<u32>(l), static_cast<u32>(p), w.end, skips});
    }
    map[static_cast<u32>(l)] = p > w.end ? kNone : static_cast<u32>(p);
    ++p;
  }
}

bool ImxBlockMaps::Build(const BadBlockMgr& m, const ImxPartitionTable& table,
                         const ImxMapRules& rules, const char* file) {
  bool stop = false;
  reported_ = 0;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    BlockMap& map = maps_[s];
    // Blocks outside the windows in use keep this identity entry.
    for (u32 l = 0; l < map.size(); ++l) map[l] = l;
    bad_[s].fill(0);
    const BadList list = BadList::Of(m, s);
    for (u32 j = 0; j < table.count(); ++j) {
      const Window& w = table[j];
      if (!w.used()) continue;
      const u32 bad = list.CountInRange(w.start, w.end);
      bad_[s][j] = bad;
      const bool skips = j >= rules.oneToOne;
      const bool any_good = j < (rules.noGoodBelow != 0 ? rules.noGoodBelow : rules.oneToOne);
      // With a window of 100 blocks and a Length of 90, the spare-block test passes ten bad blocks
      // and reports an eleventh.
      const char* shortage = nullptr;
      if (any_good && bad >= w.size())
        shortage = rules.noGoodText;
      else if (!any_good && (rules.checkLast || j + 1 < table.count()) && bad > w.size() - w.length)
        shortage = rules.shortText;
      if (shortage) {
        m.m_api_p->LogWrite(
            hostif::Format(shortage, static_cast<int>(j), static_cast<int>(SktNumber(s))).c_str());
        reported_ |= 1u << s;
        // A stop answer is only remembered, so the remaining windows and sockets still get their
        // checks and maps.
        if (SocketFailStops(m.m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1)) stop = true;
      }
      if (rules.afterCheck && rules.afterCheck(s, j, bad)) stop = true;
      if (w.end >= m.m_dev_blocks)
        ExcErrorMsg(32, __LINE__, file, "assert failed: endPart<m_dev_blocks");
      if (static_cast<s32>(w.start) < 0)
        ExcErrorMsg(32, __LINE__, file, "assert failed: logBlock>=0");
      Walk(m, s, j, w, skips, rules);
    }
  }
  return stop;
}

void ImxBlockMaps::Translate(u32 logical, u32* phys) const {
  for (u32 s = 0; s < kMaxSockets; ++s)
    phys[s] = logical < maps_[s].size() ? maps_[s][logical] : kNone;
}

// The other sockets' pointers stay as the caller set them, so they must be filled in before the
// mode turns per socket.
u32 ImxBlockMaps::WithholdBadTargets(const BadBlockMgr& m, u32 logical,
                                     BadBlockMgr::DATA_MODE_E& mode, u8** data) const {
  u32 phys[kMaxSockets];
  Translate(logical, phys);
  u32 withheld = 0;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    if (!BadList::Of(m, s).Contains(phys[s])) continue;
    mode = BadBlockMgr::per_socket;
    data[s] = nullptr;
    withheld |= 1u << s;
  }
  return withheld;
}

}  // namespace bbm::kit
