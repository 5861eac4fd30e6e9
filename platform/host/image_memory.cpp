/*
 * Turns a path into a private mapping whose lifetime hangs on a shared_ptr deleter. The descriptor
 * never leaves the function: each way out after a successful open closes it first.
 */
#include "platform/host/image_memory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace host {

namespace {

[[noreturn]] void fail(int err, const std::string& what, const std::string& path) {
  throw std::system_error(err, std::generic_category(), what + " '" + path + "'");
}

}  // namespace

ImageMemory MapImageFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail(errno, "cannot open", path);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    // close() may overwrite errno, so the fstat error is saved before it.
    const int err = errno;
    ::close(fd);
    fail(err, "cannot read", path);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    fail(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, "not a regular file:", path);
  }
  ImageMemory m;
  m.size = static_cast<std::size_t>(st.st_size);
  // mmap refuses a length of zero, so an empty file returns here with null data and null keep.
  if (m.size == 0) {
    ::close(fd);
    return m;
  }
  void* p = ::mmap(nullptr, m.size, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0);
  // Saved before close() for the same reason; it has meaning only when p is MAP_FAILED.
  const int err = errno;
  ::close(fd);  // the mapping keeps the file
  if (p == MAP_FAILED) fail(err, "cannot map", path);
  m.data = static_cast<u8*>(p);
  // Unmapped when the last ImageMemory that keeps it goes.
  m.keep = std::shared_ptr<const void>(
      p, [n = m.size](const void* q) { ::munmap(const_cast<void*>(q), n); });
  return m;
}

}  // namespace host
