// The Voicemate2 management-block layout, shared by its two schemes (three groups and a tail
// area, or four or five language groups).
//
// The device is cut into fixed areas: a boot block, skip areas, a chain of block runs from block
// 65 and groups of 398 blocks near the device end. For each socket the layout places every area
// into good blocks, writes the addresses it chose (block x A, A = main bytes x pages per block,
// 32-bit big-endian) into the socket's management page with a 24-bit parity code per half page
// and the socket's bad blocks, and rewrites the address tables that some image blocks carry so
// that each address names the block used on that socket, with the parity code of every changed
// address in the block that follows the table.
//
// The image blocks that carry tables are staged once from the image into slots of the layout's
// own memory (never into the host's image window), each followed by one copy per socket; the
// copies are refreshed for every set of devices and patched once the bad blocks are known.
//
//   Slots  first layout                          second layout
//   sets   30g  <- G(g) + 0, 1, 2, 3, 68, 69     0 <- 80, 81;  10 <- 84, 85;
//          90   <- 79, 80                        20 + 30g <- G(g) + 0, 1, 2, 3, 68, 69
//   copy   set slot + n (s + 1) + i, n the number of blocks of the set
//
// Voicemate2Layout holds the state and the rules; Voicemate2Rules<Self, Base> gives a scheme on
// a skip base the overrides that use them, so the schemes keep only their Initialize.
#pragma once

#include <functional>
#include <vector>

#include "bbm/BadBlockMgr.h"
#include "bbm/kit/host_mem.h"

namespace bbm::kit {

class Voicemate2Layout {
 public:
  enum Kind : u8 { kThreeGroups, kLanguageGroups };
  // The scheme's own translation (its virtual BlockNumTranslate).
  using Translate = std::function<void(u32 blk, u32* phys)>;

  explicit Voicemate2Layout(Kind kind) : kind_(kind) {}

  // Initialize's part before the block selection: obtains the four management pages (main and
  // spare bytes of a page), checks that the device holds the layout with `groups` groups, and
  // stages the table blocks from the image. Error 553 when the device is too small, a page
  // cannot be obtained or the image does not hold a staged block.
  void Initialize(BadBlockMgr& m, u32 groups, const char* file);
  // NewDevicesNotify's part: each management page reset (0xFF, "Voicemate2", the default
  // entries) and each socket's copies refreshed from the staged blocks.
  void NewDevices(const BadBlockMgr& m);
  // BadBlocksReadNotify's part, after the base checks passed: per socket the area starts, the
  // chain, the groups, both code words and the bad-block entries, then the address tables
  // patched through `translate`. A socket with more bad blocks than its page holds fails
  // (code 6); true when the host asked to stop (nothing is patched then).
  bool Build(BadBlockMgr& m, const Translate& translate, const char* file);
  // The layout's translation of image block `blk` for the four sockets. The areas' skip walks
  // are clamped to their ends (the tail's to the device's last block) before the device is
  // looked at; error 40 when a result still lies beyond the device.
  void BlockNumTranslate(const BadBlockMgr& m, u32 blk, u32* phys, const char* file) const;
  // After the base PageDataGet: the management page (page 0 of image blocks 0 and 65) and the
  // socket's copies of the staged blocks, mode per_socket; false for every other page.
  bool PageData(const BadBlockMgr& m, u32 blk, u32 page, BadBlockMgr::DATA_MODE_E& mode,
                u8** data) const;

  // Where entry i of the management page lies.
  static u32 EntryOffset(u32 entry);
  // First block of group g.
  u32 GroupStart(const BadBlockMgr& m, u32 g) const;
  // The starts of the chain's runs and the two pair starts of each group, per socket.
  u32 Run(u32 socket, u32 j) const { return j < runs_[socket].size() ? runs_[socket][j] : 0; }
  u32 GroupPair(u32 socket, u32 j) const {
    return j < groups_[socket].size() ? groups_[socket][j] : 0;
  }
  const u8* ManagementPage(u32 socket) const { return pages_[socket].get(); }

 private:
  struct StagedSet {
    u32 slot;                 // the first staged slot
    std::vector<u32> blocks;  // the image blocks staged there, in slot order
  };

  u32 Groups() const { return groups_count_; }
  u8* Slot(u32 slot) const;
  u8* Copy(const StagedSet& set, u32 socket, u32 i) const;
  void StoreEntry(u32 socket, u32 entry, u64 block) const;
  void StoreCode(u32 socket, u32 offset, u32 from) const;
  void BuildEntries(const BadBlockMgr& m, u32 s);
  // The block each socket's copy of an address word must name: (word, the table's image block,
  // its offset) -> target[0..3].
  using Target = std::function<void(u32 word, u32 image_block, u32 offset, u32* target)>;
  // Rewrites every address word (not 0xFFFFFFFF) of socket 0's copy of slot index `table` of
  // `set` on each socket whose target block differs from the block it names, keeping its
  // offset inside the block, with its code at the same offset of slot index `code`.
  void PatchTable(const StagedSet& set, u32 table, u32 code, const Target& target) const;

  Kind kind_;
  u32 groups_count_ = 0;
  u32 main_bytes_ = 0;
  u32 page_bytes_ = 0;    // main and spare: the management page and a slot page
  u32 block_bytes_ = 0;   // B: page bytes x pages per block
  u32 address_unit_ = 0;  // A: main bytes x pages per block
  PerSocket<HostArray<u8>> pages_;
  HostArray<u8> slots_;
  std::vector<StagedSet> sets_;
  PerSocket<std::vector<u32>> runs_;
  PerSocket<std::vector<u32>> groups_;
};

// The overrides of the two schemes. Self gives kSchemeFile and kKind and calls
// InitializeLayout from its Initialize; the mixin adds no destructor line.
template <class Self, class Base>
class Voicemate2Rules : public Base {
 public:
  using Base::Base;
  using Base::BlockNumTranslate;

  void BlockNumTranslate(u32 logical, u32* phys) override {
    m_vm.BlockNumTranslate(*this, logical, phys, Self::kSchemeFile);
  }
  // Every device block.
  u32 NumBlocksProgGet() override { return this->m_dev_blocks; }
  // NumBlocksProgGet(), through the table.
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  // The base page, or the socket's management page or copy of a table block.
  int PageDataGet(u32 blk, u32 page, BadBlockMgr::DATA_MODE_E& mode, u8** data,
                  ImagePageInfo& info) override {
    BadBlockMgr::PageDataGet(blk, page, mode, data, info);
    m_vm.PageData(*this, blk, page, mode, data);
    return 0;
  }
  // The base, then the pages and copies reset.
  void NewDevicesNotify() override {
    BadBlockMgr::NewDevicesNotify();
    m_vm.NewDevices(*this);
  }
  // The base checks; when they pass, the pages and tables of every socket.
  bool BadBlocksReadNotify() override {
    if (BadBlockMgr::BadBlocksReadNotify()) return true;
    return m_vm.Build(
        *this, [this](u32 b, u32* p) { BlockNumTranslate(b, p); }, Self::kSchemeFile);
  }

  Voicemate2Layout m_vm{Self::kKind};

 protected:
  // Initialize with `groups` groups: the pages and the staged blocks, block 65 selected for
  // programming, then BadBlockMgr::Initialize.
  u32 InitializeLayout(u32 groups) {
    m_vm.Initialize(*this, groups, Self::kSchemeFile);
    this->m_api_p->BlockSelect(1, 65, 1);
    this->m_api_p->BlockSelectDone();
    return BadBlockMgr::Initialize();
  }
};

}  // namespace bbm::kit
