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

// Outside input as a message shows it: quoted, bytes that are not printable as \xHH, and a text
// longer than a line cut in the middle with its length given ("'abc...xyz' (1048576 bytes)").
std::string Quote(std::string_view text);
// The same without the quotes, for a text of the module's that goes on one line of output:
// trailing line ends dropped, line feeds and other control bytes escaped, cut at `limit`.
std::string OneLine(std::string_view text, std::size_t limit = 240);

// A fault to inject into one socket's device. Blocks are device blocks.
struct Fault {
  enum class Kind { Program, Erase, Flip, Busy, Id, Empty, WriteProtect };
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
// "post-address", "post-data" and one "page" line (BLOCK:PAGE[:COLUMN]) per OTP page; a page
// listed twice is an error.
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
// program:S:BLOCK:PAGE, erase:S:BLOCK, flip:S:BLOCK:PAGE:BITS, busy:S, id:S:BYTE, empty:S,
// wp:S.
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

// A device description: NAME=VALUE lines (# comments), every field required but "name" and
// "image blocks":
//   name=...                  shown in the figures (default: `origin`)
//   blocks=2048               device blocks
//   image blocks=2048         blocks the image may occupy (default: blocks)
//   pages per block=64
//   main words=4096           bus words of a page's main area
//   spare words=256           bus words of its spare area
//   bus width=8               8 or 16
//   bad blocks allowed=40     the allowance: bad blocks a device may have
//   address style=6           0-7: column and row address cycles (0: 1+2, 1: 1+3, 2 and 4: 2+2,
//                             3 and 5-7: 2+3); two column cycles make a large-page device
//   manufacturer ID=0x98
//   device ID=0xAC
//   mark position=0           the spare bus word that holds the factory bad-block mark (pages
//                             0 and 1 of a bad block hold 0x00 there)
// Throws UsageError naming the field when a value is missing, unknown or one the module cannot
// run (the addresses must fit the address cycles, the mark the spare area, the IDs the bus).
Geometry ParseDeviceText(std::string_view text, std::string_view origin);
Geometry ReadDeviceFile(const std::filesystem::path& path);

// A file's bytes; UsageError when it cannot be read or holds more than `max_bytes`.
std::vector<u8> ReadFileBytes(const std::filesystem::path& path, std::string_view what,
                              u64 max_bytes = ~u64{0});

}  // namespace nandprog
