// Image bytes fetched through the host's ImageBufGet into a scheme's own buffer.
#pragma once

#include "bbm/BadBlockMgr.h"

namespace bbm::kit {

// Reads `length` image bytes from image offset `offset` into `dst`. The image area past the
// image file's end (the size EnvStringGet(18) gives) holds 0xFF, as the host pads the image:
// bytes the host does not deliver there are 0xFF. False when the host delivers less than asked
// of bytes inside the image file.
bool ReadImage(const BadBlockMgr& m, u64 offset, u8* dst, u32 length);

// True when image block `block` holds a byte other than 0xFF, read page by page (the area past
// the image file reads as 0xFF): a layout that gives such a block no device block would lose
// those data. Error 553 (`file`) when the host delivers less than the image file holds.
bool ImageBlockHoldsData(const BadBlockMgr& m, u32 block, const char* file);

}  // namespace bbm::kit
