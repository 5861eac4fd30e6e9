// The error the host stand-in raises for ErrorRaise: whoever drives the module catches it at each
// operation call and records it as that call's result.
#pragma once

#include <stdexcept>
#include <string>

#include "hostif/types.h"

namespace host {

struct HostError : std::runtime_error {
  HostError(u32 number_, u32 line_, std::string file_, std::string text_)
      : std::runtime_error("error " + std::to_string(number_) + " at " + file_ + " line " +
                           std::to_string(line_) + (text_.empty() ? "" : ": " + text_)),
        number(number_),
        line(line_),
        file(std::move(file_)),
        text(std::move(text_)) {}
  u32 number;
  u32 line;
  std::string file;
  std::string text;  // empty when the error carried no text
};

// The host stops the job itself: the module asked for a number (ParamValueGet) under a name
// whose value is a text, so the value the user gave cannot be what the module reads.
struct ParamNotNumber : std::runtime_error {
  ParamNotNumber(std::string name_, std::string text_)
      : std::runtime_error("parameter " + name_ + " holds a text, not a number: " + text_),
        name(std::move(name_)),
        text(std::move(text_)) {}
  std::string name;
  std::string text;
};

}  // namespace host
