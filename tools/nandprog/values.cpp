#include "tools/nandprog/values.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

namespace nandprog {

namespace {

std::string Quote(std::string_view s) { return "'" + std::string(s) + "'"; }

std::string_view Trim(std::string_view s) {
  const char* blanks = " \t\r\n";
  const auto b = s.find_first_not_of(blanks);
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(blanks);
  return s.substr(b, e - b + 1);
}

std::vector<std::string_view> Split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  for (;;) {
    const auto at = s.find(sep);
    out.push_back(s.substr(0, at));
    if (at == std::string_view::npos) return out;
    s.remove_prefix(at + 1);
  }
}

u32 Socket(std::string_view text, std::string_view what) {
  const u32 s = RequireNumber(text, what);
  if (s < 1 || s > 4) throw UsageError(std::string(what) + " " + Quote(text) + " is not 1-4");
  return s;
}

u32 Below(std::string_view text, u32 limit, std::string_view what) {
  const u32 v = RequireNumber(text, what);
  if (v >= limit)
    throw UsageError(std::string(what) + " " + Quote(text) + " is beyond the device (0-" +
                     std::to_string(limit - 1) + ")");
  return v;
}

}  // namespace

namespace {
// Every operation with its name, in the order of the enumeration.
constexpr std::pair<Op, const char*> kOps[] = {
    {Op::Id, "id"},           {Op::Erase, "erase"},   {Op::Blank, "blank"},
    {Op::Program, "program"}, {Op::Verify, "verify"}, {Op::Read, "read"},
};
}  // namespace

const char* OpName(Op op) { return kOps[static_cast<int>(op)].second; }

std::vector<Op> DefaultOps() { return {Op::Id, Op::Erase, Op::Blank, Op::Program, Op::Verify}; }

std::optional<u32> ParseNumber(std::string_view text) {
  int base = 10;
  std::string_view digits = text;
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    base = 16;
    digits.remove_prefix(2);
  }
  if (digits.empty()) return std::nullopt;
  u64 v = 0;
  for (char c : digits) {
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return std::nullopt;
    v = v * base + d;
    if (v > 0xFFFFFFFFull) throw UsageError("number " + Quote(text) + " does not fit 32 bits");
  }
  return static_cast<u32>(v);
}

u32 RequireNumber(std::string_view text, std::string_view what) {
  const auto v = ParseNumber(text);
  if (!v) throw UsageError(std::string(what) + " " + Quote(text) + " is not a number");
  return *v;
}

std::vector<u32> ParseSockets(std::string_view text) {
  std::set<u32> seen;
  for (auto item : Split(text, ',')) {
    const u32 s = Socket(item, "socket");
    if (!seen.insert(s).second) throw UsageError("socket " + Quote(item) + " is listed twice");
  }
  return {seen.begin(), seen.end()};
}

std::pair<u32, std::set<u32>> ParseBadBlocks(std::string_view text, const Geometry& g) {
  const auto colon = text.find(':');
  if (colon == std::string_view::npos)
    throw UsageError("bad blocks " + Quote(text) + " are not S:BLOCKS");
  const u32 socket = Socket(text.substr(0, colon), "socket");
  std::set<u32> blocks;
  for (auto item : Split(text.substr(colon + 1), ',')) {
    const auto dash = item.find('-');
    if (dash == std::string_view::npos) {
      blocks.insert(Below(item, g.blocks, "bad block"));
      continue;
    }
    const u32 lo = Below(item.substr(0, dash), g.blocks, "bad block");
    const u32 hi = Below(item.substr(dash + 1), g.blocks, "bad block");
    if (lo > hi) throw UsageError("bad block range " + Quote(item) + " runs backwards");
    for (u32 b = lo; b <= hi; ++b) blocks.insert(b);
  }
  return {socket, blocks};
}

RandomBad ParseRandomBad(std::string_view text, const Geometry& g) {
  const auto parts = Split(text, ':');
  if (parts.size() > 2) throw UsageError("random bad blocks " + Quote(text) + " are not N[:SEED]");
  RandomBad r;
  r.count = RequireNumber(parts[0], "random bad block count");
  // Block 0 always stays good, as the factory guarantees.
  if (r.count >= g.blocks)
    throw UsageError("random bad block count " + Quote(parts[0]) + " is more than the device's " +
                     std::to_string(g.blocks - 1) + " blocks after block 0");
  if (parts.size() == 2) r.seed = RequireNumber(parts[1], "random seed");
  return r;
}

Fault ParseFault(std::string_view text, const Geometry& g) {
  struct Shape {
    const char* name;
    Fault::Kind kind;
    std::size_t fields;  // after the kind
    const char* form;
  };
  static const Shape kShapes[] = {
      {"program", Fault::Kind::Program, 3, "program:S:BLOCK:PAGE"},
      {"erase", Fault::Kind::Erase, 2, "erase:S:BLOCK"},
      {"flip", Fault::Kind::Flip, 4, "flip:S:BLOCK:PAGE:BITS"},
      {"busy", Fault::Kind::Busy, 1, "busy:S"},
      {"id", Fault::Kind::Id, 2, "id:S:BYTE"},
      {"empty", Fault::Kind::Empty, 1, "empty:S"},
  };
  const auto parts = Split(text, ':');
  const Shape* shape = nullptr;
  for (const auto& s : kShapes)
    if (parts[0] == s.name) shape = &s;
  if (!shape)
    throw UsageError("fault " + Quote(text) + ": unknown fault kind " + Quote(parts[0]) +
                     " (program, erase, flip, busy, id, empty)");
  if (parts.size() != shape->fields + 1)
    throw UsageError("fault " + Quote(text) + " is not " + shape->form);
  Fault f;
  f.kind = shape->kind;
  f.text = std::string(text);
  f.socket = Socket(parts[1], "fault socket");
  switch (f.kind) {
    case Fault::Kind::Program:
    case Fault::Kind::Flip:
      f.block = Below(parts[2], g.blocks, "fault block");
      f.page = RequireNumber(parts[3], "fault page");
      if (f.page >= g.pages_per_block)
        throw UsageError("fault page " + Quote(parts[3]) + " is beyond the block (0-" +
                         std::to_string(g.pages_per_block - 1) + ")");
      if (f.kind == Fault::Kind::Flip) {
        f.value = RequireNumber(parts[4], "bit errors");
        if (f.value < 1 || f.value > g.main_bytes())
          throw UsageError("bit errors " + Quote(parts[4]) + " are not 1-" +
                           std::to_string(g.main_bytes()) + " (one per main-area byte)");
      }
      break;
    case Fault::Kind::Erase:
      f.block = Below(parts[2], g.blocks, "fault block");
      break;
    case Fault::Kind::Id: {
      f.value = RequireNumber(parts[2], "device ID");
      const u32 max = g.bus_width == 16 ? 0xFFFF : 0xFF;
      if (f.value > max)
        throw UsageError("device ID " + Quote(parts[2]) + " does not fit the " +
                         std::to_string(g.bus_width) + "-bit bus");
      break;
    }
    case Fault::Kind::Busy:
    case Fault::Kind::Empty:
      break;
  }
  return f;
}

std::vector<Op> ParseOps(std::string_view text) {
  std::vector<Op> ops;
  for (auto item : Split(text, ',')) {
    bool found = false;
    for (const auto& [op, name] : kOps) {
      if (item == name) {
        ops.push_back(op);
        found = true;
      }
    }
    if (!found)
      throw UsageError("operation " + Quote(item) +
                       " is not one of id, erase, blank, program, verify, read");
  }
  return ops;
}

Param ParseParam(std::string_view text) {
  const auto eq = text.find('=');
  if (eq == std::string_view::npos)
    throw UsageError("parameter " + Quote(text) + " is not NAME=VALUE");
  Param p;
  p.name = std::string(Trim(text.substr(0, eq)));
  if (p.name.empty()) throw UsageError("parameter " + Quote(text) + " has no name");
  const std::string_view value = Trim(text.substr(eq + 1));
  try {
    p.number = ParseNumber(value);
  } catch (const UsageError&) {
    throw UsageError("parameter " + Quote(p.name) + ": value " + Quote(value) +
                     " does not fit 32 bits");
  }
  if (!p.number) p.text = std::string(value);
  return p;
}

std::vector<Param> ParseParamText(std::string_view text, std::string_view origin) {
  std::vector<Param> out;
  u32 line_no = 0;
  for (auto line : Split(text, '\n')) {
    ++line_no;
    const auto t = Trim(line);
    if (t.empty() || t[0] == '#') continue;
    try {
      out.push_back(ParseParam(t));
    } catch (const UsageError& e) {
      throw UsageError(std::string(origin) + ":" + std::to_string(line_no) + ": " + e.what());
    }
  }
  return out;
}

std::vector<Param> ReadParamFile(const std::filesystem::path& path) {
  const auto bytes = ReadFileBytes(path, "parameter file");
  return ParseParamText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                        path.string());
}

u64 OtpArea::SectorBytes(std::size_t i, const Geometry& g) const {
  return u64{g.main_words + g.spare_words - pages[i].column} * g.word_bytes();
}

u64 OtpArea::Bytes(const Geometry& g) const {
  u64 n = 0;
  for (std::size_t i = 0; i < pages.size(); ++i) n += SectorBytes(i, g);
  return n;
}

OtpArea ParseOtpText(std::string_view text, std::string_view origin, const Geometry& g) {
  OtpArea otp;
  auto byte = [](std::string_view name, std::string_view text) -> u8 {
    const u32 v = RequireNumber(text, name);
    if (v > 0xFF) throw UsageError(std::string(name) + " " + Quote(text) + " is not a byte");
    return static_cast<u8>(v);
  };
  // The value as written: numbers come back in hex, the way command bytes are written.
  auto written = [](const Param& p) {
    if (!p.number) return p.text;
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%X", *p.number);
    return std::string(buf);
  };
  for (const Param& p : ParseParamText(text, origin)) {
    const std::string where = std::string(origin) + ": ";
    try {
      if (p.name == "commands") {
        otp.commands.clear();
        const std::string list = written(p);
        if (!list.empty())
          for (auto item : Split(list, ',')) otp.commands.push_back(byte("command", Trim(item)));
        if (otp.commands.size() > 14) throw UsageError("more than 14 commands");
      } else if (p.name == "post-address") {
        otp.post_address = byte(p.name, written(p));
      } else if (p.name == "post-data") {
        otp.post_data = byte(p.name, written(p));
      } else if (p.name == "page") {
        const std::string where = p.number ? std::to_string(*p.number) : p.text;  // "0" is a number
        const auto parts = Split(where, ':');
        if (parts.size() < 2 || parts.size() > 3)
          throw UsageError("page " + Quote(where) + " is not BLOCK:PAGE[:COLUMN]");
        OtpArea::Page page;
        page.block = Below(parts[0], g.blocks, "OTP block");
        page.page = RequireNumber(parts[1], "OTP page");
        if (page.page >= g.pages_per_block)
          throw UsageError("OTP page " + Quote(parts[1]) + " is beyond the block");
        if (parts.size() == 3)
          page.column = Below(parts[2], g.main_words + g.spare_words, "OTP column");
        otp.pages.push_back(page);
      } else {
        throw UsageError("unknown setting " + Quote(p.name) +
                         " (commands, post-address, post-data, page)");
      }
    } catch (const UsageError& e) {
      throw UsageError(where + e.what());
    }
  }
  if (otp.pages.empty()) throw UsageError(std::string(origin) + ": no OTP page");
  return otp;
}

OtpArea ReadOtpFile(const std::filesystem::path& path, const Geometry& g) {
  const auto bytes = ReadFileBytes(path, "OTP file", 1 << 20);
  return ParseOtpText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                      path.string(), g);
}

u16 ParseFpgaVersion(std::string_view text) {
  const u32 v = RequireNumber(text, "FPGA version");
  if (v > 0xFFFF) throw UsageError("FPGA version " + Quote(text) + " does not fit 16 bits");
  return static_cast<u16>(v);
}

std::vector<u8> ReadFileBytes(const std::filesystem::path& path, std::string_view what,
                              u64 max_bytes) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec))
    throw UsageError(std::string(what) + " " + Quote(path.string()) + " is a directory");
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw UsageError("cannot open " + std::string(what) + " " + Quote(path.string()) + ": " +
                     std::strerror(errno));
  std::vector<u8> bytes;
  in.seekg(0, std::ios::end);
  const auto size = in.tellg();
  if (size > 0 && static_cast<u64>(size) > max_bytes)
    throw UsageError(std::string(what) + " " + Quote(path.string()) + " is " +
                     std::to_string(static_cast<u64>(size)) + " bytes, more than the " +
                     std::to_string(max_bytes) + " bytes it may hold");
  if (size > 0) {
    bytes.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), size);
  }
  if (!in) throw UsageError("cannot read " + std::string(what) + " " + Quote(path.string()));
  return bytes;
}

}  // namespace nandprog
