// printf-style formatting into a std::string, for log lines and error texts.
#pragma once

#include <string>

namespace hostif {

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace hostif
