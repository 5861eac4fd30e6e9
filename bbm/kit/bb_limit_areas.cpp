/*
 * Reads the areas' bounds and limits through a PartitionSet, then counts a socket's listed bad
 * blocks against them. Read must come before Check, which stores its count in bad and reports only
 * an excess.
 */
#include "bbm/kit/bb_limit_areas.h"

#include "bbm/kit/bad_list.h"
#include "bbm/kit/raise.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"

namespace bbm::kit {

namespace {

constexpr u32 kAllOnes = 0xFFFFFFFFu;

constexpr PartitionFormat kAreaKeys{
    {"BBL Partition %d Start", Round::kNone, true, kAllOnes},
    {"BBL Partition %d End", Round::kNone, true, kAllOnes},
    {"BBL Partition %d Maximum Num of BB Allowed", Round::kNone, true, kAllOnes},
    {},
    1,
    false};

}  // namespace

// Reset also sizes the count vectors, which Check indexes without growing them.
LimitAreas::LimitAreas(u32 count) : set_(kAreaKeys, count) { Reset(); }

void LimitAreas::Read(BadBlockMgr& m, const char* file) {
  set_.Read(m, set_.capacity(), 1, file, [&](u32 j) {
    if (set_[j].end != kAllOnes && set_[j].end > m.m_dev_blocks)
      RaiseFor(m, 553, __LINE__, file, "BBL Partition End Address exceeds device size.");
  });
}

void LimitAreas::Reset() {
  for (auto& counts : bad) counts.assign(set_.capacity(), 0);
}

bool LimitAreas::Check(const BadBlockMgr& m, u32 socket, u32 j) {
  if (j >= set_.capacity()) return false;
  // Both bounds are inclusive; an area left out has Start at all ones and so counts no device
  // block.
  const u32 n = BadList::Of(m, socket).CountInRange(set_[j].start, set_[j].end);
  bad[socket][j] = n;
  // A limit of 2 passes two bad blocks and fails three; an absent limit of all ones cannot be
  // exceeded.
  if (n <= set_[j].length) return false;
  m.m_api_p->LogWrite(hostif::Format("Actual numbers of BB are over max number of BB allowed in "
                                     "the Special Area  %d on DUT%d \n",
                                     static_cast<int>(j + 1),
                                     static_cast<int>(BadBlockMgr::SocketNumChange(socket + 1)))
                          .c_str());
  return SocketFailStops(m.m_api_p, AlgorithmTypes::DEV_OP_MISC, socket, 0, 1);
}

}  // namespace bbm::kit
