// Skip layouts whose last image blocks sit at the top of each device (the i.MX51 schemes' DPS
// and table blocks): the image blocks below m_dev_blocks - m_blk_bad_max by the scheme's upward
// skip walk, the top image blocks D - 1, D - 2, ... on the socket's good blocks counted down
// from D - 1, every other entry 0xFFFFFFFF.
#pragma once

#include <functional>

#include "bbm/BadBlockMgr.h"
#include "bbm/kit/host_mem.h"

namespace bbm::kit {

// Fills the four maps (m_dev_blocks entries each) as above; `up(n, phys)` gives image block n's
// block per socket. Returns per socket the lowest block the `top` top image blocks take, or -1
// when one of them finds no good block (its entry is then 0xFFFFFFFF).
PerSocket<s64> MapUpThenTop(const BadBlockMgr& m, PerSocket<BlockMap>& maps, u32 top,
                            const std::function<void(u32 n, u32* phys)>& up);

// The first of image blocks `first` .. `end` - 1 whose bytes in the host's image are not all
// 0xFF (the area past the image file reads as 0xFF, as the host pads it), `end` when all are
// erased: the layouts above send those image blocks to no block, so data there would be lost.
// Error 553 (`file`) when the host delivers less of the image than it holds.
u32 FirstImageBlockWithData(const BadBlockMgr& m, u32 first, u32 end, const char* file);

}  // namespace bbm::kit
