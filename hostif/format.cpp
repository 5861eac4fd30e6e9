/*
 * Formats in two vsnprintf passes, one to measure and one to write.
 */
#include "hostif/format.h"

#include <cstdarg>
#include <cstdio>

namespace hostif {

std::string Format(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  va_list again;
  // The measuring pass uses up ap.
  va_copy(again, ap);
  const int n = std::vsnprintf(nullptr, 0, format, ap);
  va_end(ap);
  std::string out;
  // A formatting error (negative n) yields an empty string.
  if (n > 0) {
    out.resize(static_cast<std::size_t>(n));
    std::vsnprintf(out.data(), out.size() + 1, format, again);
  }
  va_end(again);
  return out;
}

}  // namespace hostif
