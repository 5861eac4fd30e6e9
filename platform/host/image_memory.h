// Image memory the host holds outside its own buffer: an image file mapped into memory, or a
// buffer that several jobs share.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "hostif/types.h"

namespace host {

struct ImageMemory {
  u8* data = nullptr;
  std::size_t size = 0;
  // Holds the bytes for as long as any copy of this lives (null: the owner keeps them).
  std::shared_ptr<const void> keep;
};

// Maps the regular file at `path` into memory. Nothing is read until a byte of it is: a job whose
// operations need no image never reads the file, and one that does reads each page once, from the
// page cache, with no copy into a buffer of the process's own. The file is opened read-only and
// mapped privately, so a page written in memory becomes a copy of the process's own and the file
// never changes. Throws std::system_error naming the path (cannot open, not a regular file, cannot
// map). An empty file gives empty memory.
ImageMemory MapImageFile(const std::string& path);

}  // namespace host
