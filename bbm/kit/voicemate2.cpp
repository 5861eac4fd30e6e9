#include "bbm/kit/voicemate2.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "bbm/ecc/voicemate_parity.h"
#include "bbm/kit/bad_list.h"
#include "bbm/kit/image_read.h"
#include "bbm/kit/raise.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"

namespace bbm::kit {

namespace {

constexpr char kSignature[] = "Voicemate2";
constexpr u32 kGroupBlocks = 398;
// Positions inside a group of the staged blocks: three tables (0, 1, 68), each with its code
// block (2, 3, 69).
constexpr u32 kGroupPositions[6] = {0, 1, 2, 3, 68, 69};
constexpr u32 kTables[3][2] = {{0, 2}, {1, 3}, {4, 5}};  // slot indexes (table, code)
constexpr u32 kFirstBadEntry = 200;
constexpr u32 kBadEntriesStart = 256;

int AsInt(u64 v) { return static_cast<int>(static_cast<u32>(v)); }

// The first run of k good blocks at or above x: y = x; repeat { a = 0; for n < k: a = n + 1
// when y + n is listed; y += a } until a = 0.
u64 FirstRun(const BadList& list, u64 x, u32 k, u32 devBlocks) {
  u64 y = x;
  for (;;) {
    if (y >= devBlocks) return y;  // nothing beyond the device is listed
    u32 a = 0;
    for (u32 n = 0; n < k; ++n)
      if (list.Contains(static_cast<u32>(y + n))) a = n + 1;
    if (a == 0) return y;
    y += a;
  }
}

}  // namespace

u32 Voicemate2Layout::EntryOffset(u32 entry) {
  if (entry < 100) return 10 + 4 * entry;
  if (entry < kFirstBadEntry) return 128 + 4 * (entry - 100);
  return kBadEntriesStart + 4 * (entry - kFirstBadEntry);
}

u32 Voicemate2Layout::GroupStart(const BadBlockMgr& m, u32 g) const {
  const u32 first = kind_ == kThreeGroups ? m.m_dev_blocks - 1524 : m.m_dev_blocks - 398 * Groups();
  return first + kGroupBlocks * g;
}

u8* Voicemate2Layout::Slot(u32 slot) const { return slots_.get() + u64{slot} * block_bytes_; }

u8* Voicemate2Layout::Copy(const StagedSet& set, u32 socket, u32 i) const {
  const u32 n = static_cast<u32>(set.blocks.size());
  return Slot(set.slot + n * (socket + 1) + i);
}

void Voicemate2Layout::Initialize(BadBlockMgr& m, u32 groups, const char* file) {
  groups_count_ = groups;
  main_bytes_ = m.m_mainarea_sz_bytes;
  page_bytes_ = m.m_page_bytes;
  const u64 block = u64{page_bytes_} * m.m_pages_per_block;
  const u64 unit = u64{main_bytes_} * m.m_pages_per_block;
  // The lowest device that holds the areas: the data area starts at 513 (449) and the groups
  // (and the tail of 330 blocks) end at the device's end.
  const u64 need = kind_ == kThreeGroups ? 513 + 1524 : 449 + u64{kGroupBlocks} * groups;
  if (m.m_dev_blocks < need)
    RaiseFor(m, 553, __LINE__, file,
             hostif::Format("Voicemate2 layout needs %d blocks, the device has %d", AsInt(need),
                            AsInt(m.m_dev_blocks))
                 .c_str());
  if (page_bytes_ < kBadEntriesStart || block > 0xFFFFFFFFu || unit > 0xFFFFFFFFu ||
      m.m_pages_per_block == 0)
    RaiseFor(m, 553, __LINE__, file,
             hostif::Format("Voicemate2 layout does not fit pages of %d bytes", AsInt(page_bytes_))
                 .c_str());
  block_bytes_ = static_cast<u32>(block);
  address_unit_ = static_cast<u32>(unit);

  for (auto& p : pages_)
    if (p.empty() && !p.Alloc(m.m_api_p, page_bytes_))
      RaiseFor(m, 553, __LINE__, file, "Voicemate2: no memory for the management pages");

  sets_.clear();
  const auto group_set = [&](u32 g, u32 slot) {
    StagedSet set{slot, {}};
    for (u32 pos : kGroupPositions) set.blocks.push_back(GroupStart(m, g) + pos);
    sets_.push_back(set);
  };
  u32 slots = 0;
  if (kind_ == kThreeGroups) {
    for (u32 g = 0; g < groups; ++g) group_set(g, 30 * g);
    sets_.push_back({90, {79, 80}});
    slots = 100;
  } else {
    sets_.push_back({0, {80, 81}});
    sets_.push_back({10, {84, 85}});
    for (u32 g = 0; g < groups; ++g) group_set(g, 20 + 30 * g);
    slots = 20 + 30 * groups;
  }
  for (u32 s = 0; s < kMaxSockets; ++s) {
    runs_[s].assign(kind_ == kThreeGroups ? 8 : 10, 0);
    groups_[s].assign(2 * groups, 0);
  }
  const u64 slot_bytes = u64{slots} * block_bytes_;
  if (slot_bytes > 0xFFFFFFFFu || !slots_.Alloc(m.m_api_p, static_cast<u32>(slot_bytes)))
    RaiseFor(m, 553, __LINE__, file, "Voicemate2: no memory for the table blocks");
  slots_.FillBytes(0xFF);

  // The staged blocks, in the order of the sets.
  for (const StagedSet& set : sets_) {
    for (u32 i = 0; i < set.blocks.size(); ++i) {
      const u64 offset = u64{set.blocks[i]} * block_bytes_;
      if (set.blocks[i] >= m.m_img_blocks ||
          !ReadImage(m, offset, Slot(set.slot + i), block_bytes_))
        RaiseFor(
            m, 553, __LINE__, file,
            hostif::Format("Voicemate2: image block %d lies beyond the image", AsInt(set.blocks[i]))
                .c_str());
    }
  }
}

void Voicemate2Layout::StoreEntry(u32 socket, u32 entry, u64 block) const {
  const u32 at = EntryOffset(entry);
  if (u64{at} + 4 > page_bytes_) return;
  store_be32(pages_[socket].get() + at, static_cast<u32>(block * address_unit_));
}

void Voicemate2Layout::StoreCode(u32 socket, u32 offset, u32 from) const {
  u8* page = pages_[socket].get();
  store_be32(page + offset, tools_calculate_ecc(page + from, 128));
}

void Voicemate2Layout::NewDevices(const BadBlockMgr& m) {
  for (u32 s = 0; s < kMaxSockets; ++s) {
    if (pages_[s].empty()) continue;
    pages_[s].FillBytes(0xFF);
    std::memcpy(pages_[s].get(), kSignature, sizeof kSignature - 1);
    if (kind_ == kThreeGroups) {
      StoreEntry(s, 1, 65);
      StoreEntry(s, 19, 193);
      StoreEntry(s, 21, 449);
      StoreEntry(s, 23, 513);
      StoreEntry(s, 24, m.m_dev_blocks - 330);
      StoreEntry(s, 25, m.m_dev_blocks);
    } else {
      StoreEntry(s, 1, 65);
      StoreEntry(s, 22, 129);
      StoreEntry(s, 24, 385);
      StoreEntry(s, 26, 449);
    }
  }
  if (slots_.empty()) return;
  for (const StagedSet& set : sets_)
    for (u32 s = 0; s < kMaxSockets; ++s)
      for (u32 i = 0; i < set.blocks.size(); ++i)
        std::memcpy(Copy(set, s, i), Slot(set.slot + i), block_bytes_);
}

void Voicemate2Layout::BuildEntries(const BadBlockMgr& m, u32 s) {
  const BadList list = BadList::Of(m, s);
  const u32 dev = m.m_dev_blocks;
  const auto good = [&](u64 x) { return list.NextGoodUp(x); };
  const auto run = [&](u64 x, u32 k) { return FirstRun(list, x, k, dev); };
  auto& r = runs_[s];
  const auto keep = [](u64 v) { return static_cast<u32>(std::min<u64>(v, 0xFFFFFFFFu)); };

  StoreEntry(s, 0, good(1));
  if (kind_ == kThreeGroups) {
    StoreEntry(s, 20, good(193));
    StoreEntry(s, 22, good(449));
    u64 from = 65;
    for (u32 j = 0; j < 7; ++j) {
      r[j] = keep(run(from, 2));
      StoreEntry(s, 2 * j + 2, r[j]);
      from = u64{r[j]} + 2;
      StoreEntry(s, 2 * j + 3, from);
    }
    r[7] = keep(run(from, 3));
    StoreEntry(s, 16, r[7]);
    StoreEntry(s, 17, u64{r[7]} + 3);
    StoreEntry(s, 18, u64{r[7]} + 3);
  } else {
    StoreEntry(s, 23, good(129));
    StoreEntry(s, 25, good(385));
    r[0] = keep(run(65, 1));
    StoreEntry(s, 2, r[0]);
    r[1] = keep(run(u64{r[0]} + 1, 2));
    StoreEntry(s, 3, r[1]);
    for (u32 j = 2; j <= 7; ++j) {
      const u64 from = u64{r[j - 1]} + 2;
      StoreEntry(s, 2 * j, from);
      r[j] = keep(run(from, 2));
      StoreEntry(s, 2 * j + 1, r[j]);
    }
    StoreEntry(s, 16, u64{r[7]} + 2);
    r[8] = keep(run(u64{r[7]} + 2, 4));
    StoreEntry(s, 17, r[8]);
    StoreEntry(s, 18, u64{r[8]} + 4);
    r[9] = keep(run(u64{r[8]} + 4, 4));
    StoreEntry(s, 19, r[9]);
    StoreEntry(s, 20, u64{r[9]} + 4);
    StoreEntry(s, 21, u64{r[9]} + 4);
  }
  StoreCode(s, 124, 0);

  for (u32 g = 0; g < Groups(); ++g) {
    const u32 e = 100 + 6 * g;
    const u64 start = GroupStart(m, g);
    const u32 u0 = keep(run(start, 2));
    const u32 u1 = keep(run(u64{u0} + 2, 2));
    const u64 v = good(start + 68);
    StoreEntry(s, e, u0);
    StoreEntry(s, e + 1, u1);
    StoreEntry(s, e + 2, start + 68);
    StoreEntry(s, e + 3, v);
    StoreEntry(s, e + 4, good(v + 1));
    StoreEntry(s, e + 5, start + kGroupBlocks);
    groups_[s][2 * g] = u0;
    groups_[s][2 * g + 1] = u1;
  }
  StoreCode(s, 252, 128);

  const u32 room = (page_bytes_ - kBadEntriesStart) / 4;
  for (u32 k = 0; k < list.size() && k < room; ++k)
    StoreEntry(s, kFirstBadEntry + k, list[k].blockNum);
}

void Voicemate2Layout::PatchTable(const StagedSet& set, u32 table, u32 code,
                                  const Target& target) const {
  const u8* src = Copy(set, 0, table);
  for (u32 o = 0; o + 4 <= block_bytes_; o += 4) {
    const u32 x = load_be32(src + o);
    if (x == 0xFFFFFFFFu) continue;
    const u32 q = x / address_unit_;
    u32 to[kMaxSockets];
    target(x, set.blocks[table], o, to);
    for (u32 s = 0; s < kMaxSockets; ++s) {
      if (to[s] == q) continue;
      const u32 moved = x + address_unit_ * (to[s] - q);
      u8 word[4];
      store_be32(word, moved);
      store_be32(Copy(set, s, table) + o, moved);
      store_be32(Copy(set, s, code) + o, tools_calculate_ecc(word, 4));
    }
  }
}

bool Voicemate2Layout::Build(BadBlockMgr& m, const Translate& translate, const char* file) {
  const u32 room = (page_bytes_ - kBadEntriesStart) / 4;
  bool stop = false;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    if (m.m_bb_count[s] <= room) continue;
    m.m_api_p->LogWrite(hostif::Format("Management page holds %d bad blocks, %d found on DUT%d \n",
                                       AsInt(room), AsInt(m.m_bb_count[s]),
                                       AsInt(BadBlockMgr::SocketNumChange(s + 1)))
                            .c_str());
    if (SocketFailStops(m.m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1)) stop = true;
  }
  if (stop || pages_[0].empty() || slots_.empty()) return stop;

  for (u32 s = 0; s < kMaxSockets; ++s) BuildEntries(m, s);

  // The groups' address tables: every address moves to the block this socket uses for it.
  const auto translated = [&](u32 x, u32 image_block, u32 offset, u32* to) {
    const u32 block = x / address_unit_;
    if (block >= m.m_dev_blocks)
      RaiseFor(m, 553, __LINE__, file,
               hostif::Format("Voicemate2 address table in image block %d: word 0x%08X at offset "
                              "%d names block %d beyond the device",
                              AsInt(image_block), x, AsInt(offset), AsInt(block))
                   .c_str());
    for (u32 s = 0; s < kMaxSockets; ++s) to[s] = block;
    translate(block, to);
  };
  for (const StagedSet& set : sets_) {
    if (set.blocks.size() != 6) continue;
    for (const auto& tc : kTables) PatchTable(set, tc[0], tc[1], translated);
  }
  // The fixed tables: every address moves into one target block per socket.
  const auto fixed = [&](const StagedSet& set, u32 run, u32 past) {
    PatchTable(set, 0, 1, [&](u32, u32, u32, u32* to) {
      for (u32 s = 0; s < kMaxSockets; ++s) to[s] = runs_[s][run] + past;
    });
  };
  if (kind_ == kThreeGroups) {
    fixed(sets_[Groups()], 7, 2);
  } else {
    fixed(sets_[0], 8, 2);
    fixed(sets_[1], 9, 2);
  }
  return false;
}

void Voicemate2Layout::BlockNumTranslate(const BadBlockMgr& m, u32 blk, u32* phys,
                                         const char* file) const {
  const u32 dev = m.m_dev_blocks;
  const u32 g0 = GroupStart(m, 0);
  const auto each = [&](auto f) {
    for (u32 s = 0; s < kMaxSockets; ++s) phys[s] = f(s);
  };
  // The skip walk from `from` with every result above `bound` brought back to it; a result
  // beyond the device is clamped like any other (the areas end inside the device).
  const auto area = [&](u32 from, u32 bound) {
    each([&](u32 s) {
      return static_cast<u32>(std::min<u64>(BadList::Of(m, s).SkipUp(blk, from), bound));
    });
  };
  const bool first = kind_ == kThreeGroups;
  const u32 group_end = first ? dev - 330 : dev;
  if (blk >= dev) RaiseFor(m, 40, __LINE__, file);
  if (blk == 0) {
    area(0, dev);
  } else if (blk <= 64) {
    area(1, 64);
  } else if (first && blk <= 78) {
    each([&](u32 s) { return runs_[s][(blk - 65) / 2] + (blk % 2 == 0 ? 1 : 0); });
  } else if (first && blk <= 81) {
    each([&](u32 s) { return runs_[s][7] + (blk - 79); });
  } else if (first && blk <= 192) {
    each([](u32) { return 192u; });
  } else if (first && blk <= 448) {
    area(193, 448);
  } else if (first && blk <= 512) {
    area(449, 512);
  } else if (!first && blk == 65) {
    each([&](u32 s) { return runs_[s][0]; });
  } else if (!first && blk <= 79) {
    each([&](u32 s) { return runs_[s][(blk - 64) / 2] + (blk % 2 == 1 ? 1 : 0); });
  } else if (!first && blk <= 83) {
    each([&](u32 s) { return runs_[s][8] + (blk - 80); });
  } else if (!first && blk <= 87) {
    each([&](u32 s) { return runs_[s][9] + (blk - 84); });
  } else if (!first && blk <= 128) {
    each([](u32) { return 128u; });
  } else if (!first && blk <= 384) {
    area(129, 384);
  } else if (!first && blk <= 448) {
    area(385, 448);
  } else if (blk < g0) {
    area(first ? 513 : 449, g0 - 1);
  } else if (blk < group_end) {
    const u32 g = (blk - g0) / kGroupBlocks;
    const u32 start = GroupStart(m, g);
    const u32 offset = blk - start;
    if (offset < 2) {
      each([&](u32 s) { return groups_[s][2 * g] + offset; });
    } else if (offset < 4) {
      each([&](u32 s) { return groups_[s][2 * g + 1] + offset - 2; });
    } else if (offset < 68) {
      // The walk from each socket's own second pair.
      each([&](u32 s) {
        const u32 u1 = groups_[s][2 * g + 1];
        return static_cast<u32>(
            std::min<u64>(BadList::Of(m, s).SkipUp(u1 + offset - 2, u1 + 2), start + 67));
      });
    } else {
      area(start + 68, start + 397);
    }
  } else {
    area(dev - 330, dev - 1);
  }
  for (u32 s = 0; s < kMaxSockets; ++s)
    if (phys[s] >= dev) RaiseFor(m, 40, __LINE__, file);
}

bool Voicemate2Layout::PageData(const BadBlockMgr& m, u32 blk, u32 page,
                                BadBlockMgr::DATA_MODE_E& mode, u8** data) const {
  if (page == 0 && (blk == 0 || blk == 65) && !pages_[0].empty()) {
    mode = BadBlockMgr::per_socket;
    for (u32 s = 0; s < kMaxSockets; ++s) data[s] = pages_[s].get();
    return true;
  }
  if (slots_.empty() || page >= m.m_pages_per_block) return false;
  for (const StagedSet& set : sets_) {
    for (u32 i = 0; i < set.blocks.size(); ++i) {
      if (set.blocks[i] != blk) continue;
      mode = BadBlockMgr::per_socket;
      for (u32 s = 0; s < kMaxSockets; ++s) data[s] = Copy(set, s, i) + u64{page} * page_bytes_;
      return true;
    }
  }
  return false;
}

}  // namespace bbm::kit
