// Partition sets: numbered partition parameters ("QMP Partition %d Start", "SMP Partition %d
// Length", ...) read into windows once, the host block selection of what lies outside the data,
// and each socket's logical-to-physical map built by the window walk.
//
//   constexpr bbm::kit::PartitionFormat kQmp{{"QMP Partition %d Start"}, {"QMP Partition %d End"},
//                                            {"QMP Partition %d Length"}};
//   bbm::kit::PartitionSet parts(kQmp, 16);            // names built once, held by the set
//   parts.Read(*this, 16, 1, kSchemeFile);                   // Start, End, Length of each
//   partition parts.DeselectGaps(m_api_p, m_dev_blocks); maps.Alloc(m_api_p, m_dev_blocks); stop =
//   maps.Build(*this, parts, {}, bbm::kit::NotEnoughBlocks(m_api_p, kText), kSchemeFile);
//
// Each scheme keeps its own order of calls, its selection rule and its texts; the set and the
// maps only remove the repetition.
#pragma once

#include <functional>
#include <vector>

#include "bbm/kit/host_mem.h"
#include "bbm/kit/window.h"

namespace bbm::kit {

// How a parameter value becomes a block number or count: as it stands, or divided by the units
// per block (pages or bytes) and rounded down or up.
enum class Round : u8 { kNone, kDown, kUp };

// One numbered parameter of every partition.
struct PartitionField {
  const char* name = nullptr;  // one %d (or %u) for the partition's number; null: not read
  Round round = Round::kNone;
  bool optional = false;  // read with ParamValueGet, `fallback` when absent (not converted);
                          // otherwise mandatory ("Missing parameter: %s")
  u32 fallback = 0;
};

struct PartitionFormat {
  PartitionField start, end, length;
  PartitionField extra{};  // a fourth value per partition (an attribute, an ID), or none
  u32 firstNumber = 1;     // the number partition 0 carries in its names
  // After each partition: error 553 "Partition End Address exceeds device size." when End is
  // above m_dev_blocks and not all ones (End equal to m_dev_blocks passes).
  bool endCheck = true;
};

class PartitionSet {
 public:
  // A set of at most `capacity` partitions; the parameter names of all of them are built here
  // and live as long as the set.
  PartitionSet(const PartitionFormat& format, u32 capacity);

  u32 capacity() const { return static_cast<u32>(parts_.size()); }
  // Partitions read by the last Read; those from count() to capacity() - 1 are not used.
  u32 count() const { return count_; }
  // For sets a scheme fills itself (through operator[]): partitions 0 .. n - 1 count as read.
  void set_count(u32 n) { count_ = n < capacity() ? n : capacity(); }
  const Window& operator[](u32 i) const { return parts_[i]; }
  Window& operator[](u32 i) { return parts_[i]; }
  u32 extra(u32 i) const { return extra_[i]; }

  // The parameter names of partition i (null when the field is not read or i >= capacity).
  const char* StartName(u32 i) const { return starts_[i]; }
  const char* EndName(u32 i) const { return ends_[i]; }
  const char* LengthName(u32 i) const { return lengths_[i]; }
  const char* ExtraName(u32 i) const { return extras_[i]; }

  // Reads the mandatory partition count `name`; error 553 naming it when it exceeds capacity().
  u32 ReadCount(BadBlockMgr& m, const char* name, const char* file);

  // Reads partitions 0 .. count - 1, each in the order Start, End, Length (and the extra
  // value), converts each field by its rounding with `unitsPerBlock`, runs the End check and
  // then `after(i)` (a scheme's own checks, in the same place). Partitions from count on are
  // reset to not used. Error 553 naming the parameter when count exceeds capacity() or a
  // rounded field meets 0 units per block.
  void Read(BadBlockMgr& m, u32 count, u32 unitsPerBlock, const char* file,
            const std::function<void(u32 i)>& after = {});

  // ---- host block selection (BlockSelect kind 1, value 0; no BlockSelectDone) --------------

  // The data tail of partition i: blocks End down to Start + Length (nothing when the Length
  // fills or exceeds the window). Returns End - (Start + Length - 1) as 32-bit arithmetic
  // gives it.
  u32 DeselectTail(FlashProgAPI* api, u32 i, u32 devBlocks) const;
  // One ascending pass over the device: every block below the first window, between windows
  // and behind the last one (the windows of partitions 0 .. count() - 1, in ascending order).
  void DeselectOutside(FlashProgAPI* api, u32 devBlocks) const;
  // The gaps below the data of the partitions, for n = capacity() - 1 down to 0, each followed
  // by BlockSelectDone: a used partition n deselects the blocks from the end of partition n - 1's
  // data (Start + Length; block 0 for n = 0) up to its Start, highest first; the last partition
  // when used first deselects the blocks behind its data up to the device end; an unused
  // partition after a used one deselects everything behind that one's data. A negative gap
  // (overlapping or descending partitions, or a hole) deselects nothing. Returns the gap
  // counts.
  //
  // With `commitEach` false no BlockSelectDone is sent: the caller commits the whole run once
  // (the layouts that apply their selection in one step).
  //
  // Every selection helper passes over blocks at or beyond `devBlocks`: a Start or End beyond
  // the device never sends the host a run of numbers that name no block.
  std::vector<u32> DeselectGaps(FlashProgAPI* api, u32 devBlocks, bool commitEach = true) const;

 private:
  u32 ReadField(BadBlockMgr& m, const PartitionField& f, const char* name, u32 units,
                const char* file) const;

  PartitionFormat format_;
  std::vector<Window> parts_;
  std::vector<u32> extra_;
  u32 count_ = 0;
  NumberedNames startNames_, endNames_, lengthNames_, extraNames_;
  std::vector<const char*> starts_, ends_, lengths_, extras_;
};

// ---- per-socket maps ----------------------------------------------------------------------

// When a socket's window holds too few good blocks for the partition's data.
enum class Shortage : u8 {
  kOverSpare,          // bad > Size - Length (unsigned)
  kLengthOrOverSpare,  // Length > Size, or bad > Size - Length
  kSignedOverSpare,    // Length > Size, or bad - (Size - Length) > 0 as a signed 32-bit value
  kAllBad,             // bad >= Size: no good block left in the window
};

// Whether `bad` listed bad blocks in window w leave too few good blocks by `rule`.
bool IsShort(Shortage rule, const Window& w, u32 bad);

struct MapRules {
  Shortage shortage = Shortage::kOverSpare;
  bool presetIdentity = false;  // entries outside the walks hold L instead of 0xFFFFFFFF
  bool skipUnused = true;       // partitions with Start 0xFFFFFFFF are not walked
  // Error 32 through ExcErrorMsg before each walk: End < m_dev_blocks, else "assert failed:
  // endPart<m_dev_blocks"; Start >= 0 as a signed value, else "assert failed: logBlock>=0".
  bool checkBounds = true;
  // The walk's physical cursor starts at Start - cursorBack (an image data offset in blocks).
  // The logical blocks of a partition starting below cursorBack that lie below it get no
  // physical block; the next ones map from physical block 0 on.
  u32 cursorBack = 0;
  // Partitions whose logical blocks pushed past End by bad blocks get no physical block
  // (0xFFFFFFFF), for layouts that leave those blocks selected for programming; the others keep
  // them as the walk computes them. `spilled` (when given) is told of each such block: the
  // socket, the logical block and the physical block the walk gave it.
  std::function<bool(u32 partition)> noSpill;
  std::function<void(u32 socket, u32 logical, u32 wouldBe)> spilled;
  // Partitions below keepEntries (boot areas) keep every block on its own number: their walk
  // passes over bad blocks without moving the cursor, and each bad block it meets is told to
  // `keptBad` (socket, partition, list position after the entry, logical block, physical
  // block). Their shortage test is keepShortage.
  u32 keepEntries = 0;
  Shortage keepShortage = Shortage::kAllBad;
  // The partitions whose shortage is tested and reported (every partition when empty).
  std::function<bool(u32 partition)> shortageFor;
  std::function<void(u32 socket, u32 partition, u32 listPos, u32 logical, u32 phys)> keptBad;
  // Only partitions below this index are counted, tested and walked; the layout handles the
  // others itself (a table partition on top).
  u32 partitionLimit = 0xFFFFFFFFu;
  // A scheme's own test of socket s's partition i (a limit of its own), made after the count of
  // its bad blocks and before the shortage test; true when the host asked to stop.
  std::function<bool(u32 socket, u32 partition)> partitionCheck;
  // A scheme's own entries of socket s's map (a table block), set after the socket's walks and
  // before the next socket's; true when the host asked to stop.
  std::function<bool(u32 socket, BlockMap& map)> socketDone;
  // The list the counts and walks of socket s use, for layouts that walk another block space
  // than the device's (entries in ascending order); unset: the socket's bad-block list.
  std::function<BadList(u32 socket)> list;
  // The device block of a block of that space, 0xFFFFFFFF for one the device does not have;
  // every entry a walk writes goes through it. Unset: the block itself.
  std::function<u32(u32 block)> physical;
  // Told of the first selected logical block of socket s that the claim rule of Build leaves
  // without a physical block: `first` and `second` (ascending) both came out on physical block
  // `block`; true when the host asked to stop. Unset: the block stays 0xFFFFFFFF silently.
  std::function<bool(u32 socket, u32 first, u32 second, u32 block)> lostClaim;
};

// Told about socket `socket` (0-3) and partition `partition` (from 0) holding `bad` listed bad
// blocks, too many for its data; it fails the socket, and answers true when the host asked to
// stop.
using ShortageHook = std::function<bool(u32 socket, u32 partition, u32 bad)>;

// The common shortage report: LogWrite of `format` filled with the partition (from 0) and the
// socket's displayed number (4 - socket), then SocketFail(6, 1 << socket, 0, 1).
ShortageHook NotEnoughBlocks(FlashProgAPI* api, const char* format);

class PartitionMaps {
 public:
  // Obtains every socket's map that is still empty, `entries` entries of 0xFFFFFFFF; false at
  // the first the host refuses.
  bool Alloc(FlashProgAPI* api, u32 entries);

  // Rebuilds the four maps (every socket, active or not): preset, then for each partition i
  // below set.count(): the socket's listed bad blocks in [Start, End] (kept, see bad()), the
  // shortage test and hook, the bound checks, and the window walk. Mapping goes on after a
  // shortage. Returns true when a hook asked to stop. Nothing is written outside a map.
  //
  // No physical block is left to two logical blocks of a socket that the host has selected for
  // programming (table 1, as Initialize left it): where windows overlap or a window's pushed-out
  // blocks reach another's, the block stays with the logical block the walk put inside its own
  // window (a preset entry: on its own number), else with the one bad blocks pushed less far,
  // else with the lower logical block; the other gets 0xFFFFFFFF (rules.lostClaim is told of
  // the socket's first). Sockets a shortage was reported for are left as the walk made them
  // (they are out of the job).
  bool Build(const BadBlockMgr& m, const PartitionSet& set, const MapRules& rules,
             const ShortageHook& hook, const char* file);

  // phys[s] = socket s's entry for `logical`; 0xFFFFFFFF beyond a map or before Alloc.
  void Translate(u32 logical, u32* phys) const;
  // Socket s's listed bad blocks inside partition i's window at the last Build.
  u32 bad(u32 socket, u32 partition) const {
    return partition < bad_[socket].size() ? bad_[socket][partition] : 0;
  }
  BlockMap& operator[](u32 socket) { return maps_[socket]; }
  const BlockMap& operator[](u32 socket) const { return maps_[socket]; }

 private:
  PerSocket<BlockMap> maps_;
  PerSocket<std::vector<u32>> bad_;
};

}  // namespace bbm::kit
