#include "bbm/kit/boot_area.h"

namespace bbm::kit {

namespace {
struct Row {
  u32 mainWords;
  u32 pagesPerBlock;
  BootArea area;
};
constexpr Row kBootAreas[] = {{512, 32, {1024, 32}}, {2048, 64, {512, 32}}, {4096, 64, {256, 16}}};
}  // namespace

const BootArea* FindBootArea(u32 mainWords, u32 pagesPerBlock) {
  for (const Row& r : kBootAreas)
    if (r.mainWords == mainWords && r.pagesPerBlock == pagesPerBlock) return &r.area;
  return nullptr;
}

bool MapBootArea(const BadList& list, const BootArea& area, u32* map) {
  for (u32 k = 0; k < area.blocks; ++k) {
    map[k] = k;
    if (k >= area.used()) continue;
    for (u32 l = 0; l < list.size(); ++l) {
      if (list[l].blockNum != k) continue;
      s64 c = s64{area.blocks} - l - 1;
      for (u32 i = list.size(); i-- > 0;) {
        const s64 x = list[i].blockNum;
        if (x < area.blocks && x >= c) --c;
      }
      if (c < s64{area.used()}) return false;
      map[k] = static_cast<u32>(c);
    }
  }
  return true;
}

}  // namespace bbm::kit
