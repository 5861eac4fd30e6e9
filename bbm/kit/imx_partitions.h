// The sixteen-partition table of the i.MX boot schemes and their per-socket block maps.
//
// The table: "QMP Partition %d Start", "... End", "... Length" (and, for some schemes, a
// mandatory "... Attribute") for partitions 1 to 16, each a window [Start, End] of device blocks
// whose first Length image blocks hold data; Start all ones marks a partition not in use, End
// all ones skips the checks of the partition. The checks (all unsigned, in this order): End
// beyond the device, End below Start, a Length above the window, a Start at or below the
// previous partition's End. A scheme checks each partition right after reading it, or reads all
// sixteen first (an End beyond the device still stops the reading at once) and checks after.
//
//   bbm::kit::ImxPartitionTable m_parts{true, bbm::kit::ImxPartitionTable::Checks::kAfterEach};
//   m_parts.Read(*this, kPartitionTexts, kSchemeFile);          // at Initialize
//   m_parts.count();                                              // highest used index + 1
//
// The maps: every socket's map starts as the identity. Partitions 0 .. oneToOne - 1 keep each
// block in place, bad ones included (the boot ROM finds those in the DBBT); the later ones skip
// the socket's bad blocks inside their window, and a logical block whose walk passes the
// window's End gets no block (0xFFFFFFFF), so a partition never spills into the next one. A
// socket short of good blocks is reported (a one-to-one window wholly bad; a skipping window
// with more bad blocks than Size - Length) and the mapping goes on.
//
//   bbm::kit::ImxMapRules rules{.oneToOne = m_dbbt_create ? 2u : 1u,
//                               .noGoodText = "Not enough good blocks in partition %d on DUT%d \n",
//                               .shortText = "Not enough blocks in partition %d on DUT%d \n"};
//   if (!m_maps.Alloc(m_api_p, m_dev_blocks)) Raise(553, ...);   // at Initialize
//   const bool stop = m_maps.Build(*this, m_parts, rules, kSchemeFile);   // after the scan
//   m_maps.Translate(logical, phys);
#pragma once

#include <functional>

#include "bbm/kit/partition.h"

namespace bbm::kit {

// The texts of the table checks; each line (null: none) goes to the event log before its error.
struct ImxPartitionTexts {
  // (partition from 0, m_dev_blocks, End)
  const char* endLine =
      "Partition Table Error: Partition End Address exceeds device size %x  %d %d ";
  const char* endError = "Partition End Address exceeds device size.";
  // (partition from 0, m_dev_blocks, Start, End)
  const char* startLine =
      "Partition Table Error: Partition Start address exceeds end address %x  %d %d %d";
  const char* startError = "Partition Start address exceeds end address.";
  // (partition from 0, m_dev_blocks, Start, End)
  const char* lengthLine =
      "Partition Table Error: Partition length exceeds partition size %x  %d %d %d";
  const char* lengthError = "Partition length exceeds partition size.";
  const char* overlapError = "Partition overlap.";
};

class ImxPartitionTable {
 public:
  static constexpr u32 kPartitions = 16;
  enum class Checks {
    kAfterEach,  // each partition right after its parameters (with the End line)
    kAfterAll,   // an End beyond the device while reading (no line), the rest after all 16
  };

  ImxPartitionTable(bool attributes, Checks when);

  // Reads and checks the sixteen partitions (error 553 with the texts).
  void Read(BadBlockMgr& m, const ImxPartitionTexts& texts, const char* file);

  const Window& operator[](u32 j) const { return set_[j]; }
  u32 attribute(u32 j) const { return set_.extra(j); }
  bool used(u32 j) const { return j < kPartitions && set_[j].used(); }
  // The highest index in use plus 1 (0 when none is).
  u32 count() const { return count_; }
  const PartitionSet& set() const { return set_; }
  PartitionSet& set() { return set_; }

 private:
  void Check(BadBlockMgr& m, u32 j, const ImxPartitionTexts& texts, const char* file) const;

  Checks when_;
  PartitionSet set_;
  u32 count_ = 0;
};

// One bad block the walk met: socket s, partition j, the list position after it, the logical
// block, the physical candidate after the step, the window's End, and whether it was skipped.
struct ImxWalkStep {
  u32 socket, partition, index, logical, physical, end;
  bool skipped;
};

struct ImxMapRules {
  u32 oneToOne = 1;                  // partitions below this index keep every block in place
  const char* noGoodText = nullptr;  // a one-to-one window with no good block (partition, 4 - s)
  // The windows below this index get the no-good-block test instead of the spare-block test,
  // skipping or not (0: the one-to-one windows).
  u32 noGoodBelow = 0;
  const char* shortText = nullptr;  // a skipping window short of spare blocks (partition, 4 - s)
  // The last partition in use gets the skipping windows' shortage check too.
  bool checkLast = true;
  // Told about each bad block the walk meets.
  std::function<void(const ImxWalkStep&)> onBad = {};
  // Run after partition j's shortage check on socket s (`bad` listed bad blocks in its window):
  // a scheme's further check there. True when the host asked to stop.
  std::function<bool(u32 socket, u32 partition, u32 bad)> afterCheck = {};
};

class ImxBlockMaps {
 public:
  // Obtains every socket's map still missing, `entries` entries; false when the host refuses.
  bool Alloc(FlashProgAPI* api, u32 entries);
  // Rebuilds the four maps (every socket, active or not) by the rules; error 32 ("assert
  // failed: endPart<m_dev_blocks", "assert failed: logBlock>=0") for a window the walk cannot
  // take. True when a report's answer asked to stop.
  bool Build(const BadBlockMgr& m, const ImxPartitionTable& table, const ImxMapRules& rules,
             const char* file);
  // phys[s] = socket s's entry for `logical` (0xFFFFFFFF beyond a map or before Alloc).
  void Translate(u32 logical, u32* phys) const;
  // A partition kept in place holds the socket's bad blocks too: each socket whose block for
  // `logical` is in its bad-block list gets no page there (mode per socket, its pointer null).
  // Returns the sockets withheld (bit s for socket s).
  u32 WithholdBadTargets(const BadBlockMgr& m, u32 logical, BadBlockMgr::DATA_MODE_E& mode,
                         u8** data) const;
  // The sockets (bit s for socket s) the last Build reported short of blocks.
  u32 reported() const { return reported_; }
  // Socket s's listed bad blocks in partition j's window at the last Build.
  u32 bad(u32 socket, u32 partition) const {
    return socket < kMaxSockets && partition < ImxPartitionTable::kPartitions
               ? bad_[socket][partition]
               : 0;
  }
  const BlockMap& operator[](u32 socket) const { return maps_[socket]; }

 private:
  void Walk(const BadBlockMgr& m, u32 s, u32 j, const Window& w, bool skips,
            const ImxMapRules& rules);

  PerSocket<BlockMap> maps_;
  PerSocket<std::array<u32, ImxPartitionTable::kPartitions>> bad_{};
  u32 reported_ = 0;
};

}  // namespace bbm::kit
