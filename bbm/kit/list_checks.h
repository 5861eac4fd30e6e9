// The checks of the bad-block lists once a scan has reported them (the framework's
// BadBlocksReadNotify, and the schemes that tolerate a bad block 0): for each socket index 0 to
// 3, more entries than m_blk_bad_max give "To many bad blocks on Skt%d, need:%d blocks" (socket
// shown as 4 - s, the count + 1) and cut the list to m_blk_bad_max entries; otherwise the first
// listed block 0 gives "Block 0 is bad on Skt%d" (unless `block0` is kTolerated: then block 0 is
// passed over) and the first listed block inside the required good block area gives "Bad block
// in Required good block area on Skt%d". A socket so reported has its line posted and its device
// failed with SocketFail(6, 1 << s, 0, 1). True when the host asked to stop.
#pragma once

#include "bbm/BadBlockMgr.h"

namespace bbm::kit {

enum class Block0 : u8 { kFails, kTolerated };

// The three report texts (each with one %d; the first with two), for schemes that spell them
// their own way.
struct ListCheckTexts {
  const char* tooMany = "To many bad blocks on Skt%d, need:%d blocks";
  const char* block0 = "Block 0 is bad on Skt%d";
  const char* required = "Bad block in Required good block area on Skt%d";
};

bool CheckBadBlockLists(BadBlockMgr& m, Block0 block0, const ListCheckTexts& texts = {});

}  // namespace bbm::kit
