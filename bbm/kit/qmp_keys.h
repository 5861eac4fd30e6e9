// The QMP partition keys ("QMP Partition 1 Start" .. "QMP Partition 16 Length", all required)
// with their prefixed and numbered variants, the layout checks of the family made while the keys
// are read, and the selection of the partitions' data.
//
//   bbm::kit::PartitionSet m_parts{bbm::kit::kQmpKeys, 16};
//   bbm::kit::ReadQmp(*this, m_parts, 16, bbm::kit::QmpChecks::All(), kSchemeFile);
//   const u32 n = bbm::kit::UsedEntries(m_parts);            // 1 + the last used entry
//   bbm::kit::SelectQmpData(m_api_p, m_parts, n, m_dev_blocks);
//   m_api_p->BlockSelectDone();
//
// The family's schemes differ in the checks they make (QmpChecks: all four, the End check only,
// no length check), in the texts and in a log line before an error; each passes its variant.
#pragma once

#include <functional>

#include "bbm/kit/partition.h"

namespace bbm::kit {

// Formats for ReadQmp: every key required ("Missing parameter: %s"), no End check of the set's
// own (ReadQmp makes it in its place among the checks).
inline constexpr PartitionFormat kQmpKeys{{"QMP Partition %d Start"},
                                          {"QMP Partition %d End"},
                                          {"QMP Partition %d Length"},
                                          {},
                                          1,
                                          false};
// Numbered from 0 ("QMP Partition 0 Start" ...), the count given by the scheme.
inline constexpr PartitionFormat kQmpKeysFrom0{{"QMP Partition %d Start"},
                                               {"QMP Partition %d End"},
                                               {"QMP Partition %d Length"},
                                               {},
                                               0,
                                               false};
inline constexpr PartitionFormat kMmpKeys{{"MMP Partition %d Start"},
                                          {"MMP Partition %d End"},
                                          {"MMP Partition %d Length"},
                                          {},
                                          1,
                                          false};
inline constexpr PartitionFormat kSmpKeys{{"SMP Partition %d Start"},
                                          {"SMP Partition %d End"},
                                          {"SMP Partition %d Length"},
                                          {},
                                          1,
                                          false};

enum class QmpCheck : u8 { kEnd, kOrder, kLength, kOverlap };

// The checks of an entry, made right after its keys are read, in this order; each failure is
// error 553 with the text given. All comparisons are unsigned.
struct QmpChecks {
  bool end = true;      // End > m_dev_blocks (End equal to it passes): endText
  bool order = true;    // End < Start: "Partition Start address exceeds end address."
  bool length = true;   // End - Start + 1 < Length: lengthText
  bool overlap = true;  // i > 0 and Start <= End of entry i - 1, used or not: "Partition overlap."
  // The checks are made for an entry whose End is not all ones; with overlapWhenStart the
  // overlap check is made instead for an entry whose Start is not all ones, whatever its End.
  bool overlapWhenStart = false;
  const char* endText = "Partition End Address exceeds device size.";
  const char* lengthText = "Partition length exceeds partition size.";
  // Runs just before a check raises its error, for a scheme's own log line (entry i from 0).
  std::function<void(QmpCheck, u32 i)> before;

  static QmpChecks All() { return {}; }
  static QmpChecks EndOnly() {
    QmpChecks c;
    c.order = c.length = c.overlap = false;
    return c;
  }
};

// Reads entries 0 .. count - 1 of `set` (Start, End, Length, entry by entry; the set's format
// should be one of the formats above) and makes `checks` on each right after reading it, then
// runs `after(i)`.
void ReadQmp(BadBlockMgr& m, PartitionSet& set, u32 count, const QmpChecks& checks,
             const char* file, const std::function<void(u32 i)>& after = {});

// 1 + the index of the last used entry (Start not all ones); 0 when none is.
u32 UsedEntries(const PartitionSet& set);

// BlockSelect(1, b, 0) for every block, then BlockSelect(1, Start + j, 1) for j < Length of
// every used entry below `entries`; blocks at or past `devBlocks` are never named. No
// BlockSelectDone.
void SelectQmpData(FlashProgAPI* api, const PartitionSet& set, u32 entries, u32 devBlocks);

}  // namespace bbm::kit
