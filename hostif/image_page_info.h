// The host's description of an image window and of the block range of one call.
#pragma once

#include "hostif/types.h"

struct ImagePageInfo {
  u8* data = nullptr;     // first byte of the image window
  u8* dataEnd = nullptr;  // last valid byte of the window
  u32 imgOffset = 0;      // low word of the 64-bit image byte offset of `data`
  u32 firstBlock = 0;     // first image block of the call
  u32 blockCount = 0;     // number of image blocks of the call
  u8 hostFlag0 = 0;       // host flags: not read by the algorithm
  u8 hostFlag1 = 0;
  u8 hostFlag2 = 0;
  u16 hostWord0 = 0;
  u16 hostWord1 = 0;
  u32 imgOffsetHigh = 0;    // high word of the image byte offset
  u32 imageKind = 0;        // 4: the image can be streamed by the mass-storage path
  u64 streamPos = ~u64{0};  // stream position of the window; all ones when not given

  // The window is the `bytes` bytes from `first` on; dataEnd is the last of them (data itself for
  // an empty window).
  void SetWindow(u8* first, u64 bytes) {
    data = first;
    dataEnd = bytes ? first + (bytes - 1) : first;
  }
  u64 ImageOffset() const { return (u64{imgOffsetHigh} << 32) | imgOffset; }
  void SetImageOffset(u64 off) {
    imgOffset = static_cast<u32>(off);
    imgOffsetHigh = static_cast<u32>(off >> 32);
  }
};
