// Special areas with a bad-block limit ("BBL Partition %d Start", "... End", "... Maximum Num
// of BB Allowed", numbered from 1, each optional: all ones when absent, i.e. not given and no
// limit). A socket with more listed bad blocks inside an area than it allows fails with
// "Actual numbers of BB are over max number of BB allowed in the Special Area  %d on DUT%d \n"
// (the area's number, the socket's displayed number).
//
//   bbm::kit::LimitAreas m_bbl{256};
//   m_bbl.Read(*this, kSchemeFile);                  // at Initialize, the End check after each
//   stop = m_bbl.Check(*this, s, j);                 // when the scheme examines area j on socket s
#pragma once

#include <vector>

#include "bbm/kit/host_mem.h"
#include "bbm/kit/partition.h"

namespace bbm::kit {

class LimitAreas {
 public:
  explicit LimitAreas(u32 count);

  // The keys of every area, in the order Start, End, Maximum per area; error 553 "BBL Partition
  // End Address exceeds device size." right after an area whose End lies above m_dev_blocks and
  // is not all ones.
  void Read(BadBlockMgr& m, const char* file);
  // Counts socket s's listed bad blocks inside area j (kept in bad[s][j]); over the area's limit
  // it logs the report and fails the socket. True when the host asked to stop. Areas beyond the
  // count pass.
  bool Check(const BadBlockMgr& m, u32 socket, u32 j);
  // Clears every socket's counts.
  void Reset();

  u32 count() const { return set_.capacity(); }
  const Window& operator[](u32 j) const { return set_[j]; }  // length: the limit
  bool given(u32 j) const { return set_[j].used(); }

  PerSocket<std::vector<u32>> bad;  // per socket, the listed bad blocks in each area

 private:
  PartitionSet set_;
};

}  // namespace bbm::kit
