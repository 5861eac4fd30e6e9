// Parsers for the job runner's outside input: command-line values and parameter files.
//
// Every parser checks what it reads against the device and throws UsageError with a message that
// names the offending value; nothing here trusts its input.
#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "hostif/types.h"
#include "tools/nandprog/geometry.h"

namespace nandprog {

// A wrong command line or input file: exit status 64 with the message.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The job's operations, in the order the user gives them.
enum class Op { Id, Erase, Blank, Program, Verify, Read };
const char* OpName(Op op);
// id, erase, blank, program, verify.
std::vector<Op> DefaultOps();

// One host parameter: a number or a text.
struct Param {
  std::string name;
  std::optional<u32> number;  // set: a number; empty: `text`
  std::string text;
  bool operator==(const Param&) const = default;
};

// A fault to inject into one socket's device. Blocks are device blocks.
struct Fault {
  enum class Kind { Program, Erase, Flip, Busy, Id, Empty };
  Kind kind = Kind::Program;
  u32 socket = 0;  // host socket 1-4
  u32 block = 0;
  u32 page = 0;
  u32 value = 0;     // flip: bit errors; id: the device ID the socket answers
  std::string text;  // as given, for messages
};

struct RandomBad {
  u32 count = 0;
  u32 seed = 1;
};

// The device's OTP (one-time-programmable) pages, as the job hands them to the module: the
// command bytes that open the OTP area, the bytes that confirm a read address and a program, and
// the pages. Each page is a host sector after the image blocks; its data follows the image area
// in the image, from the page's column to the end of the page.
struct OtpArea {
  struct Page {
    u32 block = 0;
    u32 page = 0;
    u32 column = 0;  // bus words
    bool operator==(const Page&) const = default;
  };
  std::vector<u8> commands;  // at most 14
  std::optional<u8> post_address;
  std::optional<u8> post_data;
  std::vector<Page> pages;
  // The bytes of page i's sector, and of all of them.
  u64 SectorBytes(std::size_t i, const Geometry& g) const;
  u64 Bytes(const Geometry& g) const;
};

// An OTP description: NAME=VALUE lines (# comments) with "commands" (0x29,0x17,...),
// "post-address", "post-data" and one "page" line (BLOCK:PAGE[:COLUMN]) per OTP page.
OtpArea ParseOtpText(std::string_view text, std::string_view origin, const Geometry& g);
OtpArea ReadOtpFile(const std::filesystem::path& path, const Geometry& g);

// A decimal or 0x-hex number of 32 bits at most; nullopt when `text` is not one.
// Throws when it is a number but does not fit 32 bits.
std::optional<u32> ParseNumber(std::string_view text);
// ParseNumber that requires a number; `what` names the value in the message.
u32 RequireNumber(std::string_view text, std::string_view what);

// "1,2,3,4": host sockets, ascending, no repeats.
std::vector<u32> ParseSockets(std::string_view text);
// "S:BLOCKS" with BLOCKS like "5,17,200-203": the socket and its factory bad blocks.
std::pair<u32, std::set<u32>> ParseBadBlocks(std::string_view text, const Geometry& g);
// "N" or "N:SEED".
RandomBad ParseRandomBad(std::string_view text, const Geometry& g);
// program:S:BLOCK:PAGE, erase:S:BLOCK, flip:S:BLOCK:PAGE:BITS, busy:S, id:S:BYTE, empty:S.
Fault ParseFault(std::string_view text, const Geometry& g);
// "id,erase,blank,program,verify,read" in any order; repeats allowed.
std::vector<Op> ParseOps(std::string_view text);
// NAME=VALUE; the name and value are trimmed of surrounding blanks.
Param ParseParam(std::string_view text);
// One NAME=VALUE a line; blank lines and lines starting with # are skipped.
std::vector<Param> ParseParamText(std::string_view text, std::string_view origin);
std::vector<Param> ReadParamFile(const std::filesystem::path& path);
// The FPGA version: a 16-bit number.
u16 ParseFpgaVersion(std::string_view text);

// A file's bytes; UsageError when it cannot be read or holds more than `max_bytes`.
std::vector<u8> ReadFileBytes(const std::filesystem::path& path, std::string_view what,
                              u64 max_bytes = ~u64{0});

}  // namespace nandprog
